#include "printer_model.hpp"

#include <algorithm>
#include <limits>

namespace velmoria {

namespace {

constexpr int32_t SideMargin = PrintSideMargin;

// A line struck over and over (carriage returns without line feeds) keeps
// this many cells at most; a cell struck again exactly where it stands is
// not kept twice.
constexpr size_t MaxCellsPerLine = 4096;

// A page holds at most this many cells: ten times a page printed full in
// condensed print at the tightest common spacing. More can only come from
// striking the same places over and over (at a line spacing of 0, say),
// which changes nothing on paper but would grow the page without end.
constexpr long MaxCellsPerPage = 160000;

// Up to 32 tab stops set with ESC D, or up to 16 vertical ones with ESC B,
// end with a NUL; the printer stops reading them after that many.
constexpr uint64_t MaxStopList = 33;

// How many parameter bytes follow ESC and a command byte before the
// command can be acted on or its data length known. Commands missing
// from the table are unknown.
constexpr int NotACommand = -1;
// clang-format off
constexpr int ParameterCount(uint8_t command) {
    switch (command) {
        case 0x0E: case 0x0F: case '#': case '0': case '1': case '2': case '4': case '5':
        case '6': case '7': case '8': case '9': case '<': case '=': case '>': case '@':
        case 'E': case 'F': case 'G': case 'H': case 'M': case 'O': case 'P': case 'T':
        case 'g':
            return 0;
        case 0x19: case ' ': case '!': case '%': case '-': case '/': case '3': case 'A':
        case 'C': case 'I': case 'J': case 'N': case 'Q': case 'R': case 'S': case 'U':
        case 'W': case 'a': case 'h': case 'i': case 'j': case 'k': case 'l': case 'm':
        case 'p': case 'q': case 'r': case 's': case 't': case 'w': case 'x':
        case 'B': case 'D': case 'b':
            return 1;
        case '$': case '\\': case '?': case 'K': case 'L': case 'Y': case 'Z': case 'c':
        case 'e': case 'f':
            return 2;
        case '&': case '*': case ':': case '^': case '(': case 'X':
            return 3;
        default:
            return NotACommand;
    }
}
// clang-format on

bool Switch(uint8_t parameter) { return (parameter & 1) != 0; }  // 0/1 and '0'/'1' alike

uint32_t Word(uint8_t low, uint8_t high) { return low + 256u * high; }

}  // namespace

PrinterModel::PrinterModel(PageSink& sink, int32_t sheetLength)
    : sink_(sink), sheetLength_(sheetLength), leftEdge_(SideMargin), rightEdge_(SideMargin + PrintLineWidth) {
    PowerOn();
    x_ = leftEdge_;
}

void PrinterModel::PowerOn() {
    pitch_ = Pitch::Pica;
    condensed_ = doubleWidth_ = lineDoubleWidth_ = false;
    bold_ = italic_ = underline_ = false;
    lineSpacing_ = StepsPerInchDown / 6;
    pageLength_ = PowerOnPageLength;
}

int32_t PrinterModel::CellWidth() const {
    // 10 and 12 characters per inch; condensed, 17.14 and 20.
    int32_t width = pitch_ == Pitch::Pica ? (condensed_ ? 21 : 36) : (condensed_ ? 18 : 30);
    return doubleWidth_ || lineDoubleWidth_ ? 2 * width : width;
}

CellStyle PrinterModel::Style() const {
    return CellStyle{bold_, italic_, underline_, doubleWidth_ || lineDoubleWidth_};
}

void PrinterModel::Feed(std::string_view bytes) {
    for (char c : bytes) Byte(static_cast<uint8_t>(c));
}

void PrinterModel::Byte(uint8_t byte) {
    switch (parse_) {
        case Parse::Text:
            if (byte == 0x1B) {
                parse_ = Parse::Escape;
            } else if (byte < 0x20) {
                Control(byte);
            } else {
                Print(byte);
            }
            return;
        case Parse::Escape: Escape(byte); return;
        case Parse::Parameters:
            parameters_[parameterCount_++] = byte;
            if (parameterCount_ == parametersNeeded_) {
                parse_ = Parse::Text;
                Command(command_, parameters_);
            }
            return;
        case Parse::SkipCount:
            if (--skip_ == 0) parse_ = Parse::Text;
            return;
        case Parse::SkipToNul:
            if (byte == 0 || --skip_ == 0) parse_ = Parse::Text;
            return;
    }
}

void PrinterModel::Control(uint8_t byte) {
    switch (byte) {
        case 0x08:  // back space
            x_ = std::max(leftEdge_, x_ - CellWidth());
            break;
        case 0x09: {  // tab stops every 8 columns at the pitch in use
            const int32_t width = CellWidth();
            const int32_t column = (x_ - leftEdge_) / width;
            const int32_t to = leftEdge_ + (column / 8 + 1) * 8 * width;
            if (to < rightEdge_) x_ = to;
            break;
        }
        case 0x0A:  // line feed, which also returns the carriage
        case 0x0B:  // vertical tab, with no vertical tabs set
            Advance(lineSpacing_, 1);
            break;
        case 0x0C: NextPage(); break;
        case 0x0D: CarriageReturn(); break;
        case 0x0E: lineDoubleWidth_ = true; break;
        case 0x0F: condensed_ = true; break;
        case 0x12: condensed_ = false; break;
        case 0x14: lineDoubleWidth_ = false; break;
        default:  // the printer ignores the rest
            break;
    }
}

void PrinterModel::Escape(uint8_t command) {
    const int count = ParameterCount(command);
    if (count == NotACommand) {  // dropped with the byte that named it
        parse_ = Parse::Text;
        return;
    }
    command_ = command;
    if (count == 0) {
        parse_ = Parse::Text;
        Command(command, parameters_);
        return;
    }
    parse_ = Parse::Parameters;
    parameterCount_ = 0;
    parametersNeeded_ = count;
}

void PrinterModel::Command(uint8_t command, const uint8_t* p) {
    switch (command) {
        case 0x0E: lineDoubleWidth_ = true; break;
        case 0x0F: condensed_ = true; break;
        case '0': lineSpacing_ = 27; break;  // 1/8 inch
        case '1': lineSpacing_ = 21; break;  // 7/72 inch
        case '2': lineSpacing_ = 36; break;  // 1/6 inch
        case '3': lineSpacing_ = p[0]; break;
        case 'A': lineSpacing_ = 3 * p[0]; break;  // n/72 inch
        case '4': italic_ = true; break;
        case '5': italic_ = false; break;
        case 'E':
        case 'G': bold_ = true; break;  // emphasized and double strike look alike
        case 'F':
        case 'H': bold_ = false; break;
        case '-': underline_ = Switch(p[0]); break;
        case 'W': doubleWidth_ = Switch(p[0]); break;
        case 'M': pitch_ = Pitch::Elite; break;
        case 'P': pitch_ = Pitch::Pica; break;
        case '@':
            if (!line_.Cells.empty()) OpenPage();
            PowerOn();
            PassPageEnds();
            break;
        case '!':
            pitch_ = (p[0] & 0x01) ? Pitch::Elite : Pitch::Pica;
            condensed_ = (p[0] & 0x04) != 0;
            bold_ = (p[0] & 0x18) != 0;
            doubleWidth_ = (p[0] & 0x20) != 0;
            italic_ = (p[0] & 0x40) != 0;
            underline_ = (p[0] & 0x80) != 0;
            break;
        case 'C':
            // The printer takes 1 to 127 lines, or 1 to 22 inches, and ignores
            // any other length.
            if (p[0] != 0) {
                if (p[0] <= 127 && lineSpacing_ > 0) SetPageLength(p[0] * lineSpacing_);
            } else {           // ESC C NUL n: n inches
                command_ = 0;  // the inches come as one more parameter
                parse_ = Parse::Parameters;
                parameterCount_ = 0;
                parametersNeeded_ = 1;
            }
            break;
        case 0:  // the inches of ESC C NUL
            if (p[0] != 0 && p[0] <= 22) SetPageLength(p[0] * StepsPerInchDown);
            break;
        case 'J':  // feeds at once, without a carriage return
            if (p[0] != 0) {
                const int32_t x = x_;
                Advance(p[0], 1);
                x_ = x;
            }
            break;
        case '$':  // absolute position in 1/60 inch
            x_ = std::min(leftEdge_ + 6 * static_cast<int32_t>(Word(p[0], p[1])), rightEdge_);
            break;
        case '\\': {  // relative position in 1/120 inch, signed
            const int32_t move = static_cast<int16_t>(Word(p[0], p[1])) * 3;
            x_ = std::clamp(x_ + move, leftEdge_, rightEdge_);
            break;
        }
        // Commands with data after their parameters: the data is skipped.
        case 'K':
        case 'L':
        case 'Y':
        case 'Z':
        case '(': skip_ = command == '(' ? Word(p[1], p[2]) : Word(p[0], p[1]); break;
        case '^': skip_ = 2 * uint64_t(Word(p[1], p[2])); break;
        case '*': {
            const uint8_t mode = p[0];
            const uint64_t bytesPerColumn = mode >= 71 ? 6 : mode >= 32 ? 3 : 1;
            skip_ = bytesPerColumn * Word(p[1], p[2]);
            break;
        }
        case '&':  // characters p[1] to p[2], an attribute and 11 columns each
            skip_ = p[2] >= p[1] ? 12u * (p[2] - p[1] + 1u) : 0;
            break;
        case 'B':
        case 'D':
        case 'b':  // a list ended by NUL; the first byte came as a parameter
            if (command == 'b' || p[0] != 0) {
                parse_ = Parse::SkipToNul;
                skip_ = MaxStopList;
            }
            break;
        default:  // known, and of no effect on the page
            break;
    }
    if (skip_ > 0 && parse_ == Parse::Text) parse_ = Parse::SkipCount;
}

void PrinterModel::Print(uint8_t byte) {
    const int32_t width = CellWidth();
    if (x_ + width > rightEdge_ && x_ > leftEdge_) {
        // At the right margin the printer goes on at the start of the next line.
        Advance(lineSpacing_, 1);
    }
    const PrintedCell cell{x_, width, byte, Style()};
    x_ += width;
    if (cell.Left < lineRight_) {  // over something struck before
        const auto& cells = line_.Cells;
        const bool same = std::any_of(cells.begin(), cells.end(), [&](const PrintedCell& c) {
            return c.Left == cell.Left && c.Width == cell.Width && c.Byte == cell.Byte && c.Style == cell.Style;
        });
        if (same || cells.size() >= MaxCellsPerLine) return;
    }
    if (line_.Cells.empty()) KeepLineOnOnePage();
    if (cellsOnPage_ >= MaxCellsPerPage) return;
    ++cellsOnPage_;
    if (line_.Cells.empty()) {
        line_.Top = y_;
        line_.Row = row_;
    }
    line_.Cells.push_back(cell);
    lineRight_ = std::max(lineRight_, cell.Left + cell.Width);
}

void PrinterModel::CarriageReturn() { x_ = leftEdge_; }

int32_t PrinterModel::LengthInHand() const {
    const int32_t length = pageOpen_ ? openLength_ : pageLength_;
    return sheetLength_ > 0 ? std::min(length, sheetLength_) : length;
}

void PrinterModel::KeepLineOnOnePage() {
    // Continuous paper would take the line across the page's end, and a
    // sheet would cut it there: it goes whole onto the next page, and what
    // follows goes on below it. At the top of a page too short for a line,
    // the line stays.
    if (y_ == 0 || y_ + PrintHeadHeight <= LengthInHand()) return;
    EndPaper();
    y_ = 0;
    row_ = 0;
}

void PrinterModel::OpenPage() {
    if (pageOpen_) return;
    for (; blankPages_ > 0; --blankPages_) {
        sink_.BeginPage(PageSize{PrinterPaperWidth, pageLength_});
        sink_.EndPage();
    }
    sink_.BeginPage(PageSize{PrinterPaperWidth, pageLength_});
    pageOpen_ = true;
    openLength_ = pageLength_;
}

void PrinterModel::SetPageLength(int32_t steps) {
    // What was struck stays on the page it was struck on.
    if (!line_.Cells.empty()) OpenPage();
    pageLength_ = steps;
    // On a page with nothing on it yet, a form shorter than the paper
    // already fed ends where the head stands.
    PassPageEnds();
}

void PrinterModel::FlushLine() {
    if (line_.Cells.empty()) return;
    OpenPage();
    sink_.Line(line_);
    line_.Cells.clear();
    lineRight_ = 0;
}

void PrinterModel::EndPaper() {
    FlushLine();
    if (pageOpen_) {
        sink_.EndPage();
        pageOpen_ = false;
    } else {
        ++blankPages_;
    }
    cellsOnPage_ = 0;
}

void PrinterModel::Advance(int32_t steps, int32_t rows) {
    FlushLine();
    CarriageReturn();
    lineDoubleWidth_ = false;
    y_ += steps;
    if (row_ < std::numeric_limits<int32_t>::max() - rows) row_ += rows;
    PassPageEnds();
}

void PrinterModel::PassPageEnds() {
    // Continuous paper: what lies past the page's end is on the next page.
    // A page begun keeps its length; a new one counts from the next page.
    for (int32_t length = LengthInHand(); y_ >= length; length = LengthInHand()) {
        EndPaper();
        y_ -= length;
        row_ = 0;
    }
}

void PrinterModel::NextPage() {
    EndPaper();
    CarriageReturn();
    lineDoubleWidth_ = false;
    y_ = 0;
    row_ = 0;
}

void PrinterModel::Finish() {
    parse_ = Parse::Text;
    FlushLine();
    if (pageOpen_) {
        sink_.EndPage();
        pageOpen_ = false;
    }
    blankPages_ = 0;
}

}  // namespace velmoria

// Topic and help files are read line by line through TextFile; these cases
// pin the line rules wherever the stream happens to split the bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/text_file.hpp"
#include "memory_stream.hpp"

using namespace velmoria;

namespace {

std::vector<std::string> ReadAll(const std::string& text, std::size_t piece, bool handWritten = false,
                                 std::size_t max = 255) {
    TextFile file = MemoryTextFile(text, piece);
    if (handWritten) file.ReadHandWritten();
    std::vector<std::string> lines;
    std::string line;
    while (!file.AtEnd()) {
        file.ReadLine(line, max);
        lines.push_back(line);
    }
    // Reads at the end give empty lines.
    EXPECT_EQ(file.ReadLine(max), "");
    return lines;
}

struct ReadCase {
    const char* Name;
    std::string Text;
    std::vector<std::string> Lines;
    std::size_t Max = 255;
};

constexpr std::size_t Pieces[] = {1, 2, 3, 1 << 20};

TEST(TopicFileReading, LineRulesHoldAcrossEveryReadBoundary) {
    const std::string longLine(70000, 'x');
    const ReadCase cases[] = {
        {"empty", "", {}},
        {"no final line end", "a\r\nb", {"a", "b"}},
        {"final line end", "a\r\nb\r\n", {"a", "b"}},
        {"empty lines", "\r\n\r\na\r\n", {"", "", "a"}},
        {"lone LF is text", "a\nb\r\nc", {"a\nb", "c"}},
        {"CR alone ends a line", "a\rb\r\n", {"a", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        // clang-format off
        {"Ctrl-Z mid line", "a\r\nb\x1A" "c\r\nd\r\n", {"a", "b"}},
        {"Ctrl-Z at a line start", "a\r\n\x1A" "b\r\n", {"a"}},
        {"Ctrl-Z first", "\x1A" "a\r\n", {}},
        // clang-format on
        {"long line cut", std::string(300, 'y') + "\r\nnext", {std::string(255, 'y'), "next"}},
        {"line longer than a read buffer", longLine + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
    };
    for (const ReadCase& c : cases) {
        for (std::size_t piece : Pieces) {
            EXPECT_EQ(ReadAll(c.Text, piece), c.Lines) << c.Name << ", pieces of " << piece;
        }
    }
}

// Help and topic files as a Linux editor writes them: LF line ends, UTF-8.
TEST(TopicFileReading, HandWrittenTextTakesLfLineEndsAndUtf8) {
    const std::string eAcute = "\xC3\xA9";
    std::string fiveAcutes;
    for (int i = 0; i < 5; ++i) fiveAcutes += eAcute;
    const ReadCase cases[] = {
        {"CR LF as ever", "o\r\na\r\nb\r\n", {"o", "a", "b"}},
        {"code page 437 with CR LF as ever", "caf\x82 \xCD\xCD\r\n\xB3\r\n", {"caf\x82 \xCD\xCD", "\xB3"}},
        {"stray LF inside a CR LF file", "o\r\na\nb\r\n", {"o", "a\nb"}},
        {"lone CR ends the first line", "o\ra\nb\r", {"o", "a\nb"}},
        {"LF", "o\na\n\nb", {"o", "a", "", "b"}},
        {"CR before LF dropped", "o\na\r\nb\r\n", {"o", "a", "b"}},
        {"lone CR inside an LF line is text", "o\na\rb\n", {"o", "a\rb"}},
        // clang-format off
        {"Ctrl-Z ends an LF file", "a\nb\x1A" "c\n", {"a", "b"}},
        // clang-format on
        {"long LF line cut", std::string(300, 'y') + "\nnext\n", {std::string(255, 'y'), "next"}},
        {"UTF-8 with LF", "caf" + eAcute + "\n\xC3\x84rger\n", {"caf\x82", "\x8Erger"}},
        {"UTF-8 with CR LF", "caf" + eAcute + "\r\n", {"caf\x82"}},
        {"UTF-8 box drawing and a control-range glyph", "\xE2\x94\x80\xE2\x98\xBA\n", {"\xC4\x01"}},
        {"character code page 437 lacks", "\xE2\x82\xAC 5 \xF0\x9F\x98\x80\n", {"? 5 ?"}},
        {"line not valid UTF-8 as a whole", eAcute + " \x82\n", {eAcute + " \x82"}},
        {"overlong form is not UTF-8", "\xC0\xAF\n", {"\xC0\xAF"}},
        {"limit counts characters", fiveAcutes + "\nab\n", {"\x82\x82\x82\x82", "ab"}, 4},
        // The bytes after the kept part decide too, though never kept.
        {"invalid after the kept part", fiveAcutes + fiveAcutes + "\xFF\n", {eAcute}, 2},
        {"valid after the kept part", fiveAcutes + fiveAcutes + "\n", {"\x82\x82"}, 2},
        {"CR LF line of UTF-8 cut", fiveAcutes + "\r\n", {"\x82\x82"}, 2},
        {"byte-order mark dropped", "\xEF\xBB\xBFo\n\xC3\x9C\n", {"o", "\x9A"}},
        {"byte-order mark alone", "\xEF\xBB\xBF", {}},
        {"byte-order mark of a code page 437 file", "\xEF\xBB\xBF\x9A\r\n", {"\x9A"}},
        {"a mark later on is a character", "o\n\xEF\xBB\xBFx\n", {"o", "?x"}},
    };
    for (const ReadCase& c : cases) {
        for (std::size_t piece : Pieces) {
            EXPECT_EQ(ReadAll(c.Text, piece, true, c.Max), c.Lines) << c.Name << ", pieces of " << piece;
        }
    }
}

struct GlyphCase {
    const char* Name;
    std::string Text;
    std::string Line;
    bool FromUtf8;
    std::vector<std::size_t> GlyphCells;
};

// A glyph typed in UTF-8 whose byte lies in the control range must never be
// taken for the control code; the file's own bytes there still are codes.
TEST(TopicFileReading, GlyphsTypedInUtf8AreKeptApartFromControlCodes) {
    const GlyphCase cases[] = {
        {"glyphs in the control range",
         "before \xE2\x86\x92 after \xE2\x80\xA2 bullet \xE2\x98\xBA face \xE2\x99\xAA note\n",
         // clang-format off
         "before \x1A after \x07 bullet \x01 face \x0D note", true, {7, 15, 24, 31}},
        // clang-format on
        {"the file's own control bytes in a UTF-8 line", "\x07\xC3\xA9\t\xE2\x80\xA2\n", "\x07\x82\t\x07", true, {3}},
        {"code page 437 line", "\x07\x9A\x0D x\n", "\x07\x9A\x0D x", false, {}},
        {"ASCII line", "a\tb\n", "a\tb", false, {}},
    };
    for (const GlyphCase& c : cases) {
        for (std::size_t piece : Pieces) {
            TextFile file = MemoryTextFile("o\n" + c.Text, piece);
            file.ReadHandWritten();
            TextLine line;
            file.ReadLine(line, 255);
            file.ReadLine(line, 255);
            EXPECT_EQ(line.Text, c.Line) << c.Name << ", pieces of " << piece;
            EXPECT_EQ(line.FromUtf8, c.FromUtf8) << c.Name << ", pieces of " << piece;
            EXPECT_EQ(line.GlyphCells, c.GlyphCells) << c.Name << ", pieces of " << piece;
        }
    }
}

// What a search sees: each line that begins with "@", as a line read.
std::vector<std::string> AtLines(const std::string& text, std::size_t piece, bool handWritten, bool skip) {
    TextFile file = MemoryTextFile(text, piece);
    if (handWritten) file.ReadHandWritten();
    std::vector<std::string> lines;
    TextLine line;
    while (skip ? file.SkipToLineBeginningWith('@') : !file.AtEnd()) {
        file.ReadLine(line, 8);
        if (line.Text.starts_with('@')) {
            lines.push_back(line.Text + (line.FromUtf8 ? " (UTF-8" : " (") + testing::PrintToString(line.GlyphCells) +
                            ")");
        }
    }
    return lines;
}

// Skipping to a line's first byte finds the very lines that reading every
// line would, wherever the stream splits the bytes and in either reading.
TEST(TopicFileReading, SkippingToALineFindsWhatReadingEveryLineFinds) {
    const std::string chunk(70000, 'x');
    const std::string cases[] = {
        "@first\r\n@second\r\nx\r\n@third",
        "o\r\na\n@lf is text\r\n@yes\r\n",
        "o\r\na\r@cr\r\r\n@crcrlf\n\n@no\r\n\r\n@yes",
        "o\na\r@cr is text\n@lf\r\n@crlf\n",
        "o\r\nmid @line\r\n" + std::string(300, 'y') + "@in a cut line\r\n@after\r\n",
        "o\r\n@before\x1A\r\n@after Ctrl-Z\r\n",
        "\xEF\xBB\xBF@mark first\n@caf\xC3\xA9 \xE2\x80\xA2\n@\x82 cp437\n",
        "o\n" + chunk + "\n@caf\xC3\xA9 after a long ASCII run\n",
        "o\n\xC3\xA9" + chunk + "\n@plain after a high byte\n@\xE2\x80\xA2\n",
        "o\r\n" + chunk + "\r\n@\x07 long way in\r\n",
        "no topic at all\r\n",
        "@",
        "",
    };
    for (const std::string& text : cases) {
        for (bool handWritten : {false, true}) {
            for (std::size_t piece : Pieces) {
                EXPECT_EQ(AtLines(text, piece, handWritten, true), AtLines(text, piece, handWritten, false))
                    << testing::PrintToString(text.substr(0, 60)) << ", pieces of " << piece
                    << (handWritten ? ", hand-written" : "");
            }
        }
    }
}

struct FormCase {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Lines;  // as read, code page 437
    std::string Form;                // "lf utf8 bom ^Z", each when it holds
    std::string Saved = "";          // when it differs from Bytes
    std::size_t Max = 60;
};

std::string FormFlags(const TextForm& form) {
    std::string flags;
    if (form.LfLineEnds) flags += "lf ";
    if (form.Utf8) flags += "utf8 ";
    if (form.ByteOrderMark) flags += "bom ";
    if (form.EndsWithCtrlZ) flags += "^Z ";
    if (!flags.empty()) flags.pop_back();
    return flags;
}

// A file read in its form and written back unchanged is the same file.
TEST(TextFileForm, ReadInItsFormAndWrittenBackUnchanged) {
    const std::string bom = "\xEF\xBB\xBF";
    const FormCase cases[] = {
        {"empty", "", {}, ""},
        // clang-format off
        {"DOS: CR LF, code page 437", "Men\x81\r\n\x8ERGER.BAT\r\n\xC9\xCD\xBB\r\n",
         {"Men\x81", "\x8ERGER.BAT", "\xC9\xCD\xBB"}, ""},
        {"DOS, ASCII", "Tools\r\nA.BAT\r\n", {"Tools", "A.BAT"}, ""},
        {"LF, ASCII", "Tools\nA.BAT\n", {"Tools", "A.BAT"}, "lf utf8"},
        {"LF, UTF-8", "Men\xC3\xBC der Abteilung \xC3\xA4\xC3\xB6\n\xC3\x84RGER.BAT\n",
         {"Men\x81 der Abteilung \x84\x94", "\x8ERGER.BAT"}, "lf utf8"},
        // clang-format on
        {"CR LF, UTF-8", "Caf\xC3\xA9\r\n\r\n", {"Caf\x82", ""}, "utf8"},
        {"mark, CR LF, UTF-8", bom + "Caf\xC3\xA9\r\n", {"Caf\x82"}, "utf8 bom"},
        {"mark, LF, ASCII", bom + "T\n", {"T"}, "lf utf8 bom"},
        {"mark before code page 437", bom + "Caf\x82\r\n", {"Caf\x82"}, "bom"},
        {"LF, code page 437", "Caf\x82\nx\n", {"Caf\x82", "x"}, "lf"},
        // One line that is not UTF-8 makes the file code page 437.
        {"UTF-8 and code page 437 lines", "Caf\xC3\xA9\nCaf\x82\n", {"Caf\xC3\xA9", "Caf\x82"}, "lf"},
        {"lone LF in a CR LF file is text", "T\r\na\nb\r\n", {"T", "a\nb"}, ""},
        {"lone CR in an LF file is text", "T\na\rb\n", {"T", "a\rb"}, "lf utf8"},
        {"a CR ending a line of an LF file", "T\na\r\r\n", {"T", "a\r"}, "lf utf8"},
        {"Ctrl-Z at the end", "T\r\nA\r\n\x1A", {"T", "A"}, "^Z"},
        // What the code page cannot show is still written back as it was.
        {"characters the code page lacks", "Preis 5 \xE2\x82\xAC\ne\xCC\x81\n", {"Preis 5 ?", "e?"}, "lf utf8"},
        {"glyphs of the control range beside the file's own controls",
         // clang-format off
         "\xE2\x80\xA2 item\tx\n\xE2\x99\xAA\x07\n\xC2\xA7 5\n", {"\x07 item\tx", "\x0D\x07", "\x15 5"}, "lf utf8"},
        {"lines that read the same", "What\xE2\x82\xAC\nWhat?\nWhat\xE2\x80\xA6\nWhat\xE2\x82\xAC\n",
         {"What?", "What?", "What?", "What?"}, "lf utf8"},
        // clang-format on
        // Code page 437 that happens to be valid UTF-8 is read as UTF-8 but
        // keeps its bytes.
        {"code page 437 that is valid UTF-8", "\xC2\xB3 frame\r\n", {"? frame"}, "utf8"},
        // clang-format off
        {"limit counts code page 437 characters", "\xC3\xA9\xC3\xA9\xC3\xA9x\n", {"\x82\x82"}, "lf utf8",
         "\xC3\xA9\xC3\xA9\n", 2},
        // clang-format on
        // Only what is read is written: the lines get their file's line ends.
        {"CR LF in an LF file", "T\na\r\nb\n", {"T", "a", "b"}, "lf utf8", "T\na\nb\n"},
        {"no final line end", "T\na", {"T", "a"}, "lf utf8", "T\na\n"},
        // clang-format off
        {"text after a Ctrl-Z", "T\r\n\x1A" "A\r\n", {"T"}, "^Z", "T\r\n\x1A"},
        // clang-format on
    };
    for (const FormCase& c : cases) {
        for (std::size_t piece : Pieces) {
            TextFile file = MemoryTextFile(c.Bytes, piece);
            file.ReadInItsForm();
            std::vector<std::string> lines;
            while (!file.AtEnd()) lines.push_back(file.ReadLine(c.Max));
            TextForm form = file.TakeForm();
            EXPECT_EQ(lines, c.Lines) << c.Name << ", pieces of " << piece;
            EXPECT_EQ(FormFlags(form), c.Form) << c.Name << ", pieces of " << piece;

            std::string saved;
            TextFile out = MemoryTextSink(saved);
            out.WriteInForm(std::move(form));
            for (const std::string& line : lines) out.WriteLine(line);
            out.Close();
            EXPECT_EQ(saved, c.Saved.empty() ? c.Bytes : c.Saved) << c.Name << ", pieces of " << piece;
        }
    }
}

struct WriteCase {
    const char* Name;
    std::string Read;     // the file whose form is written in
    std::string Line;     // a line not read from it
    std::string Written;  // after the file's own lines
};

// Lines a program adds or changes take the file's form.
TEST(TextFileForm, NewLinesAreWrittenInTheFilesForm) {
    const WriteCase cases[] = {
        {"DOS: the bytes as they are", "T\r\n", "Caf\x82\x07\x1A", "Caf\x82\x07\x1A\r\n"},
        {"UTF-8: code page 437 as UTF-8, control bytes as themselves", "T\n", "Caf\x82 \xCD\t\x07",
         "Caf\xC3\xA9 \xE2\x95\x90\t\x07\n"},
        {"mark and CR LF", "\xEF\xBB\xBFT\r\n", "\x9A", "\xC3\x9C\r\n"},
        // A line only read as the text of a lacking character is not that character.
        {"a changed line is not taken for an original", "\xE2\x82\xAC\n", "? ", "? \n"},
    };
    for (const WriteCase& c : cases) {
        TextFile file = MemoryTextFile(c.Read);
        file.ReadInItsForm();
        const std::string first = file.ReadLine(60);
        std::string saved;
        TextFile out = MemoryTextSink(saved);
        out.WriteInForm(file.TakeForm());
        out.WriteLine(first);
        out.WriteLine(c.Line);
        out.Close();
        EXPECT_EQ(saved.substr(saved.size() - std::min(saved.size(), c.Written.size())), c.Written) << c.Name;
    }
}

}  // namespace

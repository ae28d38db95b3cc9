// printout's PDF read back with the poppler tools: the catalogue's text and
// columns, its pages, its font and its picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue_frame.hpp"
#include "shell_run.hpp"
#include "temp_tree.hpp"

using namespace velmoria;

namespace {

const std::string Printout = std::string(SUITE_BINARY_DIR) + "/bin/printout";

bool HaveTool(const std::string& tool) {
    return RunShellCommand("command -v " + tool + " >/dev/null 2>&1").Status == 0;
}

#define REQUIRE_POPPLER()                                                                                     \
    do {                                                                                                      \
        if (!HaveTool("pdftotext") || !HaveTool("pdfinfo") || !HaveTool("pdffonts") || !HaveTool("pdftoppm")) \
            GTEST_SKIP() << "poppler-utils is not installed (scripts/test.sh installs it)";                   \
    } while (false)

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\f')) s.pop_back();
    return s;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// One catalogue as inventory prints it: its codes, a frame of frameLines
// lines (both borders included), the form feed and the closing codes.
std::string Catalogue(int frameLines, std::string_view opening = OpeningCodes) {
    std::string bytes = std::string(opening) + "\r\n" + BorderLine() + "\r\n";
    for (int i = 2; i < frameLines; ++i) bytes += EmptyLine() + "\r\n";
    bytes += BorderLine() + "\r\n" + std::string(FormFeedCode) + "\r\n" + std::string(ClosingCodes) + "\r\n";
    return bytes;
}

int PageCount(const std::string& pdf) {
    const ShellRun info = RunShellCommand("pdfinfo '" + pdf + "'");
    const auto at = info.Output.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.Output.substr(at + 6));
}

// The frame lines of a printed catalogue, in order, without trailing blanks.
std::vector<std::string> FrameLines(const std::string& text, size_t margin) {
    std::vector<std::string> frame;
    for (const std::string& line : SplitLines(text)) {
        const std::string trimmed = TrimRight(line);
        if (trimmed.size() > margin) frame.push_back(trimmed.substr(margin));
    }
    return frame;
}

// The catalogue inventory printed for the tree of its program tests.
const std::string TreeCatalogue = std::string(SUITE_SOURCE_DIR) + "/tests/inventory/expected/tree.prn";

TEST(PrintoutPdf, CatalogueTextComesBackWithEveryColumnInPlace) {
    REQUIRE_POPPLER();
    TempTree temp;
    const std::string pdf = temp.Path("tree.pdf");
    ASSERT_EQ(
        RunShellCommand("'" + Printout + "' --paper letter --actual-size -o '" + pdf + "' '" + TreeCatalogue + "'")
            .Status,
        0);

    // The frame's lines, without the three lines of printer codes.
    std::vector<std::string> expected;
    for (const std::string& line : FrameLines(ReadFile(TreeCatalogue), 0)) {
        if (line[0] == '+' || line[0] == '|') expected.push_back(line);
    }
    ASSERT_EQ(expected.size(), 38u);
    // At the printer's own size on letter, the condensed pitch is 4.2 points
    // and one text column is one cell; the quarter inch before column 1
    // comes out as four blanks.
    const ShellRun layout = RunShellCommand("pdftotext -layout -fixed 4.2 '" + pdf + "' -");
    ASSERT_EQ(layout.Status, 0);
    EXPECT_EQ(layout.Output.substr(0, 5), "    +");
    EXPECT_EQ(FrameLines(layout.Output, 4), expected);
    // The text rendering gives the same lines.
    const ShellRun text = RunShellCommand("'" + Printout + "' --text '" + TreeCatalogue + "'");
    EXPECT_EQ(FrameLines(text.Output, 0), expected);
    // Searchable without any layout help.
    const ShellRun plain = RunShellCommand("pdftotext '" + pdf + "' -");
    EXPECT_NE(plain.Output.find("DOCS\\LETTERS"), std::string::npos) << plain.Output;
    EXPECT_NE(plain.Output.find("COMMAND.COM"), std::string::npos);
}

TEST(PrintoutPdf, PagesFollowThePageLength) {
    REQUIRE_POPPLER();
    TempTree temp;
    struct Case {
        std::string Bytes;
        std::string Paper;
        int Pages;
    };
    const Case cases[] = {
        {Catalogue(38), "letter", 1},
        // 88 lines of 1/8 inch to a page, the codes' line and 87 of the
        // frame; the lines after the last form feed make none.
        {Catalogue(87), "letter", 1},
        {Catalogue(88), "letter", 2},
        {Catalogue(120), "letter", 2},
        // At 1/6 inch, 66 lines to a page.
        {Catalogue(140, "\x0F"), "letter", 3},
        {Catalogue(140), "letter", 2},
        // Several catalogues of one run: each starts on the page its form feed begins.
        {Catalogue(38) + Catalogue(38) + Catalogue(38), "letter", 3},
        // The printer's page is 11 inches on any paper.
        {Catalogue(87), "a4", 1},
        {Catalogue(88), "a4", 2},
    };
    for (const Case& c : cases) {
        temp.File("in.prn", c.Bytes);
        const std::string paper = " --paper " + c.Paper;
        ASSERT_EQ(RunShellCommand("'" + Printout + "'" + paper + " -o '" + temp.Path("out.pdf") + "' '" +
                                  temp.Path("in.prn") + "'")
                      .Status,
                  0);
        EXPECT_EQ(PageCount(temp.Path("out.pdf")), c.Pages) << c.Bytes.size() << " bytes" << paper;
    }
}

// Two catalogues of one run, as inventory prints them, every line unique:
// frames of 300 lines, the first page of the second one starting 90/216
// inch down below the first one's closing codes.
std::string RunOfTwoCatalogues(std::vector<std::string>& frameLines) {
    std::string bytes;
    int file = 0;
    for (const char* title : {"FIRST DISK", "SECOND DISK"}) {
        std::vector<std::string> lines = {BorderLine(), TitleLine(title, 1234, "VOL"),
                                          DateLine(DosDate{1988, 3, 7, 1})};
        while (lines.size() < 299) {
            if (lines.size() % 25 == 3) {
                lines.push_back(HeadingLine("C:\\DIR" + std::to_string(lines.size())));
                continue;
            }
            std::string row(FileRowStart);
            for (int i = 0; i < FilesPerRow; ++i, ++file)
                AppendFileCell(row, "F" + std::to_string(file) + ".DAT", file * 37);
            lines.push_back(row + std::string(FileRowEnd));
        }
        lines.push_back(BorderLine());
        bytes += std::string(OpeningCodes) + "\r\n";
        for (const std::string& line : lines) bytes += line + "\r\n";
        bytes += std::string(FormFeedCode) + "\r\n" + std::string(ClosingCodes) + "\r\n";
        frameLines.insert(frameLines.end(), lines.begin(), lines.end());
    }
    return bytes;
}

std::string Squeezed(const std::string& line) {
    std::string out;
    std::istringstream words(line);
    for (std::string word; words >> word;) out += (out.empty() ? "" : " ") + word;
    return out;
}

// A page of pdftoppm -mono: one bit a pixel, set where there is ink.
struct Bitmap {
    int Width = 0;
    int Height = 0;
    std::string Bits;
    bool Ink(int x, int y) const {
        const size_t stride = (static_cast<size_t>(Width) + 7) / 8;
        return (static_cast<unsigned char>(Bits[y * stride + x / 8]) >> (7 - x % 8)) & 1;
    }
};

Bitmap ReadBitmap(const std::string& path) {
    Bitmap map;
    const std::string pbm = ReadFile(path);
    std::istringstream header(pbm);
    std::string magic;
    header >> magic >> map.Width >> map.Height;
    if (magic != "P4") return Bitmap{};
    map.Bits = pbm.substr(static_cast<size_t>(header.tellg()) + 1);
    if (map.Bits.size() != (static_cast<size_t>(map.Width) + 7) / 8 * map.Height) return Bitmap{};
    return map;
}

// The box around all the ink of a page, in pixels.
struct InkBox {
    int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
};

InkBox InkOf(const Bitmap& map) {
    InkBox box;
    for (int y = 0; y < map.Height; ++y) {
        for (int x = 0; x < map.Width; ++x) {
            if (!map.Ink(x, y)) continue;
            box.Left = std::min(box.Left, x);
            box.Right = std::max(box.Right, x);
            box.Top = std::min(box.Top, y);
            box.Bottom = std::max(box.Bottom, y);
        }
    }
    return box;
}

// How far apart the frame's bars are: in most pixel rows the first and
// the last stroke of ink are the two bars, whose left edges are counted.
int BarsApart(const Bitmap& map) {
    std::map<int, int> rows;
    for (int y = 0; y < map.Height; ++y) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < map.Width; ++x) {
            if (map.Ink(x, y) && (x == 0 || !map.Ink(x - 1, y))) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (last > first) ++rows[last - first];
    }
    const auto most =
        std::max_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == rows.end() ? -1 : most->first;
}

// Catalogues of more than three pages on letter and on A4, scaled to fit:
// every line of both comes back whole, once and in order, on the pages
// the printer's 11-inch page gives, with no ink within 5 mm of an edge and
// the page no smaller than that margin needs.
TEST(PrintoutPdf, CataloguesOnLetterAndA4KeepEveryLineInsideTheMargin) {
    REQUIRE_POPPLER();
    TempTree temp;
    std::vector<std::string> frame;
    temp.File("run.prn", RunOfTwoCatalogues(frame));
    std::vector<std::string> expected;
    for (const std::string& line : frame) expected.push_back(Squeezed(line));

    struct Paper {
        std::string Name;
        double Width;  // points
        double Height;
        // The frame's bars are 88 condensed columns apart, 5.133 inches at
        // the printer's own size; inside 0.2 inch of margin, letter's 11 inches
        // scale its page down, A4's width its 8-inch line.
        double BarsInches;
    };
    const Paper papers[] = {
        {"letter", 612, 792, 88 * 21 / 360.0 * (792 - 28.8) / 792},
        {"a4", 595.276, 841.89, 88 * 21 / 360.0 * (595.276 - 28.8) / 576},
    };
    constexpr int Dpi = 200;
    const double margin = 5 / 25.4 * Dpi;
    for (const Paper& paper : papers) {
        SCOPED_TRACE(paper.Name);
        const std::string pdf = temp.Path(paper.Name + ".pdf");
        ASSERT_EQ(RunShellCommand("'" + Printout + "' --paper " + paper.Name + " -o '" + pdf + "' '" +
                                  temp.Path("run.prn") + "'")
                      .Status,
                  0);
        // 301 lines of the first catalogue, 88 to a page; 84 lines of the
        // second on its first page, 88 on each after it.
        EXPECT_EQ(PageCount(pdf), 8);
        const ShellRun info = RunShellCommand("pdfinfo '" + pdf + "'");
        char size[64];
        std::snprintf(size, sizeof size, "%g x %g pts", paper.Width, paper.Height);
        EXPECT_NE(info.Output.find(size), std::string::npos) << info.Output;

        const ShellRun text = RunShellCommand("pdftotext -layout '" + pdf + "' -");
        std::vector<std::string> got;
        for (const std::string& line : SplitLines(text.Output)) {
            if (!Squeezed(line).empty()) got.push_back(Squeezed(line));
        }
        EXPECT_EQ(got, expected);

        ASSERT_EQ(RunShellCommand("pdftoppm -mono -r " + std::to_string(Dpi) + " '" + pdf + "' '" +
                                  temp.Path(paper.Name) + "'")
                      .Status,
                  0);
        for (int page = 1; page <= 8; ++page) {
            const Bitmap map = ReadBitmap(temp.Path(paper.Name + "-" + std::to_string(page) + ".pbm"));
            ASSERT_GT(map.Width, 0) << "page " << page;
            const InkBox ink = InkOf(map);
            ASSERT_GE(ink.Right, 0) << "page " << page << " has no ink";
            // Pixels wholly within 5 mm of an edge.
            EXPECT_GE(ink.Left + 1, margin) << "page " << page;
            EXPECT_GE(ink.Top + 1, margin) << "page " << page;
            EXPECT_LE(ink.Right, paper.Width / 72 * Dpi - margin) << "page " << page;
            EXPECT_LE(ink.Bottom, paper.Height / 72 * Dpi - margin) << "page " << page;
            // Scaled no further than the margin needs (but for the reach of
            // the characters' ink past their cells).
            EXPECT_NEAR(BarsApart(map), paper.BarsInches * Dpi, paper.BarsInches * Dpi / 200) << "page " << page;
        }
    }
}

TEST(PrintoutPdf, PaperIsTheSystemsUnlessNamed) {
    REQUIRE_POPPLER();
    TempTree temp;
    temp.File("in.prn", "AB\r\n");
    temp.File("a4.conf", "# the site's paper\n\n  a4\n");
    temp.File("wrong.conf", "b55\n");
    const std::string a4 = "595.276 x 841.89 pts";
    const std::string letter = "612 x 792 pts";
    struct Case {
        std::string Environment;
        std::string Options;
        std::string Size;  // "" when printout refuses
    };
    const Case cases[] = {
        {"PAPERSIZE=a4", "", a4},
        {"PAPERSIZE=A5", "", "419.528 x 595.276 pts"},
        {"PAPERCONF=" + temp.Path("a4.conf"), "", a4},
        {"PAPERSIZE=letter PAPERCONF=" + temp.Path("a4.conf"), "", letter},
        {"PAPERCONF=" + temp.Path("none.conf"), "", letter},
        {"PAPERSIZE=a4", "--paper legal", "612 x 1008 pts"},
        {"PAPERCONF=" + temp.Path("wrong.conf"), "--paper 8.5x11", letter},
        {"PAPERSIZE=nosuch", "", ""},
        {"PAPERCONF=" + temp.Path("wrong.conf"), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Environment + " " + c.Options);
        std::remove(temp.Path("out.pdf").c_str());
        const ShellRun run =
            RunShellCommand("env -u PAPERSIZE -u PAPERCONF " + c.Environment + " '" + Printout + "' " + c.Options +
                            " -o '" + temp.Path("out.pdf") + "' '" + temp.Path("in.prn") + "' 2>&1");
        if (c.Size.empty()) {
            EXPECT_EQ(run.Status, 1);
            EXPECT_NE(run.Output.find("unknown paper size"), std::string::npos) << run.Output;
            EXPECT_FALSE(temp.Exists("out.pdf"));
            continue;
        }
        ASSERT_EQ(run.Status, 0) << run.Output;
        const ShellRun info = RunShellCommand("pdfinfo '" + temp.Path("out.pdf") + "'");
        EXPECT_NE(info.Output.find("Page size:       " + c.Size), std::string::npos) << info.Output;
    }
    // At the printer's own size a narrow sheet would lose the line's end.
    const ShellRun narrow = RunShellCommand("'" + Printout + "' --paper a5 --actual-size -o '" + temp.Path("out.pdf") +
                                            "' '" + temp.Path("in.prn") + "' 2>&1");
    EXPECT_EQ(narrow.Status, 1);
    EXPECT_EQ(narrow.Output,
              "printout: at --actual-size the printer's 8-inch line does not fit across a sheet 5.83 inches wide\n");
    EXPECT_FALSE(temp.Exists("out.pdf"));
    // Text pages take no paper.
    EXPECT_EQ(RunShellCommand("PAPERSIZE=nosuch '" + Printout + "' --text '" + temp.Path("in.prn") + "'").Output,
              "AB\n");
    const ShellRun named = RunShellCommand("PAPERCONF='" + temp.Path("wrong.conf") + "' '" + Printout + "' -o '" +
                                           temp.Path("out.pdf") + "' '" + temp.Path("in.prn") + "' 2>&1");
    EXPECT_EQ(named.Output,
              "printout: unknown paper size \"b55\" in " + temp.Path("wrong.conf") + " (--paper chooses one)\n");
}

// The printer's line is 8 inches on any sheet: 80 columns at 10 characters
// an inch, 137 condensed, never wrapped.
TEST(PrintoutPdf, TheLineIsEightInchesOnEveryPaper) {
    REQUIRE_POPPLER();
    TempTree temp;
    std::string pica;
    for (int i = 0; i < 80; ++i) pica += static_cast<char>('0' + i % 10);
    std::string condensed;
    for (int i = 0; i < 137; ++i) condensed += static_cast<char>('A' + i % 26);
    temp.File("in.prn", pica + "\r\n\x0F" + condensed + "\r\n");
    const std::vector<std::string> expected = {pica, condensed};
    for (const char* paper : {"a4", "letter", "a5"}) {
        SCOPED_TRACE(paper);
        const std::string run = "'" + Printout + "' --paper " + paper;
        ASSERT_EQ(RunShellCommand(run + " -o '" + temp.Path("out.pdf") + "' '" + temp.Path("in.prn") + "'").Status, 0);
        std::vector<std::string> lines;
        for (const std::string& line :
             SplitLines(RunShellCommand("pdftotext -layout '" + temp.Path("out.pdf") + "' -").Output)) {
            if (!Squeezed(line).empty()) lines.push_back(Squeezed(line));
        }
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(RunShellCommand(run + " --text '" + temp.Path("in.prn") + "'").Output,
                  pica + "\n" + condensed + "\n");
    }
}

// A print server that turns the document into PostScript keeps its text
// only where no page is a transparency group; the group is blanked out in
// place, so every object stays where the cross-reference table says.
TEST(PrintoutPdf, PagesAreNoTransparencyGroupsAndObjectsStayWhereTheTableSays) {
    REQUIRE_POPPLER();
    TempTree temp;
    std::vector<std::string> frame;
    temp.File("run.prn", RunOfTwoCatalogues(frame));
    ASSERT_EQ(RunShellCommand("'" + Printout + "' --paper letter -o '" + temp.Path("run.pdf") + "' '" +
                              temp.Path("run.prn") + "'")
                  .Status,
              0);
    const std::string pdf = ReadFile(temp.Path("run.pdf"));
    EXPECT_EQ(pdf.find("/Transparency"), std::string::npos);
    EXPECT_EQ(pdf.find("/Group"), std::string::npos);

    const auto startxref = pdf.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    const size_t xref = std::stoul(pdf.substr(startxref + 10));
    ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
    std::istringstream table(pdf.substr(xref + 5));
    int first = 0;
    int count = 0;
    table >> first >> count;
    ASSERT_GT(count, 8);
    int objects = 0;
    for (int i = 0; i < count; ++i) {
        size_t offset = 0;
        int generation = 0;
        std::string kind;
        table >> offset >> generation >> kind;
        if (kind != "n") continue;
        const std::string object = std::to_string(first + i) + " " + std::to_string(generation) + " obj";
        EXPECT_EQ(pdf.compare(offset, object.size(), object), 0) << object;
        ++objects;
    }
    EXPECT_EQ(objects, count - 1);
}

TEST(PrintoutPdf, FontIsEmbedded) {
    REQUIRE_POPPLER();
    TempTree temp;
    const std::string pdf = temp.Path("tree.pdf");
    ASSERT_EQ(RunShellCommand("'" + Printout + "' '" + TreeCatalogue + "' > '" + pdf + "'").Status, 0);
    const ShellRun fonts = RunShellCommand("pdffonts '" + pdf + "'");
    bool embedded = false;
    for (const std::string& line : SplitLines(fonts.Output)) {
        if (line.find("DejaVuSansMono") == std::string::npos) continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // name, type (one or two words), encoding, then emb sub uni.
        for (size_t i = 1; i + 2 < w.size(); ++i) {
            if (w[i] == "yes" && (w[i + 1] == "yes" || w[i + 1] == "no")) embedded = true;
        }
    }
    EXPECT_TRUE(embedded) << fonts.Output;
}

// The frame's left and right bars of successive lines land in the same
// pixel columns: cells sit exactly on the pitch, line after line.
TEST(PrintoutPdf, BarsOfSuccessiveLinesFallInOnePixelColumn) {
    REQUIRE_POPPLER();
    TempTree temp;
    std::string bytes = std::string(OpeningCodes) + "\r\n" + BorderLine() + "\r\n";
    for (int i = 0; i < 8; ++i) bytes += EmptyLine() + "\r\n";
    bytes += HeadingLine("C:\\GAMES\\CHESS") + "\r\n" + EmptyLine() + "\r\n" + BorderLine() + "\r\n";
    temp.File("small.prn", bytes);
    ASSERT_EQ(RunShellCommand("'" + Printout + "' --paper 8.5x2.5 --actual-size -o '" + temp.Path("small.pdf") + "' '" +
                              temp.Path("small.prn") + "'")
                  .Status,
              0);
    ASSERT_EQ(RunShellCommand("pdftoppm -r 150 -gray -aa no -aaVector no -singlefile '" + temp.Path("small.pdf") +
                              "' '" + temp.Path("small") + "'")
                  .Status,
              0);
    const std::string pgm = ReadFile(temp.Path("small.pgm"));
    std::istringstream header(pgm);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    header >> magic >> width >> height >> maxValue;
    ASSERT_EQ(magic, "P5");
    ASSERT_EQ(width, 1275);
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    ASSERT_EQ(pgm.size(), start + static_cast<size_t>(width) * height);

    // Pixel rows holding the bars alone (a border or a heading is wider).
    std::vector<int> lefts;
    std::vector<int> rights;
    for (int y = 0; y < height; ++y) {
        int left = -1, right = -1, dark = 0;
        for (int x = 0; x < width; ++x) {
            if (static_cast<unsigned char>(pgm[start + static_cast<size_t>(y) * width + x]) < 128) {
                if (left < 0) left = x;
                right = x;
                ++dark;
            }
        }
        if (dark > 0 && dark <= 8) {
            lefts.push_back(left);
            rights.push_back(right);
        }
    }
    // Nine empty lines of 1/8 inch at 150 pixels an inch.
    ASSERT_GE(lefts.size(), 9u * 15);
    for (size_t i = 1; i < lefts.size(); ++i) {
        EXPECT_EQ(lefts[i], lefts[0]) << "pixel row " << i;
        EXPECT_EQ(rights[i], rights[0]) << "pixel row " << i;
    }
    // 87 condensed cells between the bars: 5.075 inches.
    EXPECT_NEAR(rights[0] - lefts[0], 88 * 150 * 21 / 360.0, 3);
}

TEST(PrintoutPdf, BadInputGivesAMessageOrADocument) {
    REQUIRE_POPPLER();
    TempTree temp;
    const std::string out = temp.Path("out.pdf");
    auto print = [&](const std::string& bytes) {
        temp.File("in.prn", bytes);
        std::remove(out.c_str());
        return RunShellCommand("'" + Printout + "' -o '" + out + "' '" + temp.Path("in.prn") + "' 2>&1");
    };

    const ShellRun empty = print("");
    EXPECT_EQ(empty.Status, 1);
    EXPECT_NE(empty.Output.find("nothing to print"), std::string::npos) << empty.Output;
    EXPECT_FALSE(temp.Exists("out.pdf"));
    EXPECT_EQ(print("\x0F\x1B\x30\r\n\x0C\r\n").Status, 1);

    const ShellRun truncated = print("AB\x1B\x4B\xFF\xFF");
    EXPECT_EQ(truncated.Status, 0) << truncated.Output;
    EXPECT_NE(RunShellCommand("pdftotext '" + out + "' -").Output.find("AB"), std::string::npos);

    std::string noise;
    uint32_t state = 7;
    for (int i = 0; i < (1 << 20); ++i) {
        state = state * 1664525u + 1013904223u;
        noise += static_cast<char>(state >> 24);
    }
    const ShellRun noisy = print(noise);
    EXPECT_EQ(noisy.Status, 0) << noisy.Output;
    EXPECT_GT(PageCount(out), 0);

    const ShellRun missing =
        RunShellCommand("'" + Printout + "' -o '" + out + "' '" + temp.Path("none.prn") + "' 2>&1");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Output.find("cannot open"), std::string::npos) << missing.Output;
    const ShellRun unwritable =
        RunShellCommand("printf AB | '" + Printout + "' -o '" + temp.Path("no/such/dir.pdf") + "' 2>&1");
    EXPECT_EQ(unwritable.Status, 1);
    EXPECT_NE(unwritable.Output.find("cannot write"), std::string::npos) << unwritable.Output;
}

}  // namespace

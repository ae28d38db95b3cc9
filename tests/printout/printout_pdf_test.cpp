// printout's PDF read back with the poppler tools: the catalogue's text and
// columns, its pages, its font and its picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue_frame.hpp"
#include "temp_tree.hpp"

using namespace velmoria;

namespace {

const std::string Printout = std::string(SUITE_BINARY_DIR) + "/bin/printout";

struct Ran {
    int Status = -1;
    std::string Output;
};

// A shell command's standard output and exit status.
Ran Shell(const std::string& command) {
    Ran run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) run.Output.append(block, got);
    const int status = pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool HaveTool(const std::string& tool) { return Shell("command -v " + tool + " >/dev/null 2>&1").Status == 0; }

#define REQUIRE_POPPLER()                                                                 \
    do {                                                                                  \
        if (!HaveTool("pdftotext") || !HaveTool("pdfinfo") || !HaveTool("pdffonts") ||   \
            !HaveTool("pdftoppm"))                                                        \
            GTEST_SKIP() << "poppler-utils is not installed (scripts/test.sh installs it)"; \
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
    const Ran info = Shell("pdfinfo '" + pdf + "'");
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
    ASSERT_EQ(Shell("'" + Printout + "' -o '" + pdf + "' '" + TreeCatalogue + "'").Status, 0);

    // The frame's lines, without the three lines of printer codes.
    std::vector<std::string> expected;
    for (const std::string& line : FrameLines(ReadFile(TreeCatalogue), 0)) {
        if (line[0] == '+' || line[0] == '|') expected.push_back(line);
    }
    ASSERT_EQ(expected.size(), 38u);
    // At the condensed pitch, 4.2 points, one text column is one cell; the
    // quarter-inch margin before column 1 comes out as four blanks.
    const Ran layout = Shell("pdftotext -layout -fixed 4.2 '" + pdf + "' -");
    ASSERT_EQ(layout.Status, 0);
    EXPECT_EQ(layout.Output.substr(0, 5), "    +");
    EXPECT_EQ(FrameLines(layout.Output, 4), expected);
    // The text rendering gives the same lines.
    const Ran text = Shell("'" + Printout + "' --text '" + TreeCatalogue + "'");
    EXPECT_EQ(FrameLines(text.Output, 0), expected);
    // Searchable without any layout help.
    const Ran plain = Shell("pdftotext '" + pdf + "' -");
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
        {Catalogue(38), "", 1},
        // 88 lines of 1/8 inch to a page; the lines after the last form feed make none.
        {Catalogue(120), "", 2},
        // At 1/6 inch, 66 lines to a page.
        {Catalogue(140, "\x0F"), "", 3},
        {Catalogue(140), "", 2},
        // Several catalogues of one run: each starts on the page its form feed begins.
        {Catalogue(38) + Catalogue(38) + Catalogue(38), "", 3},
        // A4 is longer: 93 lines of 1/8 inch.
        {Catalogue(92), "a4", 1},
        {Catalogue(92), "", 2},
    };
    for (const Case& c : cases) {
        temp.File("in.prn", c.Bytes);
        const std::string paper = c.Paper.empty() ? "" : " --paper " + c.Paper;
        ASSERT_EQ(Shell("'" + Printout + "'" + paper + " -o '" + temp.Path("out.pdf") + "' '" + temp.Path("in.prn") + "'")
                      .Status,
                  0);
        EXPECT_EQ(PageCount(temp.Path("out.pdf")), c.Pages) << c.Bytes.size() << " bytes" << paper;
    }
    const Ran info = Shell("pdfinfo '" + temp.Path("out.pdf") + "'");
    EXPECT_NE(info.Output.find("612 x 792 pts"), std::string::npos) << info.Output;
}

TEST(PrintoutPdf, FontIsEmbedded) {
    REQUIRE_POPPLER();
    TempTree temp;
    const std::string pdf = temp.Path("tree.pdf");
    ASSERT_EQ(Shell("'" + Printout + "' '" + TreeCatalogue + "' > '" + pdf + "'").Status, 0);
    const Ran fonts = Shell("pdffonts '" + pdf + "'");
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
    ASSERT_EQ(Shell("'" + Printout + "' --paper 6x2.5 -o '" + temp.Path("small.pdf") + "' '" +
                    temp.Path("small.prn") + "'")
                  .Status,
              0);
    ASSERT_EQ(Shell("pdftoppm -r 150 -gray -aa no -aaVector no -singlefile '" + temp.Path("small.pdf") + "' '" +
                    temp.Path("small") + "'")
                  .Status,
              0);
    const std::string pgm = ReadFile(temp.Path("small.pgm"));
    std::istringstream header(pgm);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    header >> magic >> width >> height >> maxValue;
    ASSERT_EQ(magic, "P5");
    ASSERT_EQ(width, 900);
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
        return Shell("'" + Printout + "' -o '" + out + "' '" + temp.Path("in.prn") + "' 2>&1");
    };

    const Ran empty = print("");
    EXPECT_EQ(empty.Status, 1);
    EXPECT_NE(empty.Output.find("nothing to print"), std::string::npos) << empty.Output;
    EXPECT_FALSE(temp.Exists("out.pdf"));
    EXPECT_EQ(print("\x0F\x1B\x30\r\n\x0C\r\n").Status, 1);

    const Ran truncated = print("AB\x1B\x4B\xFF\xFF");
    EXPECT_EQ(truncated.Status, 0) << truncated.Output;
    EXPECT_NE(Shell("pdftotext '" + out + "' -").Output.find("AB"), std::string::npos);

    std::string noise;
    uint32_t state = 7;
    for (int i = 0; i < (1 << 20); ++i) {
        state = state * 1664525u + 1013904223u;
        noise += static_cast<char>(state >> 24);
    }
    const Ran noisy = print(noise);
    EXPECT_EQ(noisy.Status, 0) << noisy.Output;
    EXPECT_GT(PageCount(out), 0);

    const Ran missing = Shell("'" + Printout + "' -o '" + out + "' '" + temp.Path("none.prn") + "' 2>&1");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Output.find("cannot open"), std::string::npos) << missing.Output;
    const Ran unwritable = Shell("printf AB | '" + Printout + "' -o '" + temp.Path("no/such/dir.pdf") + "' 2>&1");
    EXPECT_EQ(unwritable.Status, 1);
    EXPECT_NE(unwritable.Output.find("cannot write"), std::string::npos) << unwritable.Output;
}

}  // namespace

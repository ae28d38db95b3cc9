// Printer bytes to the text rendering: the codes acted on as the printer
// acts on them, and nothing of a code ever printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "printer_model.hpp"
#include "text_pages.hpp"

using namespace velmoria;

namespace {

std::string Text(const std::string& bytes, int32_t sheetLength = 0) {
    std::string out;
    TextPages pages([&out](std::string_view b) {
        out += b;
        return true;
    });
    PrinterModel printer(pages, sheetLength);
    // In two pieces, so that sequences cut between blocks are covered too.
    printer.Feed(std::string_view(bytes).substr(0, bytes.size() / 2));
    printer.Feed(std::string_view(bytes).substr(bytes.size() / 2));
    printer.Finish();
    return out;
}

std::string Lines(const std::string& line, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += line + "\r\n";
    return out;
}

struct Case {
    const char* Name;
    std::string Bytes;
    std::string Expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class PrinterText : public testing::TestWithParam<Case> {};

TEST_P(PrinterText, RendersAsThePrinter) { EXPECT_EQ(Text(GetParam().Bytes), GetParam().Expected); }

const Case Cases[] = {
    {"CarriageReturnAndLineFeed", "AB\r\nCD", "AB\nCD\n"},
    {"LineFeedAloneReturnsTheCarriage", "AB\nCD", "AB\nCD\n"},
    {"ReturnStrikesOverTheLine", "ABC\rX", "XBC\n"},
    {"SpacesStrikeNothing", "ABC\r  X", "ABX\n"},
    {"BackspaceStrikesOverTheCharacterBefore", "AB\bC", "AC\n"},
    {"BackspaceStopsAtTheMargin", "\b\bA", "A\n"},
    {"TabsEveryEightColumns", "A\tB\tC", "A       B       C\n"},
    // clang-format off
    {"TabsCountCondensedColumns", "\x0F" "ABCDEFGHI\tJ", "ABCDEFGHI       J\n"},
    {"CondensedOnAndOffOnOneLineKeepsEveryCharacter", "AB\x0F" "CD\x12" "EF", "AB CDEF\n"},
    {"CondensedAfterEscapeToo", "\x1B\x0F" "AB\x12" "CD", "ABCD\n"},
    {"EmptyLineFeedsAreBlankLines", "A\r\n\r\n\r\nB", "A\n\n\nB\n"},
    {"FormFeedStartsANewPage", "A\x0C" "B", "A\n\f\nB\n"},
    {"ABlankPageBetweenPrintedOnesIsKept", "A\x0C\x0C" "B", "A\n\f\n\f\nB\n"},
    // clang-format on
    {"LineFeedsAfterTheLastFormFeedMakeNoPage", "A\r\n\x0C\r\n\x12\x1B\x32\r\n", "A\n"},
    {"NothingPrintedNothingShown", "\r\n\x0C\r\n", ""},
    {"EmptyInput", "", ""},
    {"StyleCodesPrintNothing",
     // clang-format off
     "\x1B\x45" "A\x1B\x46\x1B\x34" "B\x1B\x35\x1B\x2D\x01" "C\x1B\x2D" + std::string(1, '\0') + "\x1B\x57\x01" "D\x1B\x57\x30" "E",
     "ABCD E\n"},
    {"ResetEndsCondensedPrint", "\x0F\x1B\x40" "ABCDEFGHI\tJ", "ABCDEFGHI       J\n"},
    {"PageLengthInLines", "\x1B\x43\x03" "1\n2\n3\n4", "1\n2\n3\n\f\n4\n"},
    {"PageLengthOutOfRangeIgnored", "\x1B\x43\x80\x1B\x43" + std::string(1, '\0') + "\x17" "1\n2\n3\n4", "1\n2\n3\n4\n"},
    {"PageLengthInInches", "\x1B\x41\x18\x1B\x43" + std::string(1, '\0') + "\x01" "1\n2\n3\n4", "1\n2\n3\n\f\n4\n"},
    // A page begun keeps its length: a new one counts from the next page.
    {"NewPageLengthCountsFromTheNextPage", "\x1B\x43\x02" "1\x1B\x43\x04\n2\n3\n4\n5\n6\n7", "1\n2\n\f\n3\n4\n5\n6\n\f\n7\n"},
    {"ResetLengthCountsFromTheNextPage", "\x1B\x43\x02" "1\x1B\x40\n2\n3", "1\n2\n\f\n3\n"},
    {"UnknownEscapeDroppedWithTheByteAfterIt", "A\x1B~BC", "ABC\n"},
    {"ParameterBytesNeverPrint", "A\x1B\x33\x41\x1B\x2D\x31\x1B\x57\x30\x1B\x43\x42" "B", "AB\n"},
    // clang-format on
    {"GraphicsDataSkippedByItsLength", "A\x1B\x4B\x03" + std::string(1, '\0') + "xyzB", "AB\n"},
    {"TabStopListSkippedToItsEnd", "A\x1B\x44\x08\x10" + std::string(1, '\0') + "B", "AB\n"},
    {"TruncatedEscapeAtTheEnd", "AB\x1B", "AB\n"},
    {"TruncatedParameterAtTheEnd", "AB\x1B\x33", "AB\n"},
    {"TruncatedGraphicsAtTheEnd", "AB\x1B\x4B\x05" + std::string(1, '\0') + "xy", "AB\n"},
    // clang-format off
    {"OtherControlBytesDropped", "A\x01\x07\x10\x1F" "B", "AB\n"},
    {"CodePage437", "\xC9\xCD\xBB \x82\xE1\x9C\xB3\xFE", "\u2554\u2550\u2557 \u00E9\u00DF\u00A3\u2502\u25A0\n"},
    {"OneLineDoubleWidthEndsAtTheLineFeed", "\x0E" "AB\r\nCD", "AB\nCD\n"},
    // clang-format on
    {"PastTheRightMarginTheLineGoesOn", std::string(81, 'a'), std::string(80, 'a') + "\n" + "a\n"},
    {"CondensedFits137Columns", "\x0F" + std::string(137, 'a'), std::string(137, 'a') + "\n"},
};

INSTANTIATE_TEST_SUITE_P(Codes, PrinterText, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.Name); });

// A page takes as many lines as fit in its length at the spacing in use.
TEST(PrinterText, LineSpacingDecidesWherePagesBreak) {
    struct Spacing {
        std::string Code;
        int LinesPerPage;
    };
    const Spacing spacings[] = {
        // clang-format off
        {"", 66},                          // 1/6 inch at power-on
        {"\x1B\x30", 88},                 // 1/8 inch
        {"\x1B\x31", 112},                // 7/72 inch: one more would reach past the end
        {"\x1B\x33\x36", 44},             // 54/216 inch
        {"\x1B\x41\x0C", 66},             // 12/72 inch
        {"\x1B\x30\x1B\x32", 66},         // 1/8, then back to 1/6
        // clang-format on
    };
    for (const Spacing& s : spacings) {
        std::string expected;
        for (int i = 0; i < s.LinesPerPage; ++i) expected += "x\n";
        EXPECT_EQ(Text(s.Code + Lines("x", s.LinesPerPage) + "y"), expected + "\f\ny\n") << s.LinesPerPage;
    }
}

// A line is never cut at a page's end: one the head would strike across it
// goes whole onto the next page, and the lines after it follow below it.
TEST(PrinterText, ALineAcrossThePageEndGoesWholeOntoTheNextPage) {
    struct Break {
        const char* Name;
        std::string Bytes;
        int32_t SheetLength;
        std::string Expected;
    };
    std::string x84;
    for (int i = 0; i < 84; ++i) x84 += "x\n";
    std::string x20;
    for (int i = 0; i < 20; ++i) x20 += "x\n";
    const Break breaks[] = {
        // A second catalogue of a run starts 90/216 inch down its page.
        {"RowsOffTheLineSpacing", "\x1B\x33\x5A\n\x1B\x30" + Lines("x", 84) + "y\r\nz", 0, "\n" + x84 + "\f\ny\nz\n"},
        // Two inches of sheet at 7/72 inch: twenty lines, the next one would cross its end.
        {"AtTheSheetsEnd", "\x1B\x31" + Lines("x", 20) + "y\r\nz", 2 * 216, x20 + "\f\ny\nz\n"},
        // A page shorter than a line still takes one, at its top.
        {"PageShorterThanALine",
         "\x1B\x33\x0A\x1B\x43\x01"
         "1\n2",
         0, "1\n\f\n2\n"},
    };
    for (const Break& b : breaks) EXPECT_EQ(Text(b.Bytes, b.SheetLength), b.Expected) << b.Name;
}

// Striking the same places again and again changes nothing on paper, and
// must not grow a page without end either.
TEST(PrinterText, StrikingOneSpotForeverKeepsThePageBounded) {
    struct Counter : PageSink {
        long Cells = 0;
        long MostOnAPage = 0;
        long OnThisPage = 0;
        int Pages = 0;
        void BeginPage(const PageSize&) override { OnThisPage = 0; }
        void Line(const PrintedLine& line) override {
            Cells += static_cast<long>(line.Cells.size());
            OnThisPage += static_cast<long>(line.Cells.size());
            MostOnAPage = std::max(MostOnAPage, OnThisPage);
        }
        void EndPage() override { ++Pages; }
    } counter;
    PrinterModel printer(counter);
    printer.Feed("\x1B\x33" + std::string(1, '\0'));  // line spacing 0
    const std::string line = std::string(80, 'x') + "\r\n";
    for (int i = 0; i < 20000; ++i) printer.Feed(line);
    const std::string overstruck = "x" + std::string(1, '\b');
    for (int i = 0; i < 20000; ++i) printer.Feed(overstruck);
    printer.Finish();
    EXPECT_EQ(counter.Pages, 1);
    EXPECT_GE(counter.Cells, 100000);
    EXPECT_LE(counter.MostOnAPage, 200000);
}

// Noise of every byte value gives text, never a crash.
TEST(PrinterText, BinaryNoiseIsSafe) {
    std::string noise;
    uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    const std::string text = Text(noise);
    EXPECT_FALSE(text.empty());
}

}  // namespace

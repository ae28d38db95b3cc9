#include "catalogue_frame.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace velmoria;

namespace {

// Every line is 89 columns: a number too wide for its field is written in
// a larger unit, the unit's letter last in the field.
TEST(CatalogueFrame, NumbersOfTodayKeepTheFrame) {
    const std::string title = "A TITLE OF EXACTLY FIFTY-TWO CHARACTERS, NO MORE....";
    const struct {
        long long freeK;
        const char* line;
    } titles[] = {
        {999999, "|  A TITLE OF EXACTLY FIFTY-TWO CHARACTERS, NO MORE....999999K Free   VOL  ABCDEFGHIJK  |"},
        {1000000, "|  A TITLE OF EXACTLY FIFTY-TWO CHARACTERS, NO MORE....   976M Free   VOL  ABCDEFGHIJK  |"},
        {1953125000, "|  A TITLE OF EXACTLY FIFTY-TWO CHARACTERS, NO MORE....  1862G Free   VOL  ABCDEFGHIJK  |"},
    };
    for (const auto& c : titles) {
        EXPECT_EQ(TitleLine(title, c.freeK, "ABCDEFGHIJK"), c.line) << c.freeK;
    }

    std::string row(FileRowStart);
    AppendFileCell(row, "A.TXT", 9999999);
    AppendFileCell(row, "B.TXT", 10000000);
    AppendFileCell(row, "C.ISO", 3221225472);
    AppendFileCell(row, "D.IMG", 5000000000000);
    row += FileRowEnd;
    EXPECT_EQ(row, "|   A.TXT       9999999  B.TXT         9765K  C.ISO         3072M  D.IMG         4656G  |");
}

TEST(CatalogueFrame, DateShowsDayBeforeMonth) {
    const std::string line = DateLine(DosDate{1988, 3, 7, 1});
    EXPECT_EQ(line.size(), 89u);
    EXPECT_EQ(line.substr(76, 10), " 7/ 3/1988");
    EXPECT_EQ(DateLine(DosDate{2024, 12, 31, 2}).substr(76, 13), "31/12/2024  |");
}

TEST(CatalogueFrame, HeadingShowsAtMost67CharactersOfThePath) {
    std::string deep = "C:";
    while (deep.size() < 90) deep += "\\ABCDEFGH";
    const std::string heading = HeadingLine(deep);
    EXPECT_EQ(heading.size(), 89u);
    EXPECT_EQ(heading.substr(0, 3 + 67), "|  " + deep.substr(3, 67));
    EXPECT_EQ(heading.substr(70), std::string(18, ' ') + "|");
    EXPECT_EQ(DisplayPath("C:\\GAMES\\CHESS"), "GAMES\\CHESS");
}

}  // namespace

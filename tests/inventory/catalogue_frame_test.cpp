#include "catalogue_frame.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lines whose fields fit are 89 columns; a wider field pushes the rest right.
TEST(CatalogueFrame, WideFieldsPushTheLineRight) {
    const std::string title52(52, 'T');
    const std::string fitting = TitleLine(title52, 999999, "ABCDEFGHIJK");
    EXPECT_EQ(fitting, "|  " + title52 + "999999K Free   VOL  ABCDEFGHIJK  |");
    EXPECT_EQ(fitting.size(), 89u);
    EXPECT_EQ(TitleLine("X", 1000000, "").size(), 90u);
    EXPECT_EQ(TitleLine("X", 1000000, "").substr(55, 8), "1000000K");

    std::string row(FileRowStart);
    AppendFileCell(row, "ABCDEFGH.TXT", 10000000);
    AppendFileCell(row, "A", 0);
    EXPECT_EQ(row, "|   ABCDEFGH.TXT10000000  A           " "      0  ");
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

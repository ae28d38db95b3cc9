#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "dos_short_names.hpp"

namespace {

struct NameCase {
    const char* Name;  // the case's name in the test list
    std::vector<std::string> Host;
    std::vector<std::string> Dos;  // index for index
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.Name; }

std::vector<std::string> Mapped(const std::vector<std::string_view>& host) {
    std::vector<std::string> names;
    for (const DosName& name : MapDosNames(host)) names.emplace_back(name.View());
    return names;
}

class MapDosNamesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(MapDosNamesTest, GivesEachHostNameItsDosName) {
    const NameCase& c = GetParam();
    std::vector<std::string_view> host(c.Host.begin(), c.Host.end());
    EXPECT_EQ(Mapped(host), c.Dos);
    // The same set in another order gives every name the same DOS name.
    std::vector<std::string_view> reversed(host.rbegin(), host.rend());
    std::vector<std::string> expected(c.Dos.rbegin(), c.Dos.rend());
    EXPECT_EQ(Mapped(reversed), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, MapDosNamesTest,
    ::testing::Values(
        // Valid 8.3 names show in upper case.
        NameCase{"ValidShortNames", {"MENU.SYS", "readme", "chess.exe", "@TELL.TXT", "A~1", "x.y"},
                 {"MENU.SYS", "README", "CHESS.EXE", "@TELL.TXT", "A~1", "X.Y"}},
        // Long names, surplus dots, blanks and dot files.
        NameCase{"LongNamesDotsAndBlanks", {"Documents", "a.tar.gz", ".bashrc", "my file.txt", "file.", "archive.html"},
                 {"DOCUME~1", "ATAR~1.GZ", "BASHRC~1", "MYFILE~1.TXT", "FILE~1", "ARCHIV~1.HTM"}},
        // Invalid characters and non-ASCII bytes (one "_" per UTF-8 character, per stray byte).
        NameCase{"InvalidCharacters", {"a+b=c.t[x]", "caf\xc3\xa9.txt", "bad\xff\xfe.txt", "\xe2\x82\xac"},
                 {"A_B_C~1.T_X", "CAF_~1.TXT", "BAD__~1.TXT", "_~1"}},
        // Colliding names are numbered in host-name order.
        NameCase{"CollisionsInHostOrder", {"MyLongName2.txt", "MyLongName1.txt"}, {"MYLONG~2.TXT", "MYLONG~1.TXT"}},
        // An upper-case name keeps its name against a lower-case twin;
        // twins with no upper-case owner both get numbers.
        NameCase{"UpperCaseTwinKeepsItsName", {"readme", "README"}, {"README~1", "README"}},
        NameCase{"MixedCaseTwinsBothNumbered", {"readme", "Readme"}, {"README~2", "README~1"}},
        // A generated name never takes a name that a host file holds.
        NameCase{"HostNameNotTaken", {"Documents", "DOCUME~1"}, {"DOCUME~2", "DOCUME~1"}}),
    [](const ::testing::TestParamInfo<NameCase>& c) { return std::string(c.param.Name); });

TEST(MapDosNamesTest, NumbersPastNineShortenTheBasisAndStayUnique) {
    std::vector<std::string> host;
    for (int i = 0; i < 1200; ++i) host.push_back("report-" + std::to_string(1000 + i) + ".text");
    std::vector<std::string_view> views(host.begin(), host.end());
    const std::vector<std::string> dos = Mapped(views);
    EXPECT_EQ(dos[0], "REPORT~1.TEX");
    EXPECT_EQ(dos[9], "REPOR~10.TEX");
    EXPECT_EQ(dos[99], "REPO~100.TEX");
    EXPECT_EQ(dos[999], "REP~1000.TEX");
    std::vector<std::string> sorted = dos;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (const std::string& name : dos) EXPECT_LE(name.size(), 12u) << name;
}

TEST(IsShortNameTest, AcceptsOnlyEightDotThree) {
    for (const char* name : {"A", "ABCDEFGH", "ABCDEFGH.IJK", "a.b", "$X{}~!.@#"}) EXPECT_TRUE(IsShortName(name)) << name;
    for (const char* name : {"", "ABCDEFGHI", "A.BCDE", "A.", ".A", "A.B.C", "A B", "A+B", "caf\xc3\xa9"}) {
        EXPECT_FALSE(IsShortName(name)) << name;
    }
}

}  // namespace

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "linux/dos/dos_short_names.hpp"
#include "linux/dos/linux_dos.hpp"
#include "linux_dos_test_tree.hpp"
#include "machine/cp437.hpp"
#include "machine/dos_error_codes.hpp"

using namespace velmoria;

namespace {

struct NameCase {
    const char* Label;
    std::vector<std::string> Host;
    std::vector<std::string> Dos;  // index for index, in code page 437
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.Label; }

std::vector<std::string> Mapped(const std::vector<std::string_view>& host) {
    std::vector<std::string> names;
    for (const DosName& name : MapDosNames(host)) names.emplace_back(name.View());
    return names;
}

std::vector<std::string> Mapped(const std::vector<std::string>& host) {
    return Mapped(std::vector<std::string_view>(host.begin(), host.end()));
}

class MapDosNamesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(MapDosNamesTest, GivesEachHostNameItsDosName) {
    const NameCase& c = GetParam();
    EXPECT_EQ(Mapped(c.Host), c.Dos);
    // The same set in another order gives every name the same DOS name.
    std::vector<std::string> reversed(c.Host.rbegin(), c.Host.rend());
    std::vector<std::string> expected(c.Dos.rbegin(), c.Dos.rend());
    EXPECT_EQ(Mapped(reversed), expected);
}

// The hashed form is pinned: two characters of the basis, four of the
// 32-bit FNV-1a hash of the host name's bytes (A-Z then 0-9, lowest digit
// base 36 first), "~1", three of the last extension. A change here changes
// the names that MENU.SYS and INFO.DIR hold.
INSTANTIATE_TEST_SUITE_P(
    Names, MapDosNamesTest,
    ::testing::Values(
        NameCase{"ValidNamesInUpperCase",
                 {"MENU.SYS", "readme", "chess.exe", "@TELL.TXT", "A~1", "x.y", "COM5", "LPT4.TXT"},
                 {"MENU.SYS", "README", "CHESS.EXE", "@TELL.TXT", "A~1", "X.Y", "COM5", "LPT4.TXT"}},
        NameCase{"GoldenHashedForms",
                 {"Documents", "a.tar.gz", ".bashrc", "my file.txt", "file.", "archive.html", "report-monthly.exe"},
                 {"DO7VHE~1", "ATIMX8~1.GZ", "BA64W2~1", "MYRKZW~1.TXT", "FIL9OX~1", "ARM8IO~1.HTM", "REVK7C~1.EXE"}},
        // Refused characters, stray bytes and characters that code page 437
        // lacks become "_" (one per character) and force the hashed form.
        NameCase{
            "RefusedCharacters",
            {"a+b=c.t[x]", "bad\xff\xfe.txt", "\xe2\x82\xac", "\xe2\x82\xacuro.txt", "cafe\xcc\x81.txt",
             "\xe2\x98\xba.txt", "\xc0\xaf.txt"},
            {"A_1N8R~1.T_X", "BA97QR~1.TXT", "_H37E~1", "_UH9QN~1.TXT", "CABUC1~1.TXT", "_3RWK~1.TXT", "__8VHM~1.TXT"}},
        // UTF-8 letters in code page 437, upper-cased by DOS's table: to
        // the capital where the code page has one, else the plain letter.
        NameCase{"CodePageLetters",
                 // clang-format off
                 {"caf\xc3\xa9.txt", "\xc3\x84rger.bat", "\xc3\xb1" "and\xc3\xba.txt", "cr\xc3\xa8me.txt",
                  "na\xc3\xafve", "\xc3\xbc" "ber", "\xc3\xa6" "ble", "\xc3\xbf", "stra\xc3\x9f" "e.txt",
                  "\xce\xb1.txt", "\xc3\xa2\xc3\xae\xc3\xb4\xc3\xbb"},
                 {"CAF\x90.TXT", "\x8ERGER.BAT", "\xA5" "ANDU.TXT", "CREME.TXT", "NAIVE", "\x9A" "BER", "\x92" "BLE",
                  "Y", "STRA\xE1" "E.TXT", "\xE0.TXT", "AIOU"}},
        NameCase{"LongCodePageNamesHashTheirCapitals",
                 {"\xc3\xa9t\xc3\xa9 \xc3\xa0 la plage.txt"}, {"\x90TIKKZ~1.TXT"}},
        // clang-format on
        // A form that two names could claim goes to neither. Case twins
        // are all hashed (the hash is over the exact bytes), letters of the
        // code page included.
        NameCase{"CaseTwins", {"readme", "README"}, {"REDBYQ~1", "REL9TW~1"}},
        NameCase{"CaseTwinsNoneUpper", {"readme", "Readme"}, {"REDBYQ~1", "REHM3R~1"}},
        NameCase{"CodePageCaseTwins",
                 {"caf\xc3\xa9.txt", "CAF\xc3\x89.TXT", "cr\xc3\xa8me.txt", "CREME.TXT"},
                 {"CADP55~1.TXT", "CA9T4K~1.TXT", "CRHZDY~1.TXT", "CR916U~1.TXT"}},
        NameCase{"DeviceNames",
                 {"con.txt", "NUL", "lpt1", "COM4.TXT", "Aux.c", "prn"},
                 {"COVO0V~1.TXT", "NUUTA5~1", "LPSG5C~1", "CO60FR~1.TXT", "AUW5P1~1.C", "PRL2T5~1"}},
        // Hashed forms that meet (report-16810 was brute-forced to meet
        // report-5591) are numbered from ~2 in host-name order.
        NameCase{"HashesThatMeet", {"report-5591.txt", "report-16810.txt"}, {"REAC4N~3.TXT", "REAC4N~2.TXT"}},
        NameCase{"ThreeHashesThatMeet",
                 {"report-5591.txt", "report-16810.txt", "report-11360621.txt"},
                 {"REAC4N~4.TXT", "REAC4N~3.TXT", "REAC4N~2.TXT"}},
        // A name that keeps its plain form still has a hashed form that it
        // would take beside a twin: another name's hashed form meeting it
        // is numbered.
        NameCase{"HashMeetsAKeptNamesHashedForm", {"report.txt", "report-3720151.txt"}, {"REPORT.TXT", "RE7P7F~2.TXT"}},
        // A host name spelt as another name's hashed form, with any number,
        // loses its plain form, and the other name passes it by.
        NameCase{"SpeltAsAHashedForm", {"Documents", "DO7VHE~1"}, {"DO7VHE~2", "DOPFSE~1"}},
        NameCase{"SpeltAsANumberedForm", {"Documents", "DO7VHE~2"}, {"DO7VHE~1", "DOO4DE~1"}},
        NameCase{"SpeltAsTwins", {"Documents", "do7vhe~1", "DO7VHE~1"}, {"DO7VHE~2", "DODMBQ~1", "DOPFSE~1"}},
        // Spellings that no number gives keep their names.
        NameCase{"NotSpeltAsANumber",
                 {"Documents", "DO7VHE~0", "DO7VH~01", "DO7VHE~X"},
                 {"DO7VHE~1", "DO7VHE~0", "DO7VH~01", "DO7VHE~X"}}),
    [](const ::testing::TestParamInfo<NameCase>& param) { return std::string(param.param.Label); });

TEST(MapDosNamesTest, NumbersPastNineShortenTheStem) {
    std::vector<std::string> host{"Documents"};
    for (int i = 1; i <= 9; ++i) host.push_back("DO7VHE~" + std::to_string(i));
    EXPECT_EQ(Mapped(host).front(), "DO7VH~10");
    host.push_back("DO7VH~10");
    EXPECT_EQ(Mapped(host).front(), "DO7VH~11");
}

// Siblings come and go before, between and after a name in host-name
// order; no other name changes.
TEST(MapDosNamesTest, SiblingsNeverChangeAnotherName) {
    const std::vector<std::string> start{"report-monthly.exe", "report-yearly.exe", "My Documents", "readme"};
    const std::vector<std::string> before = Mapped(start);
    const std::vector<std::vector<std::string>> changes{
        // clang-format off
        {"report-daily.exe"}, {"report-quarterly.exe"}, {"report-zzz.exe"},
        {"Report-Annual.exe", "report-weekly.exe", "report-zeta.exe"}, {"My Documents 2", "a", "zz"},
        // clang-format on
    };
    for (const std::vector<std::string>& added : changes) {
        std::vector<std::string> host = start;
        host.insert(host.end(), added.begin(), added.end());
        const std::vector<std::string> after = Mapped(host);
        for (std::size_t i = 0; i < start.size(); ++i)
            EXPECT_EQ(after[i], before[i]) << start[i] << " with " << added[0];
        // And removing one of the start leaves the others as they were.
        for (std::size_t gone = 0; gone < start.size(); ++gone) {
            std::vector<std::string> fewer = host;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(gone));
            const std::vector<std::string> left = Mapped(fewer);
            for (std::size_t i = 0, k = 0; i < start.size(); ++i) {
                if (i == gone) continue;
                EXPECT_EQ(left[k++], before[i]) << start[i] << " without " << start[gone];
            }
        }
    }
}

// Claimants come and go in every combination: a form that one set gives
// a name is, in any other set that still holds the name, that name's or
// nobody's, so a short name stored for one file never reaches another.
// (Names whose hashed forms meet are numbered in host-name order, so a
// number can move within such a group when one that sorts first joins it:
// a third such name, a kept name's twin, a name spelt as a lower number.
// No such change is among these.)
TEST(MapDosNamesTest, AFormReachesTheNameItWasGivenOrNone) {
    const std::vector<std::string> pool{
        "myprog.bat",      "MYPROG.BAT",       "Myprog.bat",          // twins
        "Documents",       "DO7VHE~1",         "DO7VHE~2",            // spelt as its hashed forms
        "report-5591.txt", "report-16810.txt",                        // hashed forms that meet
        "report.txt",      "REPORT.TXT",       "report-3720151.txt",  // a kept name's hashed form met
    };
    // Per subset of the pool, by form (numbered as first met): the pool
    // index of the name that holds it, or -1.
    std::map<std::string, std::size_t> formIds;
    std::vector<std::vector<std::pair<std::size_t, int>>> given;  // per subset: form, holder
    for (unsigned set = 0; set < 1u << pool.size(); ++set) {
        std::vector<std::string> host;
        std::vector<int> member;
        for (std::size_t i = 0; i < pool.size(); ++i) {
            if (set & (1u << i)) host.push_back(pool[i]), member.push_back(static_cast<int>(i));
        }
        const std::vector<std::string> dos = Mapped(host);
        auto& forms = given.emplace_back();
        for (std::size_t i = 0; i < host.size(); ++i) {
            forms.emplace_back(formIds.emplace(dos[i], formIds.size()).first->second, member[i]);
        }
    }
    std::vector<std::vector<int>> holders(given.size(), std::vector<int>(formIds.size(), -1));
    for (std::size_t set = 0; set < given.size(); ++set) {
        for (const auto& [form, holder] : given[set]) holders[set][form] = holder;
    }
    std::vector<std::string> formNames(formIds.size());
    for (const auto& [name, id] : formIds) formNames[id] = name;
    for (std::size_t before = 0; before < given.size(); ++before) {
        for (std::size_t after = 0; after < given.size(); ++after) {
            for (const auto& [form, holder] : given[before]) {
                if (!(after & (1u << holder))) continue;  // gone: its form may be anyone's
                const int now = holders[after][form];
                if (now >= 0 && now != holder) {
                    ADD_FAILURE() << formNames[form] << " of " << pool[holder] << " reaches " << pool[now] << " (sets "
                                  << before << ", " << after << ")";
                    return;
                }
            }
        }
    }
}

TEST(MapDosNamesTest, ManyNamesSharingAPrefixStayUnique) {
    std::vector<std::string> host;
    for (int i = 0; i < 20000; ++i) host.push_back("Quarterly Report " + std::to_string(100000 + i) + ".text");
    const std::vector<std::string> dos = Mapped(host);
    std::vector<std::string> sorted = dos;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (const std::string& name : dos) EXPECT_TRUE(name.size() <= 12 && IsShortName(name)) << name;
}

// How often 1,000 siblings sharing a prefix need a number past 1. A
// random four-character hash gives 999 * 1000 / 2 / 36^4 = 0.30 pairs a
// directory, both names of a pair numbered: 0.60 names. So do random
// words; numbered names meet less often.
TEST(MapDosNamesTest, MeasuresHowOftenHashesMeet) {
    constexpr int Directories = 200;
    std::mt19937 random(1);  // the same words on every run
    long numbered[2] = {};
    for (int d = 0; d < Directories; ++d) {
        std::vector<std::string> words, counted;
        for (int i = 0; i < 1000; ++i) {
            std::string word = "Quarterly Report " + std::to_string(d) + "-";
            for (int k = 0; k < 8; ++k) word += static_cast<char>('a' + random() % 26);
            words.push_back(word + ".txt");
            counted.push_back("Project " + std::to_string(d) + " notes " + std::to_string(i) + ".txt");
        }
        for (const std::string& name : Mapped(words)) numbered[0] += name.find("~1.") == std::string::npos;
        for (const std::string& name : Mapped(counted)) numbered[1] += name.find("~1.") == std::string::npos;
    }
    const double words = static_cast<double>(numbered[0]) / Directories;
    const double counted = static_cast<double>(numbered[1]) / Directories;
    RecordProperty("numbered_per_1000_words", std::to_string(words));
    RecordProperty("numbered_per_1000_counted", std::to_string(counted));
    std::printf("names numbered past 1 per 1,000 siblings: %.2f (random words), %.2f (counted)\n", words, counted);
    EXPECT_LT(words, 1.2);
    EXPECT_LT(counted, 1.2);
}

TEST(IsShortNameTest, AcceptsOnlyEightDotThree) {
    for (const char* name : {"A", "ABCDEFGH", "ABCDEFGH.IJK", "a.b", "$X{}~!.@#", "CAF\x90", "\xE0\xFE.\x80"}) {
        EXPECT_TRUE(IsShortName(name)) << name;
    }
    for (const char* name : {"", "ABCDEFGHI", "A.BCDE", "A.", ".A", "A.B.C", "A B", "A+B", "A\xFF"}) {
        EXPECT_FALSE(IsShortName(name)) << name;
    }
}

TEST(UpperDosTest, FollowsTheCodePageTable) {
    // Every byte from 80h to A5h and its capital; every other byte keeps
    // itself but for a-z.
    const std::map<unsigned char, unsigned char> capitals{
        // clang-format off
        {0x80, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'},  {0x84, 0x8E}, {0x85, 'A'},  {0x86, 0x8F},
        {0x87, 0x80}, {0x88, 'E'},  {0x89, 'E'},  {0x8A, 'E'},  {0x8B, 'I'},  {0x8C, 'I'},  {0x8D, 'I'},
        {0x91, 0x92}, {0x93, 'O'},  {0x94, 0x99}, {0x95, 'O'},  {0x96, 'U'},  {0x97, 'U'},  {0x98, 'Y'},
        {0xA0, 'A'},  {0xA1, 'I'},  {0xA2, 'O'},  {0xA3, 'U'},  {0xA4, 0xA5},
        // clang-format on
    };
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const auto it = capitals.find(byte);
        const unsigned char expected = it != capitals.end()   ? it->second
                                       : b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 32)
                                                              : byte;
        EXPECT_EQ(Cp437UpperCase(byte), expected) << std::hex << b;
    }
}

// Every form of a name reaches its own file: the DOS name in any case,
// the host name as written and in another ASCII case; and a DOS name in
// code page 437 creates its file in UTF-8.
TEST(DosNameResolutionTest, EveryFormReachesItsOwnFile) {
    TestTree tree;
    const std::vector<std::pair<std::string, std::string>> files{
        // clang-format off
        {"report-monthly.exe", "REVK7C~1.EXE"}, {"report-yearly.exe", "RE03IK~1.EXE"},
        {"caf\xc3\xa9.txt", "CAF\x90.TXT"},      {"Readme", "README"},
        {"report-5591.txt", "REAC4N~3.TXT"},    {"report-16810.txt", "REAC4N~2.TXT"},
        // clang-format on
        {"con.txt", "COVO0V~1.TXT"},
    };
    for (const auto& [host, dos] : files) tree.File(host, host);
    LinuxDos dos(tree.Config());
    auto reaches = [&](const std::string& path) {
        std::string hostPath;
        return dos.HostPathOf("C:\\" + path, hostPath) == 0 ? hostPath : "(" + path + " not found)";
    };
    for (const auto& [host, name] : files) {
        const std::string expected = tree.Path(host);
        std::string lowerDos = name;
        for (char& c : lowerDos) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        EXPECT_EQ(reaches(name), expected) << name;
        EXPECT_EQ(reaches(lowerDos), expected) << lowerDos;
        EXPECT_EQ(reaches(host), expected) << host;
    }
    EXPECT_EQ(reaches("caf\x82.txt"), tree.Path("caf\xc3\xa9.txt"));  // e-acute in code page 437
    EXPECT_EQ(reaches("Report-Yearly.EXE"), tree.Path("report-yearly.exe"));
    for (const char* pattern : {"C:\\CAF*.*", "C:\\caf\x82.*", "C:\\?AF\x90.T?T"}) {
        EXPECT_EQ(SearchNames(dos, pattern, 0), (std::vector<std::string>{"CAF\x90.TXT"})) << pattern;
    }

    std::string created;
    ASSERT_EQ(dos.HostPathForCreate("C:\\\x8Erger.txt", created), 0);
    EXPECT_EQ(created, tree.Path("\xc3\x84RGER.TXT"));

    // A name stored for the yearly report (as MENU.SYS stores it) still
    // runs the yearly report after a daily one sorts in before it.
    tree.File("report-daily.exe");
    EXPECT_EQ(reaches("RE03IK~1.EXE"), tree.Path("report-yearly.exe"));
    EXPECT_EQ(reaches("REVK7C~1.EXE"), tree.Path("report-monthly.exe"));
}

// A form that two files could claim reaches neither, typed in any case or
// as a host name, and names no file to create; each file is reached by its
// own hashed form.
TEST(DosNameResolutionTest, AContestedFormReachesNeitherFile) {
    struct Case {
        const char* Typed;
        const char* Reaches;  // host name, or "" for none
    };
    const std::vector<Case> listed{
        // clang-format off
        {"README", ""},     {"readme", ""},     {"Readme", ""},
        {"REDBYQ~1", "readme"},         {"REL9TW~1", "README"},
        {"MYPROG.BAT", ""}, {"myprog.bat", ""},
        {"MY4EFA~1.BAT", "myprog.bat"}, {"MY85O9~1.BAT", "MYPROG.BAT"},
        {"DO7VHE~1", ""},   {"do7vhe~1", ""},
        {"DO7VHE~2", "Documents"},      {"documents", "Documents"},     {"DOPFSE~1", "DO7VHE~1"},
        {"My Notes.txt", ""},           {"my notes.txt", ""},
        // clang-format on
    };
    // A directory that may be entered but not read has no listing: the
    // name as written and in upper and lower case are tried, and twins
    // among those reach neither.
    const std::vector<Case> unlisted{
        // clang-format off
        {"README", ""}, {"readme", ""}, {"Readme", ""}, {"MYPROG.BAT", ""}, {"myprog.bat", ""},
        {"My Notes.txt", ""}, {"Documents", "Documents"},
        // clang-format on
    };
    for (const bool readable : {true, false}) {
        TestTree tree;
        for (const char* host : {"readme", "README", "myprog.bat", "MYPROG.BAT", "Documents", "DO7VHE~1",
                                 "My Notes.txt", "my notes.txt"}) {
            tree.File(std::string("dir/") + host, host);
        }
        if (!readable) chmod(tree.Path("dir").c_str(), 0311);
        LinuxDos dos(tree.Config());
        for (const Case& c : readable ? listed : unlisted) {
            std::string host;
            const int result = dos.HostPathOf(std::string("C:\\DIR\\") + c.Typed, host);
            if (*c.Reaches) {
                EXPECT_EQ(result, 0) << c.Typed;
                EXPECT_EQ(host, tree.Path(std::string("dir/") + c.Reaches)) << c.Typed;
            } else {
                EXPECT_EQ(result, DosFileNotFound) << c.Typed << " reaches " << host;
            }
        }
        std::string created;
        EXPECT_EQ(dos.HostPathForCreate("C:\\DIR\\readme", created), DosAccessDenied) << created;
        if (readable) {
            ASSERT_EQ(dos.HostPathForCreate("C:\\DIR\\REDBYQ~1", created), 0);
            EXPECT_EQ(created, tree.Path("dir/readme"));
        }
        chmod(tree.Path("dir").c_str(), 0755);
    }
}

}  // namespace

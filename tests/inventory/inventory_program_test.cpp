// Whole runs of inventory on the headless console, with drives on small
// host trees and the printer going to a file.
#include "inventory_program.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue_keeper.hpp"
#include "catalogue_options.hpp"
#include "catalogue_program.hpp"
#include "golden_file.hpp"
#include "machine/program_exit.hpp"
#include "program_harness.hpp"
#include "test_dos.hpp"

using namespace velmoria;

namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path Path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "inventory-test-XXXXXX").string();
        Path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(Path); }
};

void MakeFile(const fs::path& path, std::uintmax_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream{path};
    fs::resize_file(path, size);  // sparse: a large file costs nothing
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct RunSetup {
    std::string Drives;                // DOS_DRIVES, paths relative to the temporary folder
    std::map<int, int64_t> FreeBytes;  // by drive number (1 = A); other drives have none
    std::string Printer = "printer.prn";
    std::vector<std::string> Arguments;
    int FailedCreates = 0;
    rlim_t Descriptors = 0;  // the soft and hard limit of open files; 0 leaves them
    bool Keep = false;       // catalogues kept in the folder "keep"
    // Steers more, in the child, before the program starts.
    std::function<void(HeadlessBackend&, DosSteering&)> Steer;
};

ProgramRun RunInventory(const TempDir& temp, const RunSetup& setup, const KeyScript& keys) {
    LinuxDosConfig config;
    config.Drives = setup.Drives;
    config.StartDirectory = temp.Path.string();
    config.Printer = setup.Printer;
    config.Arguments = setup.Arguments;
    return RunProgram(keys, [&](Console& console, HeadlessBackend& backend) -> int {
        fs::current_path(temp.Path);
        if (setup.Descriptors) {
            const rlimit limit{setup.Descriptors, setup.Descriptors};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 99;
        }
        // The date and the free space fixed, so a catalogue can be compared
        // byte for byte.
        DosSteering steering;
        steering.Date = DosDate{1988, 3, 7, 1};
        steering.FreeBytesOfDrive = setup.FreeBytes;
        steering.FailedPrinterCreates = setup.FailedCreates;
        if (setup.Steer) setup.Steer(backend, steering);
        TestDos dos(config, steering);
        std::unique_ptr<CatalogueKeeper> keeper;
        if (setup.Keep) {
            DriveTable drives = ParseDrives(setup.Drives, temp.Path.string());
            ResolveDriveRoots(drives);
            keeper = MakeCatalogueKeeper((temp.Path / "keep").string(), drives);
        }
        return RunInventoryProgram(console, dos, keeper.get());
    });
}

KeyScript Catalogue(char drive, const std::string& title) {
    KeyScript keys{Key(static_cast<uint8_t>(drive))};
    keys.Add(Text(title)).Add(Enter());
    return keys;
}

// The files and directories that each catalogue shows or leaves out.
void EmptyDrive(const fs::path& root) { fs::create_directories(root); }

void RootFiles(const fs::path& root) {
    MakeFile(root / "read.me", 55555);
    MakeFile(root / "a.b", 1);
    MakeFile(root / "ABCDEFGH.TXT", 333);
    MakeFile(root / "ab", 22);
    MakeFile(root / "read", 4444);
}

void Tree(const fs::path& root) {
    MakeFile(root / "command.com", 47845);
    MakeFile(root / ".profile", 10);                      // hidden: listed
    ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);  // a device: left out
    // clang-format off
    fs::create_symlink("nowhere", root / "gone");     // dangling: left out
    MakeFile(root / ".git" / "config", 100);          // hidden directory: not walked
    fs::create_directories(root / "docs");            // subdirectories, no files
    // clang-format on
    for (int i = 1; i <= 9; ++i) MakeFile(root / "docs" / "letters" / ("l" + std::to_string(i) + ".txt"), i * 100);
    MakeFile(root / "docs" / "manuals" / "big.dat", 10'000'000);
    MakeFile(root / "docs" / "manuals" / "small.txt", 5);
    fs::create_directory_symlink("..", root / "docs" / "again");  // a loop: not walked
    MakeFile(root / "games" / "chess.exe", 3000);
    MakeFile(root / "games" / ".scores", 12);
}

void FullBody(const fs::path& root) {
    for (int i = 1; i <= 120; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.dat", i);
        MakeFile(root / name, i);
    }
    for (const char* name : {"d1", "d2", "d3", "d4"}) fs::create_directories(root / name);
}

TEST(InventoryCatalogue, FixtureTreesPrintTheExpectedBytes) {
    struct Case {
        const char* expected;  // tests/inventory/expected/<name>.prn
        std::function<void(const fs::path&)> build;
        std::string drives;
        char drive;
        int64_t freeBytes;
        std::string title;
    };
    const Case cases[] = {
        {"empty_drive", EmptyDrive, "D=disk", 'd', 0, "Empty disk"},
        {"root_files", RootFiles, "E=disk:ARCHIVE2024", 'E', 999999LL * 1024 + 1023,
         "a title of exactly fifty-two characters, no more...."},
        {"tree", Tree, "C=disk", 'c', 1234567LL * 1024, "Sixty characters of title: only the first 52 are kept, the r"},
        {"full_body", FullBody, "Z=disk", 'z', -1, "full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        TempDir temp;
        c.build(temp.Path / "disk");
        const int driveNumber = (c.drive & ~0x20) - 'A' + 1;
        KeyScript keys = Catalogue(c.drive, c.title);
        keys.Add(Esc());
        RunSetup setup;
        setup.Drives = c.drives;
        setup.FreeBytes = {{driveNumber, c.freeBytes}};
        const ProgramRun run = RunInventory(temp, setup, keys);
        EXPECT_EQ(run.ExitCode, 0) << run.LastWords;
        ExpectGoldenFile(std::string(SUITE_SOURCE_DIR) + "/tests/inventory/expected/" + c.expected + ".prn",
                         ReadAll(temp.Path / "printer.prn"));
    }
}

TEST(InventoryDialogue, StartUpPromptsAndDriveKeys) {
    struct Case {
        std::vector<std::string> arguments;
        uint8_t attribute;
    };
    for (const Case& c : {Case{{"/b", "/G"}, 0x1C}, Case{{"x/Bx"}, 0x07}}) {
        TempDir temp;
        fs::create_directories(temp.Path / "disk");
        // Digits, Enter, Space, DEL and Up (whose scan code 48h is "H") are
        // dropped unseen; the lower-case letter is echoed as typed.
        KeyScript keys{Key('1'), Enter(), Key(' '), Key(PcAscii::Delete), Ext(PcScan::Up), Key('d')};
        keys.Add(Text("abc")).Add({Enter(), Snap(), Esc()});
        RunSetup setup;
        setup.Drives = "D=disk";
        setup.Arguments = c.arguments;
        const ProgramRun run = RunInventory(temp, setup, keys);
        EXPECT_EQ(run.ExitCode, 0);
        ASSERT_EQ(run.Snapshots.size(), 1u);
        const Screen& screen = run.Snapshots[0];
        const char* rows[] = {"Welcome to Cobbleroll", "", "", "Enter Drive:d", "Enter Title:abc", "Enter Drive:"};
        for (int row = 1; row <= 6; ++row) {
            std::string text = RowText(screen, row);
            text.erase(text.find_last_not_of(' ') + 1);
            EXPECT_EQ(text, rows[row - 1]) << "row " << row;
        }
        for (const Cell& cell : screen) ASSERT_EQ(cell.Attribute, c.attribute);
        EXPECT_EQ(run.Final, screen);  // ESC leaves the screen as it is
        const std::string printed = ReadAll(temp.Path / "printer.prn");
        EXPECT_NE(printed.find("|  ABC" + std::string(49, ' ') + "     0K Free"), std::string::npos) << printed;
    }
}

TEST(InventoryDialogue, EscAtOnceEndsWithNothingPrinted) {
    TempDir temp;
    const ProgramRun run = RunInventory(temp, {}, {Esc()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(ReadAll(temp.Path / "printer.prn"), "");
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::string TrimmedRow(const Screen& screen, int row) {
    std::string text = RowText(screen, row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The text of count rows from row on, as one line: a long message wraps.
std::string TrimmedRows(const Screen& screen, int row, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += RowText(screen, row + i);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Two catalogues of the same drive: each failed one is reported on its own
// line, naming a file target's path and why it failed; a printer that works
// again takes the next catalogue.
TEST(InventoryPrinter, FailureIsReportedAndTheNextCatalogueTriesAgain) {
    struct Case {
        const char* name;
        std::string printer;
        int failedCreates;    // at start, then before each catalogue
        std::string message;  // "@" stands for the temporary folder
        bool secondPrinted;
    };
    const std::string tail = ": the catalogue was not printed in full.";
    const Case cases[] = {
        {"device full", "/dev/full", 0, "Printer error 160 on LPT1 (/dev/full: no space left)" + tail, false},
        {"no such directory", "missing/printer.prn", 0,
         "Printer error 2 on LPT1 (@/missing/printer.prn: no such directory)" + tail, false},
        {"back on line", "printer.prn", 2, "Printer error 5 on LPT1" + tail, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        fs::create_directories(temp.Path / "disk");
        KeyScript keys = Catalogue('D', "one");
        keys.Add(Catalogue('D', "two").Steps()).Add({Snap(), Esc()});
        RunSetup setup;
        setup.Drives = "D=disk";
        setup.Printer = c.printer;
        setup.FailedCreates = c.failedCreates;
        const ProgramRun run = RunInventory(temp, setup, keys);
        EXPECT_EQ(run.ExitCode, 0);
        ASSERT_EQ(run.Snapshots.size(), 1u);
        std::string message = c.message;
        if (const auto at = message.find('@'); at != std::string::npos) message.replace(at, 1, temp.Path.string());
        const int rows = static_cast<int>((message.size() + ScreenColumns - 1) / ScreenColumns);
        const Screen& screen = run.Snapshots[0];
        EXPECT_EQ(TrimmedRows(screen, 6, rows), message);
        EXPECT_EQ(TrimmedRow(screen, 6 + rows), "Enter Drive:D");
        if (c.secondPrinted) {
            EXPECT_EQ(TrimmedRow(screen, 8 + rows), "Enter Drive:");
        } else {
            EXPECT_EQ(TrimmedRows(screen, 8 + rows, rows), message);
        }
        const std::string printed = ReadAll(temp.Path / "printer.prn");
        EXPECT_EQ(Count(printed, "|  TWO "), c.secondPrinted ? 1u : 0u);
        EXPECT_EQ(Count(printed, "|  ONE "), 0u);
    }
}

// A walk holds a directory open per level. With few descriptors to be had
// (as under `ulimit -n 64`), a chain deeper than that is catalogued all the
// same: down to where its paths get too long, and back up to the
// directories beside it, in two catalogues of one run.
TEST(InventoryCatalogue, AFewDescriptorsGiveTheSameCatalogue) {
    TempDir temp;
    // Taken apart from the bottom up: removing it whole would hold a
    // descriptor per level, more than an ordinary user may have open.
    struct Chain {
        std::vector<fs::path> Levels;
        ~Chain() {
            std::error_code ignored;
            for (auto level = Levels.rbegin(); level != Levels.rend(); ++level) fs::remove_all(*level, ignored);
        }
    } chain;
    fs::path at = temp.Path / "disk";
    for (int level = 1; level <= 1200; ++level) {
        at /= "d";
        chain.Levels.push_back(at);
        MakeFile(at / "f.txt", static_cast<std::uintmax_t>(level));
        if (level % 10 == 0) MakeFile(at / "s" / "side.txt", 1);
    }
    KeyScript keys = Catalogue('D', "first");
    keys.Add(Catalogue('D', "second").Steps()).Add(Esc());
    std::string printed[2];
    for (const rlim_t descriptors : {rlim_t{0}, rlim_t{64}}) {
        SCOPED_TRACE(descriptors);
        RunSetup setup;
        setup.Drives = "D=disk";
        setup.Descriptors = descriptors;
        fs::remove(temp.Path / "printer.prn");
        const ProgramRun run = RunInventory(temp, setup, keys);
        EXPECT_EQ(run.ExitCode, 0) << run.LastWords;
        printed[descriptors ? 1 : 0] = ReadAll(temp.Path / "printer.prn");
    }
    // A heading for each of the chain's first 127 levels (a search of a
    // deeper one would need a path longer than DOS has) and each of its 12
    // side directories, in each catalogue.
    EXPECT_EQ(Count(printed[0], "|  D"), 2u * (127 + 12));
    EXPECT_TRUE(printed[1] == printed[0])
        << Count(printed[1], "|  D") << " headings, not " << Count(printed[0], "|  D");
}

// A catalogue is of one disk: a directory on which another file system is
// mounted is headed, as is a link to it, and nothing below either is
// walked. A drive whose root is the mount point is that other disk, walked.
TEST(InventoryCatalogue, AnotherFileSystemBelowTheRootIsHeadedNotWalked) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    TempDir temp;
    MakeFile(temp.Path / "disk" / "mine.txt", 1);
    fs::create_directories(temp.Path / "disk" / "usb");
    if (mount("tmpfs", (temp.Path / "disk" / "usb").c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    struct Unmount {
        fs::path Path;
        ~Unmount() { umount2(Path.c_str(), MNT_DETACH); }
    } unmount{temp.Path / "disk" / "usb"};
    MakeFile(temp.Path / "disk" / "usb" / "other.txt", 22);
    MakeFile(temp.Path / "disk" / "usb" / "inner" / "deep.txt", 333);
    fs::create_directory_symlink("usb", temp.Path / "disk" / "stick");
    KeyScript keys = Catalogue('C', "");
    keys.Add(Catalogue('E', "").Steps()).Add(Esc());
    RunSetup setup;
    setup.Drives = "C=disk;E=disk/usb";
    const ProgramRun run = RunInventory(temp, setup, keys);
    EXPECT_EQ(run.ExitCode, 0) << run.LastWords;
    const std::string printed = ReadAll(temp.Path / "printer.prn");
    const std::size_t second = printed.find("\x0F\x1B\x30\r\n", 1);
    ASSERT_NE(second, std::string::npos) << printed;
    const std::string drive = printed.substr(0, second);
    const std::string usb = printed.substr(second);
    const std::string blanks(85, ' ');
    EXPECT_NE(drive.find("|   MINE.TXT          1  "), std::string::npos) << drive;
    EXPECT_NE(drive.find("\r\n|  STICK" + blanks.substr(5) + "|\r\n|  USB" + blanks.substr(3) + "|\r\n"),
              std::string::npos)
        << drive;
    EXPECT_EQ(drive.find("OTHER.TXT"), std::string::npos) << drive;
    EXPECT_EQ(drive.find("INNER"), std::string::npos) << drive;
    EXPECT_NE(usb.find("|   OTHER.TXT        22  "), std::string::npos) << usb;
    EXPECT_NE(usb.find("|  INNER" + blanks.substr(5) + "|\r\n|   DEEP.TXT        333  "), std::string::npos) << usb;
}

}  // namespace

namespace {

std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A kept catalogue without what differs from one run to the next: the time
// it was made and the free space then.
std::string WithoutTheMoment(std::string text) {
    for (const char* key : {"\"timestamp\":", "\"free\":", "\"date\":"}) {
        const std::size_t at = text.find(key);
        if (at == std::string::npos) continue;
        const std::size_t end = text.find(',', at);
        text.erase(at, end - at + 1);
    }
    return text;
}

}  // namespace

TEST(InventoryKeep, KeepsEachCatalogueAsAddMakesIt) {
    TempDir temp;
    Tree(temp.Path / "disk");
    MakeFile(temp.Path / "disk" / "docs" / "INFO.DIR", 0);
    std::ofstream(temp.Path / "disk" / "docs" / "INFO.DIR") << "DOCS\r\nLETTERS\r\nall the letters\r\n";
    fs::create_directories(temp.Path / "keep");
    RunSetup setup;
    setup.Drives = "C=disk:BACKUP";
    setup.FreeBytes = {{3, 5000}};
    setup.Keep = true;
    KeyScript keys = Catalogue('c', "Backup");
    keys.Add(Esc());
    const ProgramRun run = RunInventory(temp, setup, keys);
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    const std::vector<fs::path> kept = FilesIn(temp.Path / "keep");
    ASSERT_EQ(kept.size(), 1u);
    const std::string name = kept[0].filename().string();
    EXPECT_EQ(name.substr(0, 11), "1988-03-07T");
    EXPECT_EQ(name.substr(19), " BACKUP.json");
    const std::string text = ReadAll(kept[0]);
    EXPECT_NE(text.find("\"title\":\"BACKUP\",\"drive\":\"C\""), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("\"free\":5000,"), std::string::npos);
    EXPECT_NE(text.find("\"dosname\":\"LETTERS\",\"description\":\"all the letters\""), std::string::npos);

    CatalogueStreams streams;
    streams.Out = std::fopen("/dev/null", "w");
    streams.Drives = setup.Drives;
    streams.Start = temp.Path.string();
    const int added = RunCatalogue(ParseCatalogueOptions({"add", "disk", "--dir", (temp.Path / "added").string(),
                                                          "--title", "BACKUP", "--label", "BACKUP"}),
                                   streams);
    std::fclose(streams.Out);
    ASSERT_EQ(added, 0);
    const std::vector<fs::path> made = FilesIn(temp.Path / "added");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(WithoutTheMoment(ReadAll(made[0])), WithoutTheMoment(text));
}

// Ctrl-Break ends the program where it stands, without unwinding, while the
// keep's walk is still going.
TEST(InventoryKeep, ACatalogueStoppedByCtrlBreakLeavesNone) {
    TempDir temp;
    for (int d = 0; d < 50; ++d) {
        for (int f = 0; f < 40; ++f)
            MakeFile(temp.Path / "disk" / ("d" + std::to_string(d)) / ("f" + std::to_string(f)), 1);
    }
    fs::create_directories(temp.Path / "keep");
    const ProgramRun run = RunProgram({}, [&](Console&, HeadlessBackend&) -> int {
        DriveTable drives = ParseDrives("C=disk", temp.Path.string());
        ResolveDriveRoots(drives);
        std::unique_ptr<CatalogueKeeper> keeper = MakeCatalogueKeeper((temp.Path / "keep").string(), drives);
        std::string problem;
        std::unique_ptr<KeptCatalogue> kept = keeper->Start({"CUT", 'C', "", 0, {}}, problem);
        if (!kept) return 99;
        ExitProgram(255, "^C");
    });
    EXPECT_EQ(run.ExitCode, 255);
    EXPECT_EQ(FilesIn(temp.Path / "keep"), std::vector<fs::path>{});
}

TEST(InventoryKeep, AKeepThatCannotBeginIsToldAndThePrintingGoesOn) {
    TempDir temp;
    RootFiles(temp.Path / "disk");
    RunSetup setup;
    setup.Drives = "C=disk";
    setup.Keep = true;  // the folder "keep" is not there
    KeyScript keys = Catalogue('c', "x");
    keys.Add(Esc());
    const ProgramRun run = RunInventory(temp, setup, keys);
    EXPECT_EQ(run.ExitCode, 0);
    // The rows run on into each other: a long path wraps.
    std::string shown = ScreenText(run.Final);
    shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
    EXPECT_NE(shown.find("Catalogue not kept: " + (temp.Path / "keep").string() + ": No such file or directory"),
              std::string::npos)
        << ScreenText(run.Final);
    EXPECT_NE(ReadAll(temp.Path / "printer.prn").find("ABCDEFGH.TXT"), std::string::npos);
}

namespace {

// A clock that moves Step hundredths with each reading from 10:00 on; from
// reading BackAt on (when not 0) it shows an hour less, as a clock set back.
// Every screen presented is logged with the time gone by then (forward
// steps only) and its progress line (the row that begins with a count).
struct ProgressScript {
    int Step = 10;
    int BackAt = 0;
    int BreakAt = 0;  // when not 0, Ctrl-Break at that reading
    bool Quiet = false;
    std::string Log{};  // the file the screens are logged to
};

void SteerProgress(const ProgressScript& script, HeadlessBackend& backend, DosSteering& steering) {
    backend.Quiet = script.Quiet;
    auto readings = std::make_shared<int>(0);
    auto elapsed = std::make_shared<long long>(0);
    steering.Clock = [script, readings, elapsed, &backend] {
        const int reading = (*readings)++;
        if (reading > 0) *elapsed += script.Step;
        if (script.BreakAt != 0 && reading == script.BreakAt) backend.Feed(KeyScript{Break()});
        long long now = 10 * 360000LL + *elapsed;
        if (script.BackAt != 0 && reading >= script.BackAt) now -= 360000;
        return DosDateTime{{1988, 3, 7, 1},
                           {static_cast<int>(now / 360000), static_cast<int>(now / 6000 % 60),
                            static_cast<int>(now / 100 % 60), static_cast<int>(now % 100)}};
    };
    if (script.Log.empty()) return;
    backend.OnPresent = [log = script.Log, elapsed](const Screen& screen) {
        std::string line;
        for (int row = 1; row <= ScreenRows; ++row) {
            const std::string text = TrimmedRow(screen, row);
            if (!text.empty() && text[0] >= '0' && text[0] <= '9') line = text;
        }
        std::ofstream(log, std::ios::app) << *elapsed << '|' << line << '\n';
    };
}

struct Shown {
    long long At;  // hundredths of a second into the catalogue
    std::string Text;
};

// The progress lines logged, timed from the screen presented last before
// the first of them (the title prompt's).
std::vector<Shown> ProgressShown(const fs::path& log) {
    std::vector<Shown> shown;
    long long start = 0;
    std::istringstream lines(ReadAll(log));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t bar = line.find('|');
        const long long at = std::stoll(line.substr(0, bar));
        if (bar + 1 < line.size()) {
            shown.push_back({at - start, line.substr(bar + 1)});
        } else if (shown.empty()) {
            start = at;
        }
    }
    return shown;
}

void ManyDirectories(const fs::path& root, int count) {
    for (int i = 0; i < count; ++i) MakeFile(root / ("d" + std::to_string(100 + i)) / "f.txt", 1);
}

// A chain of directories LEVEL01\LEVEL02\... below the root.
void Chain(const fs::path& root, int levels) {
    fs::path at = root;
    for (int level = 1; level <= levels; ++level) {
        char name[16];
        std::snprintf(name, sizeof name, "level%02d", level);
        at /= name;
    }
    fs::create_directories(at);
}

}  // namespace

// A catalogue that runs for a second shows on the line below the title
// prompt how far it has got, four times a second at most (every five seconds
// in the quiet mode); after it the screen is cell for cell the one of the
// same catalogue ended within a second (a clock that never moves), also
// after a printer error or a break.
TEST(InventoryProgress, TheLineComesAfterASecondKeepsItsPaceAndGoesAtTheEnd) {
    struct Case {
        const char* name;
        int directories;
        ProgressScript script;
        long long interval;  // hundredths between two updates, at least
        std::string printer = "printer.prn";
        int before = 0;  // catalogues of an empty drive first, which move the prompts down
    };
    const Case cases[] = {
        {"four a second", 40, {.Step = 10}, 25},
        {"quiet mode", 130, {.Step = 10, .Quiet = true}, 500},
        {"a clock set back", 40, {.Step = 10, .BackAt = 5}, 25},
        {"a printer error", 40, {.Step = 10}, 25, "/dev/full"},
        {"a break", 40, {.Step = 10, .BreakAt = 25}, 25},
        // Its "^C" and line end scroll the line up.
        {"a break on the last row", 40, {.Step = 10, .BreakAt = 50}, 25, "printer.prn", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        ManyDirectories(temp.Path / "disk", c.directories);
        fs::create_directories(temp.Path / "empty");
        KeyScript keys;
        for (int i = 0; i < c.before; ++i) keys.Add(Catalogue('E', "").Steps());
        keys.Add(Catalogue('D', "x").Steps());
        if (c.script.BreakAt == 0) keys.Add({Snap(), Esc()});
        ProgramRun runs[2];
        for (const int step : {c.script.Step, 0}) {
            ProgressScript script = c.script;
            script.Step = step;
            script.Log = (temp.Path / ("screens" + std::to_string(step))).string();
            RunSetup setup;
            setup.Drives = "D=disk;E=empty";
            setup.Printer = c.printer;
            setup.Steer = [&](HeadlessBackend& backend, DosSteering& steering) {
                SteerProgress(script, backend, steering);
            };
            runs[step == 0 ? 1 : 0] = RunInventory(temp, setup, keys);
        }
        EXPECT_EQ(ProgressShown(temp.Path / "screens0").size(), 0u) << "shown within a second";
        const std::vector<Shown> shown = ProgressShown(temp.Path / ("screens" + std::to_string(c.script.Step)));
        ASSERT_GE(shown.size(), 2u);
        // The first reading after a second shows it (one later where the
        // clock went back: that step counts as none).
        EXPECT_GE(shown[0].At, 100);
        EXPECT_LE(shown[0].At, 100 + 2 * c.script.Step);
        for (std::size_t i = 1; i < shown.size(); ++i) {
            EXPECT_GE(shown[i].At - shown[i - 1].At, c.interval) << shown[i].Text;
            EXPECT_LE(shown[i].At - shown[i - 1].At, c.interval + 2 * c.script.Step) << "held: " << shown[i].Text;
        }
        EXPECT_EQ(runs[0].ExitCode, runs[1].ExitCode);
        EXPECT_EQ(runs[0].ExitCode, c.script.BreakAt != 0 ? 255 : 0) << runs[0].LastWords;
        EXPECT_EQ(ScreenText(runs[0].Final, true), ScreenText(runs[1].Final, true));
        EXPECT_EQ(runs[0].Snapshots, runs[1].Snapshots);
        EXPECT_EQ(runs[0].Final, runs[1].Final);
    }
}

// What the line says: the counts so far and the directory being walked,
// whose beginning gives way when the line would be longer than 79 columns.
TEST(InventoryProgress, TheLineCountsAndFitsIn79Columns) {
    TempDir temp;
    MakeFile(temp.Path / "disk" / "one.txt", 1);
    MakeFile(temp.Path / "disk" / "two.txt", 2);
    Chain(temp.Path / "disk", 12);
    ProgressScript script{.Step = 20, .Log = (temp.Path / "screens").string()};
    RunSetup setup;
    setup.Drives = "C=disk";
    setup.Steer = [&](HeadlessBackend& backend, DosSteering& steering) { SteerProgress(script, backend, steering); };
    KeyScript keys = Catalogue('c', "x");
    keys.Add(Esc());
    const ProgramRun run = RunInventory(temp, setup, keys);
    EXPECT_EQ(run.ExitCode, 0) << run.LastWords;
    const std::vector<Shown> shown = ProgressShown(temp.Path / "screens");
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0].Text, "5 directories, 2 files, 8 lines printed: C:\\LEVEL01\\LEVEL02\\LEVEL03\\LEVEL04");
    EXPECT_EQ(shown[1].Text, "7 directories, 2 files, 10 lines printed: ...\\LEVEL03\\LEVEL04\\LEVEL05\\LEVEL06");
    EXPECT_EQ(shown[2].Text, "9 directories, 2 files, 12 lines printed: ...\\LEVEL05\\LEVEL06\\LEVEL07\\LEVEL08");
    for (const Shown& line : shown) EXPECT_LE(line.Text.size(), 79u) << line.Text;
}

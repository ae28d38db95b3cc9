// catalogue's commands on a fixture of two catalogues (one kept, one a
// foreign export), and its files checked with other readers: the
// disk-usage browser's own export, Python's csv module and an HTML parser.
#include "catalogue_program.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue_reader.hpp"
#include "temp_tree.hpp"

using namespace velmoria;

namespace {

const char* const Kept =
    "[1,2,{\"progname\":\"inventory\",\"progver\":\"1.0.0\",\"timestamp\":1798750000,\"title\":\"TAXES\","
    "\"drive\":\"D\",\"root\":\"/media/usb\",\"label\":\"BACKUP1\",\"free\":1000,\"date\":\"2026-12-31T21:05:07\","
    "\"files\":3,\"dirs\":2,\"bytes\":60},\n"
    "[{\"name\":\"/media/usb\",\"asize\":4096,\"dsize\":4096},\n"
    "{\"name\":\"Tax Return 2019.pdf\",\"asize\":10,\"dsize\":4096,\"mtime\":1577836800,\"dosname\":\"TAXRET~1.PDF\","
    "\"description\":\"the 2019 return\"},\n"
    "{\"name\":\"notes.txt\",\"asize\":20,\"mtime\":1577836800,\"dosname\":\"NOTES.TXT\"},\n"
    "[{\"name\":\"Photos\",\"asize\":4096,\"dosname\":\"PHOTOS\"},\n"
    "{\"name\":\"caf\xe9.jpg\",\"asize\":30,\"mtime\":1577836800,\"dosname\":\"CAF~1.JPG\","
    "\"description\":\"Invoice, \\\"caf\xc3\xa9\\\"\"}]]]\n";

const char* const Foreign =
    "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":1798800000},\n"
    "[{\"name\":\"/home/ann\",\"asize\":4096},\n"
    "{\"name\":\"TAX.PDF\",\"asize\":7},\n"
    "[{\"name\":\"src\"},{\"name\":\"main.cpp\",\"asize\":300}]]]\n";

// Each hit as find prints it, one per line.
const std::string TaxPdf =
    "2026-12-31 21:05\tBACKUP1\tD:\\TAXRET~1.PDF\t/media/usb/Tax Return 2019.pdf\t10\t"
    "2020-01-01 00:00\tthe 2019 return\n";
const std::string Photos = "2026-12-31 21:05\tBACKUP1\tD:\\PHOTOS\t/media/usb/Photos\t<DIR>\t-\t\n";
const std::string Cafe =
    "2026-12-31 21:05\tBACKUP1\tD:\\PHOTOS\\CAF~1.JPG\t/media/usb/Photos/caf\\xe9.jpg\t30\t"
    "2020-01-01 00:00\tInvoice, \"caf\xc3\xa9\"\n";
const std::string ForeignPdf = "2027-01-01 10:40\t\t-\t/home/ann/TAX.PDF\t7\t-\t\n";
const std::string MainCpp = "2027-01-01 10:40\t\t-\t/home/ann/src/main.cpp\t300\t-\t\n";

struct Output {
    int Code = -1;
    std::string Out, Err;
};

Output RunCatalogueWith(const std::vector<std::string>& arguments, const std::string& keep) {
    setenv("TZ", "UTC", 1);
    tzset();
    char* outText = nullptr;
    char* errText = nullptr;
    std::size_t outSize = 0, errSize = 0;
    CatalogueStreams streams;
    streams.Out = open_memstream(&outText, &outSize);
    streams.Err = open_memstream(&errText, &errSize);
    streams.Keep = keep;
    Output result;
    result.Code = RunCatalogue(ParseCatalogueOptions(arguments), streams);
    std::fclose(streams.Out);
    std::fclose(streams.Err);
    result.Out.assign(outText, outSize);
    result.Err.assign(errText, errSize);
    std::free(outText);
    std::free(errText);
    return result;
}

struct TwoCatalogues : ::testing::Test {
    TempTree tree;
    std::string Keep() const { return tree.Path("keep"); }
    void SetUp() override {
        tree.File("keep/2026-12-31T21-05-07 BACKUP1.json", Kept);
        tree.File("keep/ncdu-home.json", Foreign);
        tree.File("keep/.2027-01-01T00-00-00.json.a1b2c3", "[1,2,");  // being written: passed over
        tree.File("keep/notes.txt", "not a catalogue");
    }
};

TEST_F(TwoCatalogues, FindPatternsAndTheirHits) {
    struct Case {
        std::vector<std::string> Arguments;
        std::string Hits;
        int Code;
    };
    const std::vector<Case> cases = {
        {{"*.pdf"}, TaxPdf + ForeignPdf, 0},
        {{"TAX*"}, TaxPdf + ForeignPdf, 0},  // any case, host or DOS name
        {{"taxret~1.*"}, TaxPdf, 0},         // the DOS name alone
        {{"photos"}, Photos, 0},             // a directory is a hit too
        {{"caf?.jpg"}, Cafe, 0},             // a byte that is not UTF-8 is one character
        {{"*.[ch]pp", "notes.txt"},
         "2026-12-31 21:05\tBACKUP1\tD:\\NOTES.TXT\t/media/usb/notes.txt\t20\t"
         "2020-01-01 00:00\t\n" +
             MainCpp,
         0},
        {{"[!t]*.pdf"}, "", 1},
        {{"pdf"}, "", 1},  // a pattern is the whole name
        {{"--regex", "^main\\.|RETURN"}, TaxPdf + MainCpp, 0},
        {{"--description", "INVOICE"}, Cafe, 0},
        {{"--description", "2019", "*.pdf"}, TaxPdf, 0},
        {{"--description", "2019", "*.jpg"}, "", 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"find"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        const Output run = RunCatalogueWith(arguments, Keep());
        EXPECT_EQ(run.Out, c.Hits) << c.Arguments[0];
        EXPECT_EQ(run.Code, c.Code) << c.Arguments[0];
        EXPECT_EQ(run.Err, "") << c.Arguments[0];
    }
}

TEST_F(TwoCatalogues, ABrokenCatalogueIsSkippedAndTheOthersSearched) {
    std::string cut = Kept;
    cut.resize(cut.find("notes.txt"));
    tree.File("keep/2027-01-02T08-00-00 CUT.json", cut);
    tree.File("keep/package.json", "{\"name\":\"x\"}");
    const Output run = RunCatalogueWith({"find", "*.pdf"}, Keep());
    EXPECT_EQ(run.Out, TaxPdf + TaxPdf + ForeignPdf);
    EXPECT_EQ(run.Err, "catalogue: " + Keep() + "/2027-01-02T08-00-00 CUT.json: byte " + std::to_string(cut.size()) +
                           ": the file ends inside a string; skipped\n"
                           "catalogue: " +
                           Keep() + "/package.json: byte 0: expected \"[\"; skipped\n");
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(RunCatalogueWith({"find", "*.none"}, Keep()).Code, 2) << "nothing found, and a catalogue was skipped";
}

TEST_F(TwoCatalogues, ListShowsOneLinePerCatalogueCountingForeignOnes) {
    const Output run = RunCatalogueWith({"list"}, Keep());
    EXPECT_EQ(run.Out,
              "2026-12-31 21:05\tBACKUP1\tTAXES\t/media/usb\t3\t2\t60\n"
              "2027-01-01 10:40\t\t\t/home/ann\t2\t2\t307\n");
    EXPECT_EQ(run.Code, 0);
}

TEST(CatalogueCommandLine, MistakesAreNamed) {
    struct Case {
        std::vector<std::string> Arguments;
        std::string Problem;
    };
    const std::vector<Case> cases = {
        {{}, "no command given"},
        {{"search", "x"}, "unknown command: search"},
        {{"find"}, "find needs a pattern or --description"},
        {{"export"}, "export needs one of --csv and --html"},
        {{"export", "--csv", "--html"}, "export needs one of --csv and --html"},
        {{"add"}, "add needs one directory"},
        {{"list", "--regex"}, "unknown option for list: --regex"},
        {{"find", "--dir"}, "--dir needs a directory"},
    };
    for (const Case& c : cases) {
        const CatalogueOptions options = ParseCatalogueOptions(c.Arguments);
        EXPECT_EQ(options.What, CatalogueOptions::Action::Usage);
        EXPECT_EQ(options.Problem, c.Problem);
    }
    EXPECT_EQ(RunCatalogueWith({"find", "x"}, "").Err,
              "catalogue: no directory of catalogues: set INVENTORY_KEEP or give --dir\n");
    EXPECT_EQ(RunCatalogueWith({"find", "--regex", "a("}, "/tmp").Code, 2);
}

TEST(CatalogueShownName, BytesThatAreNotTextAreEscaped) {
    EXPECT_EQ(ShownName("caf\xc3\xa9"), "caf\xc3\xa9");
    EXPECT_EQ(ShownName("caf\xe9"), "caf\\xe9");
    EXPECT_EQ(ShownName("a\tb\x7f"), "a\\x09b\\x7f");
    EXPECT_EQ(ShownName("back\\slash"), "back\\\\slash");
    EXPECT_EQ(ShownName("\xc2\x85"), "\\xc2\\x85");  // a C1 control code
}

// Runs a script on a file with Debian's Python, whose packages the tests
// install; 77 from it skips the test.
int Python(const std::string& script, const std::string& file) {
    const std::string command = "/usr/bin/python3 -c '" + script + "' '" + file + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TwoCatalogues, CsvReadsBackWithPythonsCsvModule) {
    const Output run = RunCatalogueWith({"export", "--csv", "2026-12-31T21-05-07 BACKUP1.json"}, Keep());
    ASSERT_EQ(run.Code, 0) << run.Err;
    tree.File("out.csv", run.Out);
    const std::string script =
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],newline=\"\",encoding=\"latin-1\")))\n"
        "want=[[\"catalogue\",\"label\",\"dos_path\",\"host_path\",\"type\",\"size\",\"disk_size\",\"modified\","
        "\"description\"],\n"
        "[\"2026-12-31 21:05\",\"BACKUP1\",\"D:\",\"/media/usb\",\"directory\",\"4096\",\"4096\",\"-\",\"\"],\n"
        "[\"2026-12-31 21:05\",\"BACKUP1\",\"D:\\\\TAXRET~1.PDF\",\"/media/usb/Tax Return "
        "2019.pdf\",\"file\",\"10\",\"4096\",\"2020-01-01 00:00:00\",\"the 2019 return\"],\n"
        "[\"2026-12-31 "
        "21:05\",\"BACKUP1\",\"D:\\\\NOTES.TXT\",\"/media/usb/notes.txt\",\"file\",\"20\",\"0\",\"2020-01-01 "
        "00:00:00\",\"\"],\n"
        "[\"2026-12-31 "
        "21:05\",\"BACKUP1\",\"D:\\\\PHOTOS\",\"/media/usb/Photos\",\"directory\",\"4096\",\"0\",\"-\",\"\"],\n"
        "[\"2026-12-31 "
        "21:05\",\"BACKUP1\",\"D:\\\\PHOTOS\\\\CAF~1.JPG\",\"/media/usb/Photos/"
        "caf\\xe9.jpg\",\"file\",\"30\",\"0\",\"2020-01-01 00:00:00\",\"Invoice, \\\"caf\\xc3\\xa9\\\"\"]]\n"
        "sys.exit(0 if rows==want else print(rows) or 1)\n";
    EXPECT_EQ(Python(script, tree.Path("out.csv")), 0);
}

TEST_F(TwoCatalogues, HtmlIsAValidPageWithoutScript) {
    const Output run = RunCatalogueWith({"export", "--html", "2026-12-31T21-05-07 BACKUP1.json"}, Keep());
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out.find("<script"), std::string::npos);
    tree.File("out.html", run.Out);
    // A strict parser stops at the first fault; the headings are the
    // directories and the cells the files.
    const std::string script =
        "import sys\n"
        "try:\n import html5lib\n"
        "except ImportError:\n sys.exit(77)\n"
        "doc=html5lib.HTMLParser(strict=True,namespaceHTMLElements=False).parse(open(sys.argv[1],\"rb\"))\n"
        "heads=[\"\".join(h.itertext()) for h in doc.iter(\"h2\")]\n"
        "cells=[\"\".join(td.itertext()) for td in doc.iter(\"td\")]\n"
        "ok=heads==[\"/media/usb D:\",\"/media/usb/Photos D:\\\\PHOTOS\"] and \"TAXRET~1.PDF\" in cells and "
        "\"caf\\\\xe9.jpg\" in cells and \"Invoice, \\\"caf\\u00e9\\\"\" in cells\n"
        "sys.exit(0 if ok else print(heads,cells) or 1)\n";
    const int code = Python(script, tree.Path("out.html"));
    if (code == 77) GTEST_SKIP() << "python3-html5lib is not installed";
    EXPECT_EQ(code, 0);
}

// Every entry of a catalogue as "path type size disk-size", sorted: the
// tree without the order of its entries.
struct Entries final : CatalogueVisitor {
    std::vector<std::string> Lines;
    std::vector<std::string> Path;
    void Meta(const CatalogueMeta&) override {}
    void Enter(const CatalogueEntry& d) override {
        Path.push_back(Path.empty() ? "." : d.Name);
        Add("dir", d);
    }
    void Leave() override { Path.pop_back(); }
    void File(const CatalogueEntry& f) override {
        Path.push_back(f.Name);
        Add(f.NotRegular ? "other" : "file", f);
        Path.pop_back();
    }
    void Add(const char* type, const CatalogueEntry& e) {
        std::string path;
        for (const std::string& part : Path) path += part + "/";
        Lines.push_back(path + " " + type + " " + std::to_string(e.Size) + " " + std::to_string(e.DiskSize));
    }
};

std::vector<std::string> EntriesOf(const std::string& file) {
    Entries entries;
    CatalogueFault fault;
    const int fd = open(file.c_str(), O_RDONLY);
    EXPECT_TRUE(ReadCatalogueFile(fd, entries, fault)) << file << ": " << fault.Reason << " at " << fault.Byte;
    close(fd);
    std::sort(entries.Lines.begin(), entries.Lines.end());
    return entries.Lines;
}

TEST(CatalogueAdd, MatchesTheBrowsersOwnExportEntryByEntry) {
    if (std::system("command -v ncdu >/dev/null") != 0) GTEST_SKIP() << "ncdu is not installed";
    TempTree tree;
    tree.File("disk/readme.txt", "hello\n");
    tree.File("disk/.hidden", "h");
    tree.File("disk/big.bin", std::string(70000, 'x'));
    tree.File("disk/Docs/INFO.DIR", "DISK\r\nREADME.TXT\r\nread me\r\n");
    tree.File("disk/Docs/deep/er/file.c", "int x;\n");
    tree.File("disk/caf\xe9 \"quoted\".txt", "latin-1 name");
    tree.Dir("disk/empty");
    tree.Link("disk/link", "readme.txt");
    tree.Fifo("disk/pipe");
    ASSERT_EQ(link(tree.Path("disk/big.bin").c_str(), tree.Path("disk/Docs/hard.bin").c_str()), 0);
    const Output add = RunCatalogueWith({"add", tree.Path("disk"), "--dir", tree.Path("keep"), "--label", "L"}, "");
    ASSERT_EQ(add.Code, 0) << add.Err;
    const std::string ours = add.Out.substr(0, add.Out.size() - 1);
    const std::string theirs = tree.Path("ncdu.json");
    ASSERT_EQ(std::system(("ncdu -x -o '" + theirs + "' '" + tree.Path("disk") + "' 2>/dev/null").c_str()), 0);
    const std::vector<std::string> expected = EntriesOf(theirs);
    EXPECT_EQ(expected.size(), 14u);
    EXPECT_EQ(EntriesOf(ours), expected);
}

}  // namespace

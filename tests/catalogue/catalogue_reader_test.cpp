// Catalogue files read back: what the writer wrote comes back entry by
// entry, and a broken file stops at the byte where it broke.
#include "catalogue_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue_writer.hpp"

using namespace velmoria;

namespace {

// Every event of a reading as one line.
struct Recorder final : CatalogueVisitor {
    std::vector<std::string> Events;
    void Meta(const CatalogueMeta& meta) override {
        Events.push_back("meta " + meta.Program + " " + meta.Title + " " + meta.Label + " " +
                         std::to_string(meta.Files));
    }
    void Enter(const CatalogueEntry& d) override { Events.push_back("enter " + d.Name + " " + d.DosName); }
    void Leave() override { Events.push_back("leave"); }
    void File(const CatalogueEntry& f) override {
        Events.push_back("file " + f.Name + " " + f.DosName + " " + std::to_string(f.Size) + " " +
                         std::to_string(f.DiskSize) + " " + std::to_string(f.Modified) +
                         (f.NotRegular ? " notreg" : "") + (f.Description.empty() ? "" : " [" + f.Description + "]"));
    }
};

const char* const Small =
    "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":1},\n"
    "[{\"name\":\"/srv\",\"asize\":4096,\"dsize\":4096,\"dev\":1},\n"
    "{\"name\":\"a\",\"asize\":5,\"dsize\":4096},\n"
    "[{\"name\":\"d\"},{\"name\":\"b\",\"notreg\":true}]]]\n";

TEST(CatalogueReader, ForeignExportIsReadAsATree) {
    Recorder r;
    CatalogueFault fault;
    ASSERT_TRUE(ReadCatalogueText(Small, r, fault)) << fault.Reason;
    EXPECT_EQ(r.Events, (std::vector<std::string>{"meta ncdu   -1", "enter /srv ", "file a  5 4096 0", "enter d ",
                                                  "file b  0 0 0 notreg", "leave", "leave"}));
}

TEST(CatalogueReader, BrokenFilesStopAtTheByteWhereTheyBreak) {
    struct Case {
        std::string Text;
        uint64_t Byte;
        std::string Reason;
    };
    const std::string head = "[1,2,{},";
    const std::vector<Case> cases = {
        {"", 0, "the file ends where \"[\" should follow"},
        {"{\"a\":1}", 0, "expected \"[\""},
        {"[2,0,{}]", 2, "not a catalogue of format 1"},
        {head, 8, "the file ends where the root directory should follow"},
        {head + "[{\"name\":\"x\"},{\"name\":\"y\"", 33, "the file ends where \",\" or \"}\" should follow"},
        {head + "[{\"name\":\"x\"},{\"name\":\"y", 32, "the file ends inside a string"},
        {head + "[{\"name\":\"x\"},{\"size\":1}]]", 22, "an entry without a name"},
        {head + "[{\"name\":\"x\"} {\"name\":\"y\"}]]", 22, "expected \",\" or \"]\""},
        {head + "[{\"name\":\"x\",\"asize\":12a}]]", 31, "expected \",\" or \"}\""},
        {head + "[{\"name\":\"x\\q\"}]]", 19, "an unknown escape in a string"},
        {head + "[{\"name\":\"a\tb\"}]]", 19, "a control code inside a string"},
        {head + "[{\"name\":\"x\"}]] junk", 24, "text after the end of the catalogue"},
        {"[1,2,{\"timestamp\":17", 20, "the file ends where \",\" or \"}\" should follow"},
        {head + "[{\"name\":\"x\\", 20, "the file ends inside a string"},
        {head + std::string(70000, '['), 9, "expected \"{\""},
        {head + "[{\"name\":\"x\",\"other\":" + std::string(600, '[') + "}]]", 541, "nested too deeply"},
    };
    for (const Case& c : cases) {
        Recorder r;
        CatalogueFault fault;
        EXPECT_FALSE(ReadCatalogueText(c.Text, r, fault)) << c.Text.substr(0, 60);
        EXPECT_EQ(fault.Byte, c.Byte) << c.Text.substr(0, 60);
        EXPECT_EQ(fault.Reason, c.Reason) << c.Text.substr(0, 60);
    }
}

TEST(CatalogueReader, UnknownFieldsAndLaterElementsArePassedOver) {
    const std::string text =
        "[1,3,{\"x\":[1,{\"y\":null}],\"title\":\"T\"},[{\"name\":\"r\",\"extra\":{\"a\":[true,false,-1.5e3]}},"
        "{\"name\":\"\\u00e9\\ud83d\\ude00\\/\"}],{\"more\":1}]";
    Recorder r;
    CatalogueFault fault;
    ASSERT_TRUE(ReadCatalogueText(text, r, fault)) << fault.Reason << " at " << fault.Byte;
    EXPECT_EQ(r.Events,
              (std::vector<std::string>{"meta  T  -1", "enter r ", "file \xc3\xa9\xf0\x9f\x98\x80/  0 0 0", "leave"}));
}

TEST(CatalogueWriter, WhatIsWrittenReadsBackWithNamesAsBytes) {
    char pattern[] = "/tmp/catalogue-writer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    CatalogueWriter writer;
    CatalogueHeader header;
    header.Program = "inventory";
    header.Title = "BACKUP \"ONE\"";
    header.Label = "DISK 1";
    header.Date = "2026-12-31T21:05:07";
    std::string error;
    ASSERT_TRUE(writer.Open(dir, header, error)) << error;
    CatalogueFacts root;
    root.Name = "/media/disk";
    writer.Enter(root);
    CatalogueFacts odd;
    odd.Name = "caf\xe9\x01\"\\.txt";  // Latin-1, not UTF-8, with a control code
    odd.DosName = "CAF~1.TXT";
    odd.Description = "the caf\xc3\xa9 bill";
    odd.Size = 12;
    odd.DiskSize = 4096;
    odd.Modified = 1700000000;
    writer.File(odd);
    CatalogueFacts sub;
    sub.Name = "sub";
    sub.DosName = "SUB";
    writer.Enter(sub);
    std::string path;
    ASSERT_TRUE(writer.Finish(path, error)) << error;
    EXPECT_EQ(path, dir + "/2026-12-31T21-05-07 DISK_1.json");

    Recorder r;
    CatalogueFault fault;
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(ReadCatalogueFile(fileno(file), r, fault)) << fault.Reason << " at " << fault.Byte;
    fclose(file);
    EXPECT_EQ(r.Events,
              (std::vector<std::string>{"meta inventory BACKUP \"ONE\" DISK 1 1", "enter /media/disk ",
                                        "file caf\xe9\x01\"\\.txt CAF~1.TXT 12 4096 1700000000 [the caf\xc3\xa9 bill]",
                                        "enter sub SUB", "leave", "leave"}));
    unlink(path.c_str());
    rmdir(dir.c_str());
}

TEST(CatalogueWriter, FileNamesSortByDateAndHoldSafeCharactersOnly) {
    EXPECT_EQ(CatalogueFileName("2026-12-31T21:05:07", "MY/DISK*1", 1), "2026-12-31T21-05-07 MY_DISK_1.json");
    EXPECT_EQ(CatalogueFileName("2026-12-31T21:05:07", "", 1), "2026-12-31T21-05-07.json");
    EXPECT_EQ(CatalogueFileName("2026-12-31T21:05:07", "..", 3), "2026-12-31T21-05-07 __-3.json");
}

TEST(CatalogueWriter, AnAbandonedCatalogueLeavesNothing) {
    char pattern[] = "/tmp/catalogue-writer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    {
        CatalogueWriter writer;
        CatalogueHeader header;
        header.Date = "2026-12-31T21:05:07";
        std::string error;
        ASSERT_TRUE(writer.Open(pattern, header, error));
        CatalogueFacts root;
        root.Name = "/";
        writer.Enter(root);
    }
    EXPECT_EQ(rmdir(pattern), 0) << "the directory should be empty again";
}

}  // namespace

// describe's exchange with descript.ion and the comment attributes, on a
// real directory through the Linux DOS; the attributes kept by a stand-in
// that can refuse them as a file system or a foreign file would.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "descript_ion_format.hpp"
#include "description_exchange.hpp"
#include "linux/dos/linux_dos.hpp"
#include "temp_tree.hpp"

using namespace velmoria;

namespace {

using Descriptions = std::map<std::string, std::string>;

class AttributeStandIn : public DescriptionHost {
public:
    AttributeStandIn(LinuxDos& dos, const TempTree& tree) : dos_(dos), tree_(tree) {}

    std::string HostName(std::string_view dosName) override {
        std::string path;
        if (dos_.HostPathOf("C:\\" + std::string(dosName), path) != 0) return {};
        return path.substr(path.rfind('/') + 1);
    }
    AttributeResult ReadComment(std::string_view dosName, std::string& utf8) override {
        const std::string name = HostName(dosName);
        if (Unsupported.count(name)) return AttributeResult::Unsupported;
        const auto found = Comments.find(name);
        if (found == Comments.end()) return AttributeResult::Absent;
        utf8 = found->second;
        return AttributeResult::Done;
    }
    AttributeResult WriteComment(std::string_view dosName, std::string_view utf8) override {
        const std::string name = HostName(dosName);
        if (Foreign.count(name)) return AttributeResult::NotPermitted;
        ++Changes;
        Comments[name] = utf8;
        return AttributeResult::Done;
    }
    AttributeResult RemoveComment(std::string_view dosName) override {
        ++Changes;
        return Comments.erase(HostName(dosName)) ? AttributeResult::Done : AttributeResult::Absent;
    }
    void CreateDescriptIon() override {
        ++Creates;
        tree_.File(DescriptIonName);
    }

    std::map<std::string, std::string> Comments;  // by host name
    std::set<std::string> Unsupported, Foreign;
    int Changes = 0, Creates = 0;

private:
    LinuxDos& dos_;
    const TempTree& tree_;
};

class DescriptionExchange : public testing::Test {
protected:
    // The arguments as given after "describe".
    int Run(const std::vector<std::string>& arguments) {
        ExchangeRequest request;
        std::string error;
        EXPECT_TRUE(ParseExchangeRequest(arguments, request, error)) << error;
        LinuxDosConfig config;
        config.Drives = "C=" + tree.Root();
        config.StartDirectory = tree.Root();
        config.Environment = {"HOME=" + tree.Path("home"), "XDG_STATE_HOME=" + tree.Path("state")};
        LinuxDos dos(config);
        AttributeStandIn host(dos, tree);
        host.Comments = comments;
        host.Unsupported = unsupported;
        host.Foreign = foreign;
        report.clear();
        const int code =
            RunDescriptionExchange(request, dos, host, [this](const std::string& line) { report.push_back(line); });
        comments = host.Comments;
        changes = host.Changes;
        creates = host.Creates;
        return code;
    }

    // The DOS name the directory gives a host name.
    std::string Dos(const std::string& hostName) {
        LinuxDosConfig config;
        config.Drives = "C=" + tree.Root();
        LinuxDos dos(config);
        SearchRecord record;
        for (int r = dos.FindFirst("C:\\*.*", 0, record); r == 0; r = dos.FindNext(record)) {
            std::string path;
            if (dos.HostPathOf("C:\\" + record.Name, path) == 0 && path == tree.Path(hostName)) return record.Name;
        }
        ADD_FAILURE() << "no DOS name for " << hostName;
        return {};
    }

    void WriteInfoDir(const Descriptions& descriptions) {
        std::string text = "Disk\r\n";
        for (const auto& [name, description] : descriptions) text += name + "\r\n" + description + "\r\n";
        tree.File("INFO.DIR", text);
    }

    // INFO.DIR's descriptions other than the placeholder of one never described.
    Descriptions ReadInfoDir() const {
        const std::string text = tree.Read("INFO.DIR");
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        Descriptions descriptions;
        for (std::size_t i = 1; i + 1 < lines.size(); i += 2) {
            if (lines[i + 1] != " -- ") descriptions[lines[i]] = lines[i + 1];
        }
        return descriptions;
    }

    std::string Report() const {
        std::string text;
        for (const std::string& line : report) text += line + "\n";
        return text;
    }

    TempTree tree;
    std::vector<std::string> report;
    std::map<std::string, std::string> comments;
    std::set<std::string> unsupported, foreign;
    int changes = 0, creates = 0;
};

TEST_F(DescriptionExchange, RoundTripsKeepEveryDescription) {
    for (const char* name : {"my file.txt", "caf\xC3\xA9.txt", "plain.txt", "Long Report Document.txt"})
        tree.File(name);
    const Descriptions original = {{"CAF\x90.TXT", "Caf\x82 cr\x8Ame, 100% \"quoted\""},
                                   {Dos("Long Report Document.txt"), "A long name's short form"},
                                   {Dos("my file.txt"), "With a blank in the name"},
                                   {"PLAIN.TXT", "Plain"}};
    WriteInfoDir(original);
    ASSERT_EQ(Run({"--export", "descript.ion"}), 0) << Report();
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(tree.Read(DescriptIonName),
              "caf\xC3\xA9.txt Caf\xC3\xA9 cr\xC3\xA8me, 100% \"quoted\"\r\n"
              "\"Long Report Document.txt\" A long name's short form\r\n"
              "\"my file.txt\" With a blank in the name\r\n"
              "plain.txt Plain\r\n")
        << Report();
    ASSERT_EQ(Run({"--export", "xattr"}), 0) << Report();
    EXPECT_EQ(comments["caf\xC3\xA9.txt"], "Caf\xC3\xA9 cr\xC3\xA8me, 100% \"quoted\"");

    for (const char* home : {"descript.ion", "xattr"}) {
        SCOPED_TRACE(home);
        WriteInfoDir({});
        ASSERT_EQ(Run({"--import", home}), 0) << Report();
        EXPECT_EQ(ReadInfoDir(), original) << Report();
        EXPECT_EQ(report.back(), "Changed 4 files.");
        // Names shown as the terminal shows text, not as code page bytes.
        EXPECT_EQ(report.front(), "CAF\xC3\x89.TXT (caf\xC3\xA9.txt): Caf\xC3\xA9 cr\xC3\xA8me, 100% \"quoted\"");
    }
    // Nothing left to change: neither home is written again.
    const std::string written = tree.Read(DescriptIonName);
    ASSERT_EQ(Run({"--export", "descript.ion"}), 0);
    ASSERT_EQ(Run({"--export", "xattr"}), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(tree.Read(DescriptIonName), written);
    EXPECT_EQ(report.back(), "Changed 0 files.");
}

struct HandWritten {
    const char* Title;
    std::string Bytes;
};

class HandWrittenDescriptIon : public DescriptionExchange, public testing::WithParamInterface<HandWritten> {};

// The same descriptions in each encoding its writers use, every form of
// line in each; the file named in another letter case than on the disk.
TEST_P(HandWrittenDescriptIon, ImportsAsMeantAndExportsBackIdentical) {
    for (const char* name : {"readme.txt", "it\"s.txt", "two words.txt", "notes.txt", "pic.jpg", "caf\xC3\xA9.txt"}) {
        tree.File(name);
    }
    tree.File("DESCRIPT.ION", GetParam().Bytes);
    ASSERT_EQ(Run({"--import", "descript.ion"}), 0) << Report();
    EXPECT_EQ(ReadInfoDir(), (Descriptions{{"CAF\x90.TXT", "\x82t\x82"},
                                           {Dos("it\"s.txt"), "Quote inside"},
                                           {"NOTES.TXT", "First Second"},
                                           {"PIC.JPG", "Holiday"},
                                           {"README.TXT", "Read me"},
                                           {Dos("two words.txt"), "Two words"}}))
        << Report();
    ASSERT_EQ(Run({"--export", "descript.ion"}), 0) << Report();
    EXPECT_EQ(creates, 0);
    EXPECT_FALSE(tree.Exists(DescriptIonName)) << "the file there is written, none beside it";
    EXPECT_EQ(tree.Read("DESCRIPT.ION"), GetParam().Bytes) << Report();
}

INSTANTIATE_TEST_SUITE_P(Encodings, HandWrittenDescriptIon,
                         testing::Values(HandWritten{"Utf8",
                                                     "README.TXT Read me\r\n"
                                                     "it\"s.txt Quote inside\r\n"
                                                     "\"two words.txt\" Two words\r\n"
                                                     "notes.txt First\\nSecond\x04\xC2\r\n"
                                                     "gone.txt Not in the directory\r\n"
                                                     "pic.jpg Holiday\x04\x01\x1A\xFE"
                                                     "data\r\n"
                                                     "\r\n"
                                                     "caf\xC3\xA9.txt \xC3\xA9t\xC3\xA9"},
                                         HandWritten{"Utf8WithMark",
                                                     "\xEF\xBB\xBF"
                                                     "README.TXT Read me\n"
                                                     "it\"s.txt Quote inside\n"
                                                     "\"two words.txt\" Two words\n"
                                                     "notes.txt First\\nSecond\x04\xC2\n"
                                                     "pic.jpg Holiday\x04tail\n"
                                                     "CAF\xC3\x89.TXT \xC3\xA9t\xC3\xA9\n"},
                                         HandWritten{"CodePage437",
                                                     "README.TXT Read me\r\n"
                                                     "it\"s.txt Quote inside\r\n"
                                                     "\"two words.txt\" Two words\r\n"
                                                     "notes.txt First\\nSecond\x04\xC2\r\n"
                                                     "pic.jpg Holiday\x04tail\r\n"
                                                     "caf\x82.txt \x82t\x82\r\n"}),
                         [](const testing::TestParamInfo<HandWritten>& p) { return p.param.Title; });

TEST_F(DescriptionExchange, ImportKeepsInfoDirUnlessReplaceAndReportsTheCut) {
    for (const char* name : {"a.txt", "b.txt"}) tree.File(name);
    const std::string longText(70, 'x');
    tree.File(DescriptIonName, "a.txt Theirs\r\nb.txt " + longText + "\r\n");
    WriteInfoDir({{"A.TXT", "Mine"}});

    ASSERT_EQ(Run({"--dry-run", "--import", "descript.ion"}), 0);
    EXPECT_EQ(ReadInfoDir(), (Descriptions{{"A.TXT", "Mine"}}));
    EXPECT_EQ(report.back(), "Would change 1 file, kept 1 description(s) of INFO.DIR.");

    ASSERT_EQ(Run({"--import", "descript.ion"}), 0);
    EXPECT_EQ(ReadInfoDir(), (Descriptions{{"A.TXT", "Mine"}, {"B.TXT", longText.substr(0, 60)}}));
    EXPECT_EQ(report.front(), "B.TXT (b.txt): " + longText.substr(0, 60) + "  [cut to 60 characters]");

    ASSERT_EQ(Run({"--import", "descript.ion", "--replace"}), 0);
    EXPECT_EQ(ReadInfoDir(), (Descriptions{{"A.TXT", "Theirs"}, {"B.TXT", longText.substr(0, 60)}}));
    EXPECT_EQ(report.back(), "Changed 1 file.");
}

TEST_F(DescriptionExchange, ExportToDescriptIonChangesOnlyWhatDiffers) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) tree.File(name);
    const std::string longText(70, 'y');
    tree.File(DescriptIonName,
              "a.txt Old\x04keep\r\nb.txt " + longText + "\r\nc.txt Goes\r\nd.txt Theirs\r\nlast line");
    // e.txt is new; c.txt's description was emptied; d.txt was never described.
    WriteInfoDir(
        {{"A.TXT", "New"}, {"B.TXT", longText.substr(0, 60)}, {"C.TXT", ""}, {"D.TXT", " -- "}, {"E.TXT", "Added"}});
    ASSERT_EQ(Run({"--export", "descript.ion"}), 0) << Report();
    EXPECT_EQ(tree.Read(DescriptIonName),
              "a.txt New\x04keep\r\nb.txt " + longText + "\r\nd.txt Theirs\r\nlast line\r\ne.txt Added\r\n");
    EXPECT_EQ(Report(), "A.TXT (a.txt): New\nC.TXT (c.txt): removed\nE.TXT (e.txt): Added\nChanged 3 files.\n");
}

TEST_F(DescriptionExchange, CodePage437DescriptIonSkipsANameItCannotHold) {
    tree.File("\xE2\x82\xAC.txt");  // the euro sign is not in the code page
    tree.File("ok.txt");
    tree.File(DescriptIonName, "caf\x82.txt \x82\r\n");
    const std::string euro = Dos("\xE2\x82\xAC.txt");
    WriteInfoDir({{euro, "Money"}, {"OK.TXT", "Fine"}});
    ASSERT_EQ(Run({"--export", "descript.ion"}), 0);
    EXPECT_EQ(tree.Read(DescriptIonName), "caf\x82.txt \x82\r\nok.txt Fine\r\n");
    EXPECT_NE(Report().find(euro + " (\xE2\x82\xAC.txt): skipped, descript.ion's code page cannot hold it\n"),
              std::string::npos)
        << Report();
}

TEST_F(DescriptionExchange, AttributesAreSetOnlyWhereTheyChangeAndRefusalsSkipOneFile) {
    for (const char* name : {"same.txt", "nofs.txt", "foreign.txt", "emptied.txt", "new.txt"}) tree.File(name);
    comments = {{"same.txt", "Same"}, {"emptied.txt", "Was here"}};
    unsupported = {"nofs.txt"};
    foreign = {"foreign.txt"};
    WriteInfoDir({{"SAME.TXT", "Same"},
                  {"NOFS.TXT", "x"},
                  {"FOREIGN.TXT", "y"},
                  {"EMPTIED.TXT", ""},
                  {"NEW.TXT", "Fresh \x82"}});
    ASSERT_EQ(Run({"--export", "xattr"}), 0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(comments, (std::map<std::string, std::string>{{"new.txt", "Fresh \xC3\xA9"}, {"same.txt", "Same"}}));
    EXPECT_EQ(Report(),
              "EMPTIED.TXT (emptied.txt): removed\n"
              "FOREIGN.TXT (foreign.txt): skipped, you may not change its attributes\n"
              "NEW.TXT (new.txt): Fresh \xC3\xA9\n"
              "NOFS.TXT (nofs.txt): skipped, its file system keeps no user attributes\n"
              "Changed 2 files, skipped 2.\n");
}

TEST(DescriptionExchangeArguments, OnlyWholeRequestsAreTaken) {
    struct Case {
        std::vector<std::string> Arguments;
        bool Valid;
    };
    const Case cases[] = {
        {{"--export", "descript.ion"}, true},
        {{"--import", "xattr", "--replace", "--dry-run", "/tmp"}, true},
        {{"--dry-run", "some dir", "--export", "xattr"}, true},
        {{"--export"}, false},
        {{"--export", "ini"}, false},
        {{"--export", "xattr", "--replace"}, false},
        {{"--export", "xattr", "--import", "xattr"}, false},
        {{"--import", "xattr", "a", "b"}, false},
        {{"--replace"}, false},
        {{"--import", "xattr", "--force"}, false},
    };
    for (const Case& c : cases) {
        ExchangeRequest request;
        std::string error;
        EXPECT_TRUE(IsExchangeCommandLine(c.Arguments));
        EXPECT_EQ(ParseExchangeRequest(c.Arguments, request, error), c.Valid) << c.Arguments[0] << " " << error;
        EXPECT_EQ(error.empty(), c.Valid);
    }
    EXPECT_FALSE(IsExchangeCommandLine({"/B", "--help"}));
}

}  // namespace

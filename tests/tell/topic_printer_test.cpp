// The whole program on the headless console in line mode: what it shows is
// the teletype transcript, line by line after the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/dos/linux_dos.hpp"
#include "program_harness.hpp"
#include "temp_tree.hpp"
#include "topic_printer.hpp"

using namespace velmoria;

namespace {

class TellProgramTest : public testing::Test {
protected:
    ProgramRun Tell(const std::vector<std::string>& words, const std::string& moreDrives = "") {
        LinuxDosConfig config;
        config.Drives = "C=" + tree_.Root() + moreDrives;
        config.StartDirectory = tree_.Root();
        config.Arguments = words;
        return RunProgram(
            {},
            [&](Console& console, HeadlessBackend&) {
                LinuxDos dos(config);
                return RunTellProgram(console, dos);
            },
            HarnessOptions{.Mode = ConsoleMode::Line});
    }

    // Runs tell and checks it ended normally, showing the title and lines.
    void ExpectShown(const std::vector<std::string>& words, const std::vector<std::string>& lines,
                     const std::string& label) {
        const ProgramRun run = Tell(words);
        std::string expected = "TELL Information\r\n\r\n\r\n";
        for (const std::string& line : lines) expected += line + "\r\n";
        EXPECT_EQ(run.Transcript, expected) << label << " " << testing::PrintToString(words);
        EXPECT_EQ(run.ExitCode, 0) << label;
        EXPECT_EQ(run.LastWords, "") << label;
    }

    TempTree tree_;
};

const std::string Sample =
    "/G/R options, never shown\r\n"
    "Opening section.\r\n"
    "  second line\r\n"
    "@INSTALL setup steps\r\n"
    "Run SETUP.\r\n"
    "\r\n"
    "@USAGE\r\n"
    "tell WORD shows a topic. /G\r\n"
    "@lower case topic\r\n"
    "hidden\r\n"
    "@END of the file\r\n"
    "The last line";

struct TellCase {
    const char* Name;
    std::string File;  // the default topic file
    std::vector<std::string> Words;
    std::vector<std::string> Shown;
};

TEST_F(TellProgramTest, ShowsTheChosenTopicOfTheDefaultFile) {
    const std::vector<std::string> install = {"INSTALL setup steps", "Run SETUP.", ""};
    const TellCase cases[] = {
        {"no word: opening section", Sample, {}, {"Opening section.", "  second line"}},
        {"one word", Sample, {"USAGE"}, {"USAGE", "tell WORD shows a topic. /G"}},
        {"lower-case word", Sample, {"install"}, install},
        {"short key, longer topic word", Sample, {"ins"}, install},
        {"lower-case topic line never found", Sample, {"lower"}, {}},
        {"not a topic line", Sample, {"setup"}, {}},
        {"unknown topic", Sample, {"nothing"}, {}},
        {"topic runs to the last line", Sample, {"end"}, {"END of the file", "The last line"}},
        {"three words: second is the topic", Sample, {"end", "usage", "x"}, {"USAGE", "tell WORD shows a topic. /G"}},
        {"topic line is the last line", "o\r\nintro\r\n@LAST", {"last"}, {"LAST"}},
        {"line 2 is a topic line", "o\r\n@FIRST\r\nx\r\n", {}, {}},
        {"Ctrl-Z ends the topic", "o\r\n@T\r\nshown\x1Ahidden\r\n@U\r\nu\r\n", {"t"}, {"T", "shown"}},
        {"nothing after a Ctrl-Z is found", "o\r\n@T\r\nshown\x1Ahidden\r\n@U\r\nu\r\n", {"u"}, {}},
        {"LF alone stays in the line", "o\r\nA\nB\r\n@T\nC\r\nD\r\n", {}, {"A\nB"}},
        {"LF alone in a topic line", "o\r\nA\nB\r\n@T\nC\r\nD\r\n", {"t"}, {"T\nC", "D"}},
        {"300-character line", "o\r\n" + std::string(300, 'x') + "\r\nnext\r\n", {}, {std::string(255, 'x'), "next"}},
        {"empty file", "", {}, {}},
        {"empty file, a topic", "", {"t"}, {}},
        {"only the options line", "/G/R\r\n", {}, {}},
        {"only the options line, no line end", "/G/R", {"g"}, {}},
        // Written by hand on Linux: LF line ends and UTF-8, the typed word in
        // UTF-8 too.
        {"LF file, no word", "o\nintro\n@ALPHA one\na\n", {}, {"intro"}},
        {"LF file, a word", "o\nintro\n@ALPHA one\r\na\n@B\n", {"alpha"}, {"ALPHA one", "a"}},
        // clang-format off
        {"UTF-8 word and topic", "o\n@CAF\xC3\x89 au lait\nd\xC3\xA9j\xC3\xA0 vu\n@D\n", {"caf\xC3\xA9"},
         // clang-format on
         {"CAF\x90 au lait", "d\x82j\x85 vu"}},
        // A glyph typed in UTF-8 shows as itself (the transcript has glyph
        // text in UTF-8); only the file's own bytes are control codes.
        {"glyphs typed in UTF-8 are not control codes",
         "o\nbefore \xE2\x86\x92 after \xE2\x80\xA2 bullet \xE2\x98\xBA face \xE2\x99\xAA note\n",
         {},
         {"before \xE2\x86\x92 after \xE2\x80\xA2 bullet \xE2\x98\xBA face \xE2\x99\xAA note"}},
        {"a UTF-8 line's own control bytes act", "o\n\xC3\xA9\x07\xE2\x80\xA2\n", {}, {"\x82\x07\xE2\x80\xA2"}},
        // clang-format off
        {"found topic line with glyphs", "o\n@\xE2\x80\xA2" "DOT \xE2\x99\xAA\nx\n", {"\xE2\x80\xA2" "dot"},
         {"\xE2\x80\xA2" "DOT \xE2\x99\xAA", "x"}},
        // clang-format on
        {"UTF-8 word, code page 437 topic", "o\r\n@CAF\x90\r\nx\r\n", {"caf\xC3\xA9"}, {"CAF\x90", "x"}},
        // The found line is shown even when its word begins with "@" itself.
        {"topic word with an at sign", "o\r\n@@AT\r\nbody\r\n@B\r\n", {"@at"}, {"@AT", "body"}},
    };
    for (const TellCase& c : cases) {
        tree_.File("@TELL.TXT", c.File);
        ExpectShown(c.Words, c.Shown, c.Name);
    }
}

TEST_F(TellProgramTest, TwoWordsNameTheFileAsTyped) {
    tree_.File("@TELL.TXT", "o\r\n@B\r\nfrom the default file\r\n");
    tree_.File("docs/other.txt", "o\r\nintro\r\n@BETA\r\nfrom the other file\r\n");
    ExpectShown({"docs/other.txt", "b"}, {"BETA", "from the other file"}, "path");
    ExpectShown({"docs/missing.txt", "b"}, {"Cannot open file docs/missing.txt"}, "missing with path");
    ExpectShown({"docs", "b"}, {"Cannot open file docs"}, "a directory");
}

TEST_F(TellProgramTest, MissingDefaultFileIsReportedWithExitCodeZero) {
    ExpectShown({}, {"Cannot open file @TELL.TXT"}, "no word");
    ExpectShown({"t"}, {"Cannot open file @TELL.TXT"}, "one word");
}

TEST_F(TellProgramTest, ReadFailureAfterOpeningIsARunTimeError) {
    // A process's own memory file opens but fails to read at offset 0.
    const ProgramRun run = Tell({"D:MEM", "x"}, ";D=/proc/self");
    EXPECT_EQ(run.Transcript, "TELL Information\r\n\r\n\r\n");
    EXPECT_GT(run.ExitCode, 0);
    EXPECT_EQ(run.LastWords.rfind("Runtime error " + std::to_string(run.ExitCode) + " at ", 0), 0u) << run.LastWords;
    // The drive's root is /proc/self as the host resolves it: the process's own number.
    const std::string why = run.LastWords.substr(run.LastWords.find('\n') + 1);
    EXPECT_EQ(why.rfind("MEM could not be read from /proc/", 0), 0u) << why;
    EXPECT_TRUE(why.ends_with(": input/output error")) << why;
}

}  // namespace

// printout's command line and the run around the printer.
#include "printout_program.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "printer_model.hpp"

using namespace velmoria;

namespace {

struct Streams {
    std::FILE* In = std::tmpfile();
    std::FILE* Out = std::tmpfile();
    std::FILE* Err = std::tmpfile();
    ~Streams() {
        std::fclose(In);
        std::fclose(Out);
        std::fclose(Err);
    }
    static std::string Read(std::FILE* f) {
        std::rewind(f);
        std::string text;
        char block[4096];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, got);
        return text;
    }
};

int Start(Streams& s, const std::vector<std::string>& arguments, const std::string& input, bool terminal) {
    std::fwrite(input.data(), 1, input.size(), s.In);
    std::rewind(s.In);
    return RunPrintout(ParsePrintoutOptions(arguments), PrintoutStreams{s.In, s.Out, s.Err, terminal});
}

TEST(PrintoutProgram, RefusesToWriteAPdfToATerminal) {
    Streams pdf;
    EXPECT_EQ(Start(pdf, {}, "AB", true), 1);
    const std::string hint = Streams::Read(pdf.Err);
    EXPECT_NE(hint.find("-o FILE.pdf"), std::string::npos) << hint;
    EXPECT_EQ(hint.find('\n'), hint.size() - 1);
    EXPECT_EQ(Streams::Read(pdf.Out), "");

    Streams text;
    EXPECT_EQ(Start(text, {"--text"}, "AB", true), 0);
    EXPECT_EQ(Streams::Read(text.Out), "AB\n");

    Streams piped;
    EXPECT_EQ(Start(piped, {}, "AB", false), 0);
    EXPECT_EQ(Streams::Read(piped.Out).substr(0, 5), "%PDF-");
}

TEST(PrintoutProgram, HelpVersionAndUsage) {
    Streams version;
    EXPECT_EQ(Start(version, {"--version"}, "", true), 0);
    EXPECT_EQ(Streams::Read(version.Out), std::string("printout (Velmoria suite) ") + SUITE_VERSION + "\n");

    Streams help;
    EXPECT_EQ(Start(help, {"--help"}, "", true), 0);
    const std::string usage = Streams::Read(help.Out);
    EXPECT_EQ(usage.rfind("Usage: printout", 0), 0u);
    EXPECT_NE(usage.find("DOS_LPT1='|printout | lp'"), std::string::npos);

    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--bogus"}, {"-o"}, {"--paper", "b5"}, {"a.prn", "b.prn"}}) {
        Streams s;
        EXPECT_EQ(Start(s, wrong, "", false), 2) << wrong[0];
        EXPECT_NE(Streams::Read(s.Err).find("printout --help"), std::string::npos);
    }
}

TEST(PrintoutProgram, PaperSizes) {
    struct Case {
        std::string Text;
        bool Valid;
        PageSize Size;
    };
    const Case cases[] = {
        {"letter", true, LetterPaper},
        {"A4", true, A4Paper},
        {"8.5x11", true, LetterPaper},
        {"8.5x11in", true, LetterPaper},
        {"210x297mm", true, A4Paper},
        {"12x8.5", true, {4320, 1836}},
        {"x11", false, {}},
        {"8.5x", false, {}},
        {"0x11", false, {}},
        {"8.5*11", false, {}},
        {"1e9x11", false, {}},
        {"nanx11", false, {}},
    };
    for (const Case& c : cases) {
        PageSize size{};
        EXPECT_EQ(ParsePaperSize(c.Text, size), c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_EQ(size.Width, c.Size.Width) << c.Text;
            EXPECT_EQ(size.Height, c.Size.Height) << c.Text;
        }
    }
}

}  // namespace

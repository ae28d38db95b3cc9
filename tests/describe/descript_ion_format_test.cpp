// descript.ion as its writers write it: each form read as they mean it and
// written back to the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "descript_ion_format.hpp"

using namespace velmoria;

namespace {

struct FormCase {
    const char* Title;
    std::string Bytes;
    DescriptIonEncoding Encoding;
    std::string HostName;     // of the first entry
    std::string Description;  // of the first entry, code page 437
};

class DescriptIonForms : public testing::TestWithParam<FormCase> {};

TEST_P(DescriptIonForms, ReadAsMeantAndWrittenBackByteForByte) {
    const FormCase& c = GetParam();
    const DescriptIonFile file = ParseDescriptIon(c.Bytes);
    EXPECT_EQ(file.Encoding, c.Encoding);
    const DescriptIonLine* first = nullptr;
    for (const DescriptIonLine& line : file.Lines) {
        if (line.IsEntry && !first) first = &line;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(HostNameOfEntry(*first, file.Encoding), c.HostName);
    EXPECT_EQ(DescriptionOfEntry(*first, file.Encoding), c.Description);
    EXPECT_EQ(WriteDescriptIon(file), c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DescriptIonForms,
    testing::Values(FormCase{"Plain", "readme.txt Read me first\r\nb.txt B\r\n", DescriptIonEncoding::Utf8,
                             "readme.txt", "Read me first"},
                    FormCase{"QuotedBlank", "\"my file.txt\" With a blank\r\n", DescriptIonEncoding::Utf8,
                             "my file.txt", "With a blank"},
                    FormCase{"QuoteInsideUnquoted", "it\"s.txt Quoted inside\r\n", DescriptIonEncoding::Utf8,
                             "it\"s.txt", "Quoted inside"},
                    // A quote ends a quoted name only where a blank follows it.
                    FormCase{"QuoteInsideQuoted", "\"a \"quoted\"name.txt\" Both\r\n", DescriptIonEncoding::Utf8,
                             "a \"quoted\"name.txt", "Both"},
                    FormCase{"MultiLine", "notes.txt First\\nSecond\x04\xC2\r\n", DescriptIonEncoding::Utf8,
                             "notes.txt", "First Second"},
                    FormCase{"ProgramTail",
                             "pic.jpg Holiday\x04\x1A\x01\xFF"
                             "data\r\n",
                             DescriptIonEncoding::Utf8, "pic.jpg", "Holiday"},
                    FormCase{"Utf8WithMark",
                             "\xEF\xBB\xBF"
                             "caf\xC3\xA9.txt Caf\xC3\xA9 cr\xC3\xA8me\r\n",
                             DescriptIonEncoding::Utf8WithMark, "caf\xC3\xA9.txt", "Caf\x82 cr\x8Ame"},
                    FormCase{"Utf8WithoutMarkLf", "caf\xC3\xA9.txt \xC3\xA9t\xC3\xA9\nlast.txt no end",
                             DescriptIonEncoding::Utf8, "caf\xC3\xA9.txt", "\x82t\x82"},
                    // A mark does not make bytes UTF-8 that are not: they stay code page 437.
                    FormCase{"MarkedButNotUtf8",
                             "\xEF\xBB\xBF"
                             "a.txt caf\x82\r\n",
                             DescriptIonEncoding::Utf8WithMark, "a.txt", "caf\x82"},
                    FormCase{"CodePage437", "caf\x82.txt \x82t\x82\r\n", DescriptIonEncoding::Cp437, "caf\xC3\xA9.txt",
                             "\x82t\x82"},
                    // C2h after the 04h is no UTF-8 of the text: it must not make the file code page 437.
                    FormCase{"Utf8WithMultiLineMark", "\xC3\xA9.txt a\\nb\x04\xC2\r\n", DescriptIonEncoding::Utf8,
                             "\xC3\xA9.txt", "a b"},
                    FormCase{"BlankLinesAndJunkKept", "\r\n   \r\n\"unclosed name\r\nok.txt Fine\r\n",
                             DescriptIonEncoding::Utf8, "ok.txt", "Fine"}),
    [](const testing::TestParamInfo<FormCase>& p) { return p.param.Title; });

TEST(DescriptIonEntry, RebuiltAsItsWritersWriteIt) {
    DescriptIonFile file = ParseDescriptIon("notes.txt a\\nb\x04\xC2\r\npic.jpg old\x04tail\r\n");
    ASSERT_EQ(file.Lines.size(), 2u);
    // One line per description: the multi-line mark goes, other program data stays.
    file.Lines[0].Text = "one";
    file.Lines[1].Text = "new";
    file.Lines[1].Name = "my pic.jpg";
    ASSERT_TRUE(RebuildEntry(file.Lines[0]));
    ASSERT_TRUE(RebuildEntry(file.Lines[1]));
    EXPECT_EQ(WriteDescriptIon(file), "notes.txt one\r\n\"my pic.jpg\" new\x04tail\r\n");

    // A name whose inner quote a blank follows would end early when read again.
    DescriptIonLine line;
    line.Name = "a\" b.txt";
    EXPECT_FALSE(RebuildEntry(line));
    line.Name = "\"lead.txt";
    ASSERT_TRUE(RebuildEntry(line));
    EXPECT_EQ(HostNameOfEntry(ParseDescriptIon(line.Bytes).Lines[0], DescriptIonEncoding::Utf8), "\"lead.txt");
    // On the first line a name that opens with a mark's bytes is quoted, or it would be read as the mark.
    line.Name = "\xEF\xBB\xBFodd.txt";
    ASSERT_TRUE(RebuildEntry(line));
    EXPECT_EQ(ParseDescriptIon(line.Bytes).Lines[0].Name, line.Name);
}

TEST(DescriptIonNames, MatchInAnyLetterCase) {
    EXPECT_EQ(FoldedName("ReadMe.TXT"), FoldedName("README.txt"));
    EXPECT_EQ(FoldedName("caf\xC3\xA9.txt"), FoldedName("CAF\xC3\x89.TXT"));
    EXPECT_NE(FoldedName("a.txt"), FoldedName("b.txt"));
}

TEST(DescriptIonEncoding, WhatTheCodePageCannotHoldIsRefused) {
    std::string out;
    EXPECT_TRUE(EncodeNameForDescriptIon("caf\xC3\xA9.txt", DescriptIonEncoding::Cp437, out));
    EXPECT_EQ(out, "caf\x82.txt");
    EXPECT_FALSE(EncodeNameForDescriptIon("\xE2\x82\xAC.txt", DescriptIonEncoding::Cp437, out));  // euro sign
    EXPECT_TRUE(EncodeNameForDescriptIon("\xE2\x82\xAC.txt", DescriptIonEncoding::Utf8, out));
    EXPECT_FALSE(EncodeForDescriptIon("line\rbreak", DescriptIonEncoding::Utf8, out));
}

}  // namespace

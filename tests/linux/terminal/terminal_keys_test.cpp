#include "linux/terminal/terminal_keys.hpp"

#include <gtest/gtest.h>

#include <cstdio>

using namespace velmoria;

namespace {

std::string Hex(const KeyEvent& key) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X %02X", key.Ascii, key.Scan);
    return text;
}

// Every key the bytes give, as "AA SS" (ASCII, scan code), ";"-separated.
// The waiting time for a lone ESC is taken to have passed at the end.
std::string Keys(KeyDecoder& decoder, std::string_view bytes) {
    decoder.Feed(bytes);
    decoder.Expire();
    std::string text;
    while (decoder.HasKey()) {
        if (!text.empty()) text += ';';
        text += Hex(decoder.Pop());
    }
    return text;
}

std::string Keys(std::string_view bytes) {
    KeyDecoder decoder;
    return Keys(decoder, bytes);
}

struct KeyCase {
    const char* what;
    std::string bytes;
    const char* keys;
};

TEST(TerminalKeys, SequencesGivePcCodes) {
    const KeyCase cases[] = {
        {"F1 xterm", "\x1bOP", "00 3B"},
        {"F4 xterm", "\x1bOS", "00 3E"},
        {"F1 vt220", "\x1b[11~", "00 3B"},
        {"F1 Linux console", "\x1b[[A", "00 3B"},
        {"F5 Linux console", "\x1b[[E", "00 3F"},
        {"F5", "\x1b[15~", "00 3F"},
        {"F6", "\x1b[17~", "00 40"},
        {"F9", "\x1b[20~", "00 43"},
        {"F10", "\x1b[21~", "00 44"},
        {"F11", "\x1b[23~", "00 85"},
        {"F12", "\x1b[24~", "00 86"},
        {"Shift+F1", "\x1b[1;2P", "00 54"},
        {"Ctrl+F5", "\x1b[15;5~", "00 62"},
        {"Alt+F10", "\x1b[21;3~", "00 71"},
        {"Shift+F12", "\x1b[24;2~", "00 88"},
        {"Ctrl+F3 old xterm", "\x1bO5R", "00 60"},
        {"Up", "\x1b[A", "00 48"},
        {"Up keypad mode", "\x1bOA", "00 48"},
        {"Down", "\x1b[B", "00 50"},
        {"Right", "\x1b[C", "00 4D"},
        {"Left", "\x1bOD", "00 4B"},
        {"Ctrl+Left", "\x1b[1;5D", "00 73"},
        {"Alt+Up", "\x1b[1;3A", "00 98"},
        {"Shift+Up is Up", "\x1b[1;2A", "00 48"},
        {"rxvt Ctrl+Right", "\x1bOc", "00 74"},
        {"Home", "\x1b[H", "00 47"},
        {"Home vt220", "\x1b[1~", "00 47"},
        {"Home rxvt", "\x1b[7~", "00 47"},
        {"End", "\x1bOF", "00 4F"},
        {"End vt220", "\x1b[4~", "00 4F"},
        {"Ctrl+End", "\x1b[1;5F", "00 75"},
        {"PgUp", "\x1b[5~", "00 49"},
        {"Ctrl+PgUp", "\x1b[5;5~", "00 84"},
        {"PgDn", "\x1b[6~", "00 51"},
        {"rxvt Ctrl+PgDn", "\x1b[6^", "00 76"},
        {"Ins", "\x1b[2~", "00 52"},
        {"Del", "\x1b[3~", "00 53"},
        {"rxvt Shift+Del", "\x1b[3$", "00 53"},
        {"Shift+Tab", "\x1b[Z", "00 0F"},
        {"a parameter too long for any key", "\x1b[9900000000000000~x", "78 2D"},
        {"keypad Enter", "\x1bOM", "0D 1C"},
        {"keypad digit", "\x1bOq", "31 02"},
        {"ESC alone", "\x1b", "1B 01"},
        {"ESC ESC", "\x1b\x1b", "1B 01;1B 01"},
        {"ESC before a sequence", "\x1b\x1b[A", "1B 01;00 48"},
        {"Alt+D", "\x1b" "d", "00 20"},
        {"Alt+Shift+D", "\x1b" "D", "00 20"},
        {"Alt+Q", "\x1bq", "00 10"},
        {"Alt+O alone", "\x1bO", "00 18"},
        {"Alt+[ alone", "\x1b[", "00 1A"},
        {"Alt+1 is F1", "\x1b" "1", "00 3B"},
        {"Alt+9 is F9", "\x1b" "9", "00 43"},
        {"Alt+0 is F10", "\x1b" "0", "00 44"},
        {"Alt+-", "\x1b-", "00 82"},
        {"Alt+Backspace", "\x1b\x7f", "00 0E"},
        {"ESC and a key without an Alt code", "\x1b!", "1B 01;21 02"},
        {"Backspace as DEL", "\x7f", "08 0E"},
        {"Backspace as BS", "\x08", "08 0E"},
        {"Enter", "\r", "0D 1C"},
        {"Tab", "\t", "09 0F"},
        {"Ctrl+A", "\x01", "01 1E"},
        {"Ctrl+Z", "\x1a", "1A 2C"},
        {"letters", "aZ", "61 1E;5A 2C"},
        {"space", " ", "20 39"},
        {"UTF-8 e acute is 82h", "\xc3\xa9", "82 00"},
        {"UTF-8 box drawing", "\xe2\x94\x80", "C4 00"},
        {"UTF-8 without a PC glyph", "\xe2\x82\xac" "x", "78 2D"},
        {"stray continuation byte", "\x80x", "78 2D"},
        {"unknown sequence is dropped", "\x1b[99~a", "61 1E"},
        {"mouse or report is dropped", "\x1b[<0;1;1Mz", "7A 2C"},
        {"keys in a row", "\x1bOPq\x1b[B", "00 3B;71 10;00 50"},
    };
    for (const auto& c : cases) EXPECT_EQ(Keys(c.bytes), c.keys) << c.what;
}

// A byte that is no UTF-8 (a terminal in another character set) goes
// alone; the key after it stays a key.
TEST(TerminalKeys, StrayBytesAreDroppedAlone) {
    const KeyCase cases[] = {
        {"Latin-1 e acute, then z", "\xe9z", "7A 2C"},
        {"two-byte lead, then z", "\xc3z", "7A 2C"},
        {"four-byte lead, then z", "\xf0z", "7A 2C"},
        {"lead with one continuation, then z", "\xe2\x94z", "7A 2C"},
        {"lead, then Enter", "\xe9\r", "0D 1C"},
        {"lead, then a key sequence", "\xe9\x1b[B", "00 50"},
        {"lead, then a UTF-8 character", "\xe9\xc3\xa9", "82 00"},
        {"never in UTF-8", "\xffz\xc0" "a", "7A 2C;61 1E"},
        {"lone continuation bytes", "\x80\xbfz", "7A 2C"},
        {"stray byte last", "z\xe9", "7A 2C"},
    };
    for (const auto& c : cases) EXPECT_EQ(Keys(c.bytes), c.keys) << c.what;

    // Fed one byte at a time, as a slow line delivers them.
    KeyDecoder decoder;
    decoder.Feed("\xe9");
    EXPECT_FALSE(decoder.HasKey());
    decoder.Feed("z");
    ASSERT_TRUE(decoder.HasKey());
    EXPECT_EQ(Hex(decoder.Pop()), "7A 2C");
}

TEST(TerminalKeys, PrefixWaitsForTheRest) {
    KeyDecoder decoder;
    for (std::string_view part : {"\x1b", "[", "1", ";5", "D"}) {
        EXPECT_FALSE(decoder.HasKey()) << part;
        decoder.Feed(part);
    }
    ASSERT_TRUE(decoder.HasKey());
    EXPECT_EQ(Hex(decoder.Pop()), "00 73");
    EXPECT_FALSE(decoder.Waiting());

    decoder.Feed("\x1b");
    EXPECT_TRUE(decoder.Waiting());
    EXPECT_FALSE(decoder.HasKey());
    decoder.Feed("\xe2\x94");  // Alt with an unfinished UTF-8 character
    EXPECT_FALSE(decoder.HasKey());
    EXPECT_EQ(Keys(decoder, "\x82"), "1B 01;B3 00");
}

TEST(TerminalKeys, CtrlCIsABreakNotAKey) {
    KeyDecoder decoder;
    EXPECT_EQ(Keys(decoder, "a\x03" "b"), "61 1E;62 30");
    EXPECT_TRUE(decoder.TakeBreak());
    EXPECT_FALSE(decoder.TakeBreak());
}

TEST(TerminalKeys, TerminfoSequencesComeFirst) {
    // A terminal whose F1 is ESC [ 25 ~ (otherwise unknown) and whose F11 is
    // what other terminals send for F1.
    auto lookup = [](const char* name) -> const char* {
        if (std::string_view(name) == "kf1") return "\x1b[25~";
        if (std::string_view(name) == "kf11") return "\x1bOP";
        if (std::string_view(name) == "kbs") return "\x7f";
        return nullptr;
    };
    KeyDecoder decoder(TerminfoKeySequences(lookup));
    EXPECT_EQ(Keys(decoder, "\x1b[25~\x1bOP\x1b[A"), "00 3B;00 85;00 48");
}

TEST(TerminalKeys, TheLongestTerminfoSequenceWins) {
    // One key's sequence begins another's: the bytes of the longer one are
    // that key, whichever of the two the description names first.
    const struct {
        const char* what;
        const char* f1;
        const char* f11;
        const char* keys;  // for ESC [ 2 4 ~
    } cases[] = {
        {"F11 the longer", "\x1b[2", "\x1b[24~", "00 85"},
        {"F1 the longer", "\x1b[24~", "\x1b[2", "00 3B"},
    };
    for (const auto& c : cases) {
        auto lookup = [&](const char* name) -> const char* {
            if (std::string_view(name) == "kf1") return c.f1;
            if (std::string_view(name) == "kf11") return c.f11;
            return nullptr;
        };
        KeyDecoder whole(TerminfoKeySequences(lookup));
        EXPECT_EQ(Keys(whole, "\x1b[24~"), c.keys) << c.what << ", all at once";
        KeyDecoder parts(TerminfoKeySequences(lookup));
        parts.Feed("\x1b[2");
        EXPECT_FALSE(parts.HasKey()) << c.what << ": the shorter one waits for the rest";
        EXPECT_EQ(Keys(parts, "4~"), c.keys) << c.what << ", in two parts";
    }
}

TEST(TerminalKeys, BytesAsTheyComeWithoutUtf8) {
    KeyDecoder decoder({}, false);
    EXPECT_EQ(Keys(decoder, "\xe9"), "E9 00");
}

}  // namespace

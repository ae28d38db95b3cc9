#include "linux/terminal/terminal_keys.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "machine/pc_keys.hpp"

using namespace velmoria;

namespace {

KeyEvent Ext(uint8_t scan) { return {0, scan}; }
// A character that no key of the PC keyboard carries.
KeyEvent Glyph(uint8_t cp437) { return {cp437, 0}; }
constexpr KeyEvent EscKey{PcAscii::Esc, PcScan::Esc};

std::string Hex(const KeyEvent& key) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X %02X", key.Ascii, key.Scan);
    return text;
}

// Expected keys, written by name, in the form Keys gives.
std::string Text(const std::vector<KeyEvent>& keys) {
    std::string text;
    for (const auto& key : keys) {
        if (!text.empty()) text += ';';
        text += Hex(key);
    }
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
    std::vector<KeyEvent> keys;
};

TEST(TerminalKeys, SequencesGivePcCodes) {
    const KeyCase cases[] = {
        {"F1 xterm", "\x1bOP", {Ext(PcScan::F1)}},
        {"F4 xterm", "\x1bOS", {Ext(PcScan::F4)}},
        {"F1 vt220", "\x1b[11~", {Ext(PcScan::F1)}},
        {"F1 Linux console", "\x1b[[A", {Ext(PcScan::F1)}},
        {"F5 Linux console", "\x1b[[E", {Ext(PcScan::F5)}},
        {"F5", "\x1b[15~", {Ext(PcScan::F5)}},
        {"F6", "\x1b[17~", {Ext(PcScan::F6)}},
        {"F9", "\x1b[20~", {Ext(PcScan::F9)}},
        {"F10", "\x1b[21~", {Ext(PcScan::F10)}},
        {"F11", "\x1b[23~", {Ext(PcScan::F11)}},
        {"F12", "\x1b[24~", {Ext(PcScan::F12)}},
        {"Shift+F1", "\x1b[1;2P", {Ext(PcScan::ShiftF1)}},
        {"Ctrl+F5", "\x1b[15;5~", {Ext(PcScan::CtrlF5)}},
        {"Alt+F10", "\x1b[21;3~", {Ext(PcScan::AltF10)}},
        {"Shift+F12", "\x1b[24;2~", {Ext(PcScan::ShiftF12)}},
        {"Ctrl+F3 old xterm", "\x1bO5R", {Ext(PcScan::CtrlF3)}},
        {"Up", "\x1b[A", {Ext(PcScan::Up)}},
        {"Up keypad mode", "\x1bOA", {Ext(PcScan::Up)}},
        {"Down", "\x1b[B", {Ext(PcScan::Down)}},
        {"Right", "\x1b[C", {Ext(PcScan::Right)}},
        {"Left", "\x1bOD", {Ext(PcScan::Left)}},
        {"Ctrl+Left", "\x1b[1;5D", {Ext(PcScan::CtrlLeft)}},
        {"Alt+Up", "\x1b[1;3A", {Ext(PcScan::AltUp)}},
        {"Shift+Up is Up", "\x1b[1;2A", {Ext(PcScan::Up)}},
        {"rxvt Ctrl+Right", "\x1bOc", {Ext(PcScan::CtrlRight)}},
        {"Home", "\x1b[H", {Ext(PcScan::Home)}},
        {"Home vt220", "\x1b[1~", {Ext(PcScan::Home)}},
        {"Home rxvt", "\x1b[7~", {Ext(PcScan::Home)}},
        {"End", "\x1bOF", {Ext(PcScan::End)}},
        {"End vt220", "\x1b[4~", {Ext(PcScan::End)}},
        {"Ctrl+End", "\x1b[1;5F", {Ext(PcScan::CtrlEnd)}},
        {"PgUp", "\x1b[5~", {Ext(PcScan::PageUp)}},
        {"Ctrl+PgUp", "\x1b[5;5~", {Ext(PcScan::CtrlPageUp)}},
        {"PgDn", "\x1b[6~", {Ext(PcScan::PageDown)}},
        {"rxvt Ctrl+PgDn", "\x1b[6^", {Ext(PcScan::CtrlPageDown)}},
        {"Ins", "\x1b[2~", {Ext(PcScan::Insert)}},
        {"Del", "\x1b[3~", {Ext(PcScan::Delete)}},
        {"rxvt Shift+Del", "\x1b[3$", {Ext(PcScan::Delete)}},
        {"Shift+Tab", "\x1b[Z", {Ext(PcScan::Tab)}},
        {"a parameter too long for any key", "\x1b[9900000000000000~x", {{'x', PcScan::X}}},
        {"keypad Enter", "\x1bOM", {{PcAscii::Enter, PcScan::Enter}}},
        {"keypad digit", "\x1bOq", {{'1', PcScan::Digit1}}},
        {"ESC alone", "\x1b", {EscKey}},
        {"ESC ESC", "\x1b\x1b", {EscKey, EscKey}},
        {"ESC before a sequence", "\x1b\x1b[A", {EscKey, Ext(PcScan::Up)}},
        // clang-format off
        {"Alt+D", "\x1b" "d", {Ext(PcScan::AltD)}},
        {"Alt+Shift+D", "\x1b" "D", {Ext(PcScan::AltD)}},
        // clang-format on
        {"Alt+Q", "\x1bq", {Ext(PcScan::Q)}},
        {"Alt+O alone", "\x1bO", {Ext(PcScan::O)}},
        {"Alt+[ alone", "\x1b[", {Ext(PcScan::LeftBracket)}},
        // clang-format off
        {"Alt+1 is F1", "\x1b" "1", {Ext(PcScan::F1)}},
        {"Alt+9 is F9", "\x1b" "9", {Ext(PcScan::F9)}},
        {"Alt+0 is F10", "\x1b" "0", {Ext(PcScan::F10)}},
        // clang-format on
        {"Alt+-", "\x1b-", {Ext(PcScan::AltMinus)}},
        {"Alt+Backspace", "\x1b\x7f", {Ext(PcScan::Backspace)}},
        {"ESC and a key without an Alt code", "\x1b!", {EscKey, {'!', PcScan::Digit1}}},
        {"Backspace as DEL", "\x7f", {{PcAscii::Backspace, PcScan::Backspace}}},
        {"Backspace as BS", "\x08", {{PcAscii::Backspace, PcScan::Backspace}}},
        {"Enter", "\r", {{PcAscii::Enter, PcScan::Enter}}},
        {"Tab", "\t", {{PcAscii::Tab, PcScan::Tab}}},
        {"Ctrl+A", "\x01", {{PcAscii::CtrlA, PcScan::A}}},
        {"Ctrl+Z", "\x1a", {{PcAscii::CtrlZ, PcScan::Z}}},
        {"letters", "aZ", {{'a', PcScan::A}, {'Z', PcScan::Z}}},
        {"space", " ", {{' ', PcScan::Space}}},
        {"UTF-8 e acute is 82h", "\xc3\xa9", {Glyph(0x82)}},
        {"UTF-8 box drawing", "\xe2\x94\x80", {Glyph(0xC4)}},
        // clang-format off
        {"UTF-8 without a PC glyph", "\xe2\x82\xac" "x", {{'x', PcScan::X}}},
        // clang-format on
        {"stray continuation byte", "\x80x", {{'x', PcScan::X}}},
        {"unknown sequence is dropped", "\x1b[99~a", {{'a', PcScan::A}}},
        {"mouse or report is dropped", "\x1b[<0;1;1Mz", {{'z', PcScan::Z}}},
        {"keys in a row", "\x1bOPq\x1b[B", {Ext(PcScan::F1), {'q', PcScan::Q}, Ext(PcScan::Down)}},
    };
    for (const auto& c : cases) EXPECT_EQ(Keys(c.bytes), Text(c.keys)) << c.what;
}

// A byte that is no UTF-8 (a terminal in another character set) goes
// alone; the key after it stays a key.
TEST(TerminalKeys, StrayBytesAreDroppedAlone) {
    const KeyCase cases[] = {
        {"Latin-1 e acute, then z", "\xe9z", {{'z', PcScan::Z}}},
        {"two-byte lead, then z", "\xc3z", {{'z', PcScan::Z}}},
        {"four-byte lead, then z", "\xf0z", {{'z', PcScan::Z}}},
        {"lead with one continuation, then z", "\xe2\x94z", {{'z', PcScan::Z}}},
        {"lead, then Enter", "\xe9\r", {{PcAscii::Enter, PcScan::Enter}}},
        {"lead, then a key sequence", "\xe9\x1b[B", {Ext(PcScan::Down)}},
        {"lead, then a UTF-8 character", "\xe9\xc3\xa9", {Glyph(0x82)}},
        // clang-format off
        {"never in UTF-8", "\xffz\xc0" "a", {{'z', PcScan::Z}, {'a', PcScan::A}}},
        // clang-format on
        {"lone continuation bytes", "\x80\xbfz", {{'z', PcScan::Z}}},
        {"stray byte last", "z\xe9", {{'z', PcScan::Z}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Keys(c.bytes), Text(c.keys)) << c.what;

    // Fed one byte at a time, as a slow line delivers them.
    KeyDecoder decoder;
    decoder.Feed("\xe9");
    EXPECT_FALSE(decoder.HasKey());
    decoder.Feed("z");
    ASSERT_TRUE(decoder.HasKey());
    EXPECT_EQ(Hex(decoder.Pop()), Text({{'z', PcScan::Z}}));
}

TEST(TerminalKeys, PrefixWaitsForTheRest) {
    KeyDecoder decoder;
    for (std::string_view part : {"\x1b", "[", "1", ";5", "D"}) {
        EXPECT_FALSE(decoder.HasKey()) << part;
        decoder.Feed(part);
    }
    ASSERT_TRUE(decoder.HasKey());
    EXPECT_EQ(Hex(decoder.Pop()), Text({Ext(PcScan::CtrlLeft)}));
    EXPECT_FALSE(decoder.Waiting());

    decoder.Feed("\x1b");
    EXPECT_TRUE(decoder.Waiting());
    EXPECT_FALSE(decoder.HasKey());
    decoder.Feed("\xe2\x94");  // Alt with an unfinished UTF-8 character
    EXPECT_FALSE(decoder.HasKey());
    EXPECT_EQ(Keys(decoder, "\x82"), Text({EscKey, Glyph(0xB3)}));
}

TEST(TerminalKeys, CtrlCIsABreakNotAKey) {
    KeyDecoder decoder;
    // clang-format off
    EXPECT_EQ(Keys(decoder, "a\x03" "b"), Text({{'a', PcScan::A}, {'b', PcScan::B}}));
    // clang-format on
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
    EXPECT_EQ(Keys(decoder, "\x1b[25~\x1bOP\x1b[A"), Text({Ext(PcScan::F1), Ext(PcScan::F11), Ext(PcScan::Up)}));
}

TEST(TerminalKeys, TheLongestTerminfoSequenceWins) {
    // One key's sequence begins another's: the bytes of the longer one are
    // that key, whichever of the two the description names first.
    const struct {
        const char* what;
        const char* f1;
        const char* f11;
        KeyEvent key;  // for ESC [ 2 4 ~
    } cases[] = {
        {"F11 the longer", "\x1b[2", "\x1b[24~", Ext(PcScan::F11)},
        {"F1 the longer", "\x1b[24~", "\x1b[2", Ext(PcScan::F1)},
    };
    for (const auto& c : cases) {
        auto lookup = [&](const char* name) -> const char* {
            if (std::string_view(name) == "kf1") return c.f1;
            if (std::string_view(name) == "kf11") return c.f11;
            return nullptr;
        };
        KeyDecoder whole(TerminfoKeySequences(lookup));
        EXPECT_EQ(Keys(whole, "\x1b[24~"), Text({c.key})) << c.what << ", all at once";
        KeyDecoder parts(TerminfoKeySequences(lookup));
        parts.Feed("\x1b[2");
        EXPECT_FALSE(parts.HasKey()) << c.what << ": the shorter one waits for the rest";
        EXPECT_EQ(Keys(parts, "4~"), Text({c.key})) << c.what << ", in two parts";
    }
}

TEST(TerminalKeys, BytesAsTheyComeWithoutUtf8) {
    KeyDecoder decoder({}, false);
    EXPECT_EQ(Keys(decoder, "\xe9"), Text({Glyph(0xE9)}));
}

}  // namespace

#include "linux/terminal/terminal_keys.hpp"

#include <array>
#include <cstring>

#include "machine/cp437.hpp"
#include "machine/pc_keys.hpp"

namespace velmoria {

namespace {

// The keys a terminal sends as escape sequences. Each is known by its
// "CSI n ~" numbers and by the final letter of its "CSI 1;m X" / "SS3 X"
// forms, where m carries the modifiers (xterm and its followers); rxvt's
// "CSI n ^" (Ctrl) and "CSI n $" (Shift) use the same numbers. The terminfo
// names are those of the plain, Shift, Ctrl and Alt variants.
struct KeyRow {
    int Tilde[2];
    char Letter;
    uint8_t Plain, Shift, Ctrl, Alt;  // PC scan codes
    const char* Capability[4];
};

namespace rows {
using namespace PcScan;  // the rows read as the keyboard's names
constexpr KeyRow KeyTable[] = {
    {{11, 0}, 'P', F1, ShiftF1, CtrlF1, AltF1, {"kf1", "kf13", "kf25", "kf49"}},
    {{12, 0}, 'Q', F2, ShiftF2, CtrlF2, AltF2, {"kf2", "kf14", "kf26", "kf50"}},
    {{13, 0}, 'R', F3, ShiftF3, CtrlF3, AltF3, {"kf3", "kf15", "kf27", "kf51"}},
    {{14, 0}, 'S', F4, ShiftF4, CtrlF4, AltF4, {"kf4", "kf16", "kf28", "kf52"}},
    {{15, 0}, 0, F5, ShiftF5, CtrlF5, AltF5, {"kf5", "kf17", "kf29", "kf53"}},
    {{17, 0}, 0, F6, ShiftF6, CtrlF6, AltF6, {"kf6", "kf18", "kf30", "kf54"}},
    {{18, 0}, 0, F7, ShiftF7, CtrlF7, AltF7, {"kf7", "kf19", "kf31", "kf55"}},
    {{19, 0}, 0, F8, ShiftF8, CtrlF8, AltF8, {"kf8", "kf20", "kf32", "kf56"}},
    {{20, 0}, 0, F9, ShiftF9, CtrlF9, AltF9, {"kf9", "kf21", "kf33", "kf57"}},
    {{21, 0}, 0, F10, ShiftF10, CtrlF10, AltF10, {"kf10", "kf22", "kf34", "kf58"}},
    {{23, 0}, 0, F11, ShiftF11, CtrlF11, AltF11, {"kf11", "kf23", "kf35", "kf59"}},
    {{24, 0}, 0, F12, ShiftF12, CtrlF12, AltF12, {"kf12", "kf24", "kf36", "kf60"}},
    {{0, 0}, 'A', Up, Up, CtrlUp, AltUp, {"kcuu1", "kri", "kUP5", "kUP3"}},
    {{0, 0}, 'B', Down, Down, CtrlDown, AltDown, {"kcud1", "kind", "kDN5", "kDN3"}},
    {{0, 0}, 'C', Right, Right, CtrlRight, AltRight, {"kcuf1", "kRIT", "kRIT5", "kRIT3"}},
    {{0, 0}, 'D', Left, Left, CtrlLeft, AltLeft, {"kcub1", "kLFT", "kLFT5", "kLFT3"}},
    {{1, 7}, 'H', Home, Home, CtrlHome, AltHome, {"khome", "kHOM", "kHOM5", "kHOM3"}},
    {{4, 8}, 'F', End, End, CtrlEnd, AltEnd, {"kend", "kEND", "kEND5", "kEND3"}},
    {{5, 0}, 0, PageUp, PageUp, CtrlPageUp, AltPageUp, {"kpp", "kPRV", "kPRV5", "kPRV3"}},
    {{6, 0}, 0, PageDown, PageDown, CtrlPageDown, AltPageDown, {"knp", "kNXT", "kNXT5", "kNXT3"}},
    {{2, 0}, 0, Insert, Insert, CtrlInsert, AltInsert, {"kich1", "kIC", "kIC5", "kIC3"}},
    {{3, 0}, 0, Delete, Delete, CtrlDelete, AltDelete, {"kdch1", "kDC", "kDC5", "kDC3"}},
    // Shift+Tab
    {{0, 0}, 'Z', Tab, Tab, Tab, Tab, {"kcbt", nullptr, nullptr, nullptr}},
};
}  // namespace rows
using rows::KeyTable;

enum Column { Plain, Shift, Ctrl, Alt };

uint8_t ScanIn(const KeyRow& row, Column column) {
    const uint8_t scans[] = {row.Plain, row.Shift, row.Ctrl, row.Alt};
    return scans[column];
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
Column ModifierColumn(int parameter) {
    const int bits = parameter - 1;
    if (bits <= 0) return Plain;
    if (bits & 4) return Ctrl;
    if (bits & 10) return Alt;
    return Shift;
}

// PC scan codes of the typewriter keys, by the characters they carry.
constexpr std::array<uint8_t, 128> BuildScanTable() {
    std::array<uint8_t, 128> scans{};
    const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    const uint8_t first[] = {PcScan::Digit1, PcScan::Q, PcScan::A, PcScan::Backslash};
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; rows[r][i]; ++i) {
            scans[static_cast<uint8_t>(rows[r][i])] = static_cast<uint8_t>(first[r] + i);
            scans[static_cast<uint8_t>(shifted[r][i])] = static_cast<uint8_t>(first[r] + i);
        }
    }
    scans[' '] = PcScan::Space;
    return scans;
}
constexpr std::array<uint8_t, 128> ScanOf = BuildScanTable();

constexpr char Esc = PcAscii::Esc;
constexpr KeyEvent EscKey{PcAscii::Esc, PcScan::Esc};

struct Match {
    size_t Length = 0;  // 0: wait for more bytes
    bool HasKey = false;
    bool Break = false;
    KeyEvent Key{};
};

Match Drop(size_t length) { return Match{length, false, false, {}}; }
Match Emit(size_t length, KeyEvent key) { return Match{length, true, false, key}; }
Match Extended(size_t length, uint8_t scan) { return scan ? Emit(length, {0, scan}) : Drop(length); }

// Alt with a typewriter key: 0 and the key's scan code; Alt+1 ... Alt+0
// stand for F1 ... F10 (for terminals that keep the F-keys for themselves).
uint8_t AltScan(uint8_t c) {
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(PcScan::F1 + (c - '1'));
    if (c == '0') return PcScan::F10;
    if (c == '-') return PcScan::AltMinus;
    if (c == '=') return PcScan::AltEquals;
    if (c == PcAscii::Delete || c == PcAscii::Backspace) return PcScan::Backspace;
    if (c == PcAscii::Enter) return PcScan::Enter;
    if (c == PcAscii::Tab) return PcScan::AltTab;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || std::strchr("[];'`\\,./", c)) return ScanOf[c];
    return 0;
}

// A key that does not start with ESC.
Match MatchPlain(std::string_view b, bool expired, bool utf8) {
    const auto c = static_cast<uint8_t>(b[0]);
    switch (c) {
        case PcAscii::CtrlC: return Match{1, false, true, {}};
        case PcAscii::Delete:
        case PcAscii::Backspace: return Emit(1, {PcAscii::Backspace, PcScan::Backspace});
        case PcAscii::Enter: return Emit(1, {PcAscii::Enter, PcScan::Enter});
        case PcAscii::LineFeed: return Emit(1, {PcAscii::LineFeed, PcScan::Enter});
        case PcAscii::Tab: return Emit(1, {PcAscii::Tab, PcScan::Tab});
        case PcAscii::CtrlAt: return Emit(1, {PcAscii::CtrlAt, PcScan::Digit2});
        case PcAscii::CtrlBackslash: return Emit(1, {c, PcScan::Backslash});
        case PcAscii::CtrlRightBracket: return Emit(1, {c, PcScan::RightBracket});
        case PcAscii::CtrlCaret: return Emit(1, {c, PcScan::Digit6});
        case PcAscii::CtrlUnderscore: return Emit(1, {c, PcScan::Minus});
        default: break;
    }
    if (c <= PcAscii::CtrlZ) return Emit(1, {c, ScanOf['a' + c - PcAscii::CtrlA]});
    if (c < 0x80) return Emit(1, {c, ScanOf[c]});
    if (!utf8) return Emit(1, {c, 0});
    const size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0) return Drop(1);
    // A lead byte that the next byte does not continue is a stray byte
    // (from a terminal in another character set): it goes alone, and the
    // key after it stays a key.
    char32_t code = c & (0x3F >> (length - 1));
    for (size_t i = 1; i < length; ++i) {
        if (i == b.size()) return expired ? Drop(b.size()) : Match{};
        const auto next = static_cast<uint8_t>(b[i]);
        if ((next & 0xC0) != 0x80) return Drop(i);
        code = (code << 6) | (next & 0x3F);
    }
    const int byte = UnicodeToCp437(code);
    return byte > 0 ? Emit(length, {static_cast<uint8_t>(byte), 0}) : Drop(length);
}

int Number(std::string_view digits, int missing) {
    if (digits.empty()) return missing;
    // No key has a number of more than three digits; a longer one matches none.
    if (digits.size() > 4) return -1;
    int n = 0;
    for (char d : digits) n = n * 10 + (d - '0');
    return n;
}

const KeyRow* RowByTilde(int n) {
    for (const auto& row : KeyTable)
        if (n != 0 && (row.Tilde[0] == n || row.Tilde[1] == n)) return &row;
    return nullptr;
}

const KeyRow* RowByLetter(char letter) {
    for (const auto& row : KeyTable)
        if (row.Letter == letter) return &row;
    return nullptr;
}

// ESC [ ...: parameters, intermediates, a final byte.
Match MatchCsi(std::string_view b, bool expired) {
    if (b.size() == 2) return expired ? Extended(2, AltScan('[')) : Match{};
    if (b[2] == '[') {  // Linux console F1-F5: ESC [ [ A ... E
        if (b.size() < 4) return expired ? Drop(b.size()) : Match{};
        if (b[3] >= 'A' && b[3] <= 'E') return Extended(4, static_cast<uint8_t>(PcScan::F1 + (b[3] - 'A')));
        return Drop(4);
    }
    size_t i = 2;
    while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
    const size_t paramsEnd = i;
    while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F && b[i] != '$') ++i;
    if (i == b.size()) return expired ? Drop(b.size()) : Match{};
    const char final = b[i];
    if (final != '$' && (final < 0x40 || final > 0x7E)) return Drop(i);
    const size_t length = i + 1;
    const std::string_view params = b.substr(2, paramsEnd - 2);
    if (!params.empty() && (params[0] < '0' || params[0] > ';')) return Drop(length);  // a report, not a key
    const size_t semicolon = params.find(';');
    const int first = Number(params.substr(0, semicolon), 1);
    const int modifier = semicolon == std::string_view::npos ? 1 : Number(params.substr(semicolon + 1), 1);
    const KeyRow* row = nullptr;
    Column column = ModifierColumn(modifier);
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        row = RowByTilde(first);
        if (final == '^' || final == '@') column = Ctrl;
        if (final == '$') column = Shift;
    } else if (final >= 'a' && final <= 'd') {  // rxvt Shift+arrows
        row = RowByLetter(static_cast<char>(final - 'a' + 'A'));
        column = Shift;
    } else {
        row = RowByLetter(final);
    }
    return row ? Extended(length, ScanIn(*row, column)) : Drop(length);
}

// ESC O ...: an optional modifier digit and a final byte.
Match MatchSs3(std::string_view b, bool expired) {
    if (b.size() == 2) return expired ? Extended(2, AltScan('O')) : Match{};
    size_t i = 2;
    while (i < b.size() && b[i] >= '0' && b[i] <= '9') ++i;
    if (i == b.size()) return expired ? Drop(b.size()) : Match{};
    const char final = b[i];
    const size_t length = i + 1;
    if (final == 'M') return Emit(length, {PcAscii::Enter, PcScan::Enter});  // keypad Enter
    if (final >= 'j' && final <= 'y') {                                      // keypad in application mode
        const auto c = static_cast<uint8_t>("*+,-./0123456789"[final - 'j']);
        return Emit(length, {c, ScanOf[c]});
    }
    if (final == 'X') return Emit(length, {'=', ScanOf['=']});
    if (final >= 'a' && final <= 'd') {  // rxvt Ctrl+arrows
        const KeyRow* row = RowByLetter(static_cast<char>(final - 'a' + 'A'));
        return Extended(length, ScanIn(*row, Ctrl));
    }
    const KeyRow* row = RowByLetter(final);
    if (!row) return Drop(length);
    return Extended(length, ScanIn(*row, ModifierColumn(Number(b.substr(2, i - 2), 1))));
}

Match MatchOne(std::string_view b, bool expired, bool utf8, const std::vector<KeySequence>& terminalKeys) {
    if (b[0] != Esc) return MatchPlain(b, expired, utf8);
    // The terminal's own description comes first.
    const KeySequence* found = nullptr;
    for (const auto& key : terminalKeys) {
        if (b.substr(0, key.Bytes.size()) == key.Bytes) {
            if (!found || key.Bytes.size() > found->Bytes.size()) found = &key;
        } else if (!expired && key.Bytes.compare(0, b.size(), b) == 0) {
            return Match{};
        }
    }
    if (found) return Emit(found->Bytes.size(), found->Key);
    if (b.size() == 1) return expired ? Emit(1, EscKey) : Match{};
    if (b[1] == '[') return MatchCsi(b, expired);
    if (b[1] == 'O') return MatchSs3(b, expired);
    if (b[1] == Esc) return Emit(1, EscKey);
    // ESC and a key: that key with Alt, where the PC has such a key.
    const Match inner = MatchPlain(b.substr(1), expired, utf8);
    if (inner.Length == 0) return Match{};
    const uint8_t alt = inner.Length == 1 ? AltScan(static_cast<uint8_t>(b[1])) : 0;
    if (alt) return Emit(2, {0, alt});
    return Emit(1, EscKey);  // the key after it stands on its own
}

}  // namespace

std::vector<KeySequence> TerminfoKeySequences(const std::function<const char*(const char*)>& lookup) {
    std::vector<KeySequence> sequences;
    for (const auto& row : KeyTable) {
        for (int column = Plain; column <= Alt; ++column) {
            const char* name = row.Capability[column];
            const char* bytes = name ? lookup(name) : nullptr;
            const uint8_t scan = ScanIn(row, static_cast<Column>(column));
            if (bytes && bytes[0] == Esc && bytes[1] != 0 && scan != 0) sequences.push_back({bytes, {0, scan}});
        }
    }
    return sequences;
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> terminalKeys, bool utf8)
    : terminalKeys_(std::move(terminalKeys)), utf8_(utf8) {}

void KeyDecoder::Feed(std::string_view bytes) {
    pending_.append(bytes);
    Decode(false);
}

void KeyDecoder::Expire() { Decode(true); }

void KeyDecoder::Decode(bool expired) {
    while (!pending_.empty()) {
        const Match match = MatchOne(pending_, expired, utf8_, terminalKeys_);
        if (match.Length == 0) return;
        pending_.erase(0, match.Length);
        if (match.Break) ++breaks_;
        if (match.HasKey) keys_.push_back(match.Key);
    }
}

KeyEvent KeyDecoder::Pop() {
    const KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
}

bool KeyDecoder::TakeBreak() {
    if (breaks_ == 0) return false;
    --breaks_;
    return true;
}

void KeyDecoder::Clear() {
    pending_.clear();
    keys_.clear();
}

}  // namespace velmoria

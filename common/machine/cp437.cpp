#include "machine/cp437.hpp"

#include <array>
#include <cstring>

namespace velmoria {

namespace {

struct Entry {
    uint8_t Byte;
    char32_t Unicode;
    char LineDrawing;
    char Ascii;
};

// Every byte outside printable ASCII. Double lines fall back to the single
// lines of the terminal's line-drawing set.
constexpr Entry NonAscii[] = {
    {0x00, U' ', 0, ' '},        {0x01, U'\u263A', 0, '@'},   {0x02, U'\u263B', 0, '@'},   {0x03, U'\u2665', 0, '*'},
    {0x04, U'\u2666', '`', '*'}, {0x05, U'\u2663', 0, '*'},   {0x06, U'\u2660', 0, '*'},   {0x07, U'\u2022', '~', '*'},
    {0x08, U'\u25D8', 0, '#'},   {0x09, U'\u25CB', 0, 'o'},   {0x0A, U'\u25D9', 0, '#'},   {0x0B, U'\u2642', 0, 'm'},
    {0x0C, U'\u2640', 0, 'f'},   {0x0D, U'\u266A', 0, 'd'},   {0x0E, U'\u266B', 0, 'd'},   {0x0F, U'\u263C', 0, '*'},
    {0x10, U'\u25BA', '+', '>'}, {0x11, U'\u25C4', ',', '<'}, {0x12, U'\u2195', 0, '|'},   {0x13, U'\u203C', 0, '!'},
    {0x14, U'\u00B6', 0, 'P'},   {0x15, U'\u00A7', 0, 'S'},   {0x16, U'\u25AC', 0, '_'},   {0x17, U'\u21A8', 0, '|'},
    {0x18, U'\u2191', '-', '^'}, {0x19, U'\u2193', '.', 'v'}, {0x1A, U'\u2192', '+', '>'}, {0x1B, U'\u2190', ',', '<'},
    {0x1C, U'\u221F', 'm', 'L'}, {0x1D, U'\u2194', 0, '-'},   {0x1E, U'\u25B2', '-', '^'}, {0x1F, U'\u25BC', '.', 'v'},
    {0x7F, U'\u2302', 0, '^'},   {0x80, U'\u00C7', 0, 'C'},   {0x81, U'\u00FC', 0, 'u'},   {0x82, U'\u00E9', 0, 'e'},
    {0x83, U'\u00E2', 0, 'a'},   {0x84, U'\u00E4', 0, 'a'},   {0x85, U'\u00E0', 0, 'a'},   {0x86, U'\u00E5', 0, 'a'},
    {0x87, U'\u00E7', 0, 'c'},   {0x88, U'\u00EA', 0, 'e'},   {0x89, U'\u00EB', 0, 'e'},   {0x8A, U'\u00E8', 0, 'e'},
    {0x8B, U'\u00EF', 0, 'i'},   {0x8C, U'\u00EE', 0, 'i'},   {0x8D, U'\u00EC', 0, 'i'},   {0x8E, U'\u00C4', 0, 'A'},
    {0x8F, U'\u00C5', 0, 'A'},   {0x90, U'\u00C9', 0, 'E'},   {0x91, U'\u00E6', 0, 'a'},   {0x92, U'\u00C6', 0, 'A'},
    {0x93, U'\u00F4', 0, 'o'},   {0x94, U'\u00F6', 0, 'o'},   {0x95, U'\u00F2', 0, 'o'},   {0x96, U'\u00FB', 0, 'u'},
    {0x97, U'\u00F9', 0, 'u'},   {0x98, U'\u00FF', 0, 'y'},   {0x99, U'\u00D6', 0, 'O'},   {0x9A, U'\u00DC', 0, 'U'},
    {0x9B, U'\u00A2', 0, 'c'},   {0x9C, U'\u00A3', '}', 'L'}, {0x9D, U'\u00A5', 0, 'Y'},   {0x9E, U'\u20A7', 0, 'P'},
    {0x9F, U'\u0192', 0, 'f'},   {0xA0, U'\u00E1', 0, 'a'},   {0xA1, U'\u00ED', 0, 'i'},   {0xA2, U'\u00F3', 0, 'o'},
    {0xA3, U'\u00FA', 0, 'u'},   {0xA4, U'\u00F1', 0, 'n'},   {0xA5, U'\u00D1', 0, 'N'},   {0xA6, U'\u00AA', 0, 'a'},
    {0xA7, U'\u00BA', 0, 'o'},   {0xA8, U'\u00BF', 0, '?'},   {0xA9, U'\u2310', 0, '-'},   {0xAA, U'\u00AC', 0, '-'},
    {0xAB, U'\u00BD', 0, '%'},   {0xAC, U'\u00BC', 0, '%'},   {0xAD, U'\u00A1', 0, '!'},   {0xAE, U'\u00AB', 0, '<'},
    {0xAF, U'\u00BB', 0, '>'},   {0xB0, U'\u2591', 'h', '#'}, {0xB1, U'\u2592', 'a', '#'}, {0xB2, U'\u2593', 'a', '#'},
    {0xB3, U'\u2502', 'x', '|'}, {0xB4, U'\u2524', 'u', '+'}, {0xB5, U'\u2561', 'u', '+'}, {0xB6, U'\u2562', 'u', '+'},
    {0xB7, U'\u2556', 'k', '+'}, {0xB8, U'\u2555', 'k', '+'}, {0xB9, U'\u2563', 'u', '+'}, {0xBA, U'\u2551', 'x', '|'},
    {0xBB, U'\u2557', 'k', '+'}, {0xBC, U'\u255D', 'j', '+'}, {0xBD, U'\u255C', 'j', '+'}, {0xBE, U'\u255B', 'j', '+'},
    {0xBF, U'\u2510', 'k', '+'}, {0xC0, U'\u2514', 'm', '+'}, {0xC1, U'\u2534', 'v', '+'}, {0xC2, U'\u252C', 'w', '+'},
    {0xC3, U'\u251C', 't', '+'}, {0xC4, U'\u2500', 'q', '-'}, {0xC5, U'\u253C', 'n', '+'}, {0xC6, U'\u255E', 't', '+'},
    {0xC7, U'\u255F', 't', '+'}, {0xC8, U'\u255A', 'm', '+'}, {0xC9, U'\u2554', 'l', '+'}, {0xCA, U'\u2569', 'v', '+'},
    {0xCB, U'\u2566', 'w', '+'}, {0xCC, U'\u2560', 't', '+'}, {0xCD, U'\u2550', 'q', '='}, {0xCE, U'\u256C', 'n', '+'},
    {0xCF, U'\u2567', 'v', '+'}, {0xD0, U'\u2568', 'v', '+'}, {0xD1, U'\u2564', 'w', '+'}, {0xD2, U'\u2565', 'w', '+'},
    {0xD3, U'\u2559', 'm', '+'}, {0xD4, U'\u2558', 'm', '+'}, {0xD5, U'\u2552', 'l', '+'}, {0xD6, U'\u2553', 'l', '+'},
    {0xD7, U'\u256B', 'n', '+'}, {0xD8, U'\u256A', 'n', '+'}, {0xD9, U'\u2518', 'j', '+'}, {0xDA, U'\u250C', 'l', '+'},
    {0xDB, U'\u2588', '0', '#'}, {0xDC, U'\u2584', 0, '_'},   {0xDD, U'\u258C', 0, '#'},   {0xDE, U'\u2590', 0, '#'},
    {0xDF, U'\u2580', 0, '#'},   {0xE0, U'\u03B1', 0, 'a'},   {0xE1, U'\u00DF', 0, 'B'},   {0xE2, U'\u0393', 0, 'G'},
    {0xE3, U'\u03C0', '{', 'p'}, {0xE4, U'\u03A3', 0, 'S'},   {0xE5, U'\u03C3', 0, 's'},   {0xE6, U'\u00B5', 0, 'u'},
    {0xE7, U'\u03C4', 0, 't'},   {0xE8, U'\u03A6', 0, 'F'},   {0xE9, U'\u0398', 0, 'O'},   {0xEA, U'\u03A9', 0, 'O'},
    {0xEB, U'\u03B4', 0, 'd'},   {0xEC, U'\u221E', 0, '8'},   {0xED, U'\u03C6', 0, 'f'},   {0xEE, U'\u03B5', 0, 'e'},
    {0xEF, U'\u2229', 0, 'n'},   {0xF0, U'\u2261', 0, '='},   {0xF1, U'\u00B1', 'g', '+'}, {0xF2, U'\u2265', 'z', '>'},
    {0xF3, U'\u2264', 'y', '<'}, {0xF4, U'\u2320', 0, '('},   {0xF5, U'\u2321', 0, ')'},   {0xF6, U'\u00F7', 0, '/'},
    {0xF7, U'\u2248', 0, '~'},   {0xF8, U'\u00B0', 'f', 'o'}, {0xF9, U'\u2219', '~', '.'}, {0xFA, U'\u00B7', '~', '.'},
    {0xFB, U'\u221A', 0, 'v'},   {0xFC, U'\u207F', 0, 'n'},   {0xFD, U'\u00B2', 0, '2'},   {0xFE, U'\u25A0', 0, '#'},
    {0xFF, U'\u00A0', 0, ' '},
};

constexpr std::array<Cp437Glyph, 256> BuildTable() {
    std::array<Cp437Glyph, 256> table{};
    for (int b = 0x20; b < 0x7F; ++b) table[b] = {static_cast<char32_t>(b), 0, static_cast<char>(b)};
    for (const Entry& e : NonAscii) table[e.Byte] = {e.Unicode, e.LineDrawing, e.Ascii};
    return table;
}

constexpr std::array<Cp437Glyph, 256> Table = BuildTable();

// The capitals of 80h-A5h; 0 where the byte is its own capital.
constexpr uint8_t AccentedCapitals[] = {
    // clang-format off
    0,    0x9A, 0x90, 'A',  0x8E, 'A', 0x8F, 0x80, 'E', 'E', 'E', 'I', 'I', 'I', 0, 0,  // 80h-8Fh
    0,    0x92, 0,    'O',  0x99, 'O', 'U',  'U',  'Y', 0,   0,   0,   0,   0,   0, 0,  // 90h-9Fh
    'A',  'I',  'O',  'U',  0xA5, 0,                                                    // A0h-A5h
    // clang-format on
};

}  // namespace

const Cp437Glyph& Cp437(uint8_t byte) { return Table[byte]; }

int UnicodeToCp437(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
    for (int b = 1; b < 256; ++b) {
        if (Table[b].Unicode == c && (b < 0x20 || b >= 0x7F)) return b;
    }
    return -1;
}

uint8_t Cp437UpperCase(uint8_t byte) {
    if (byte >= 'a' && byte <= 'z') return static_cast<uint8_t>(byte - 'a' + 'A');
    if (byte >= 0x80 && byte - 0x80u < sizeof AccentedCapitals && AccentedCapitals[byte - 0x80] != 0) {
        return AccentedCapitals[byte - 0x80];
    }
    return byte;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Cp437ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) AppendUtf8(out, Table[static_cast<uint8_t>(b)].Unicode);
    return out;
}

std::string Cp437ToUtf8Text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto byte = static_cast<uint8_t>(b);
        if (byte < 0x80) {
            out += b;
        } else {
            AppendUtf8(out, Table[byte].Unicode);
        }
    }
    return out;
}

std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& code) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // The second byte's range rules out overlong forms, surrogates and
    // code points past 10FFFFh.
    std::size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(text[i + k]);
        if (next < low || next > high) return 0;
        low = 0x80;
        high = 0xBF;
        code = (code << 6) | (next & 0x3F);
    }
    return length;
}

void Utf8Check::Feed(std::string_view bytes) {
    for (char ch : bytes) {
        if (!valid_) return;
        const auto b = static_cast<uint8_t>(ch);
        if (need_ > 0) {
            if (b < low_ || b > high_) {
                valid_ = false;
            } else {
                --need_;
                low_ = 0x80;
                high_ = 0xBF;
            }
            continue;
        }
        if (b < 0x80) continue;
        // The second byte's range rules out overlong forms, surrogates and
        // code points past 10FFFFh.
        if (b >= 0xC2 && b <= 0xDF) {
            need_ = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need_ = 2;
            if (b == 0xE0) low_ = 0xA0;
            if (b == 0xED) high_ = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need_ = 3;
            if (b == 0xF0) low_ = 0x90;
            if (b == 0xF4) high_ = 0x8F;
        } else {
            valid_ = false;
        }
    }
}

bool HasHighByte(std::string_view text) {
    // Whole blocks of words first, folded without a branch per word so that
    // the compiler can use vector instructions: text files are checked in
    // chunks.
    constexpr uint64_t HighBits = 0x8080808080808080ull;
    constexpr std::size_t BlockWords = 32;
    constexpr std::size_t Block = BlockWords * sizeof(uint64_t);
    std::size_t i = 0;
    for (; i + Block <= text.size(); i += Block) {
        uint64_t any = 0;
        for (std::size_t k = 0; k < BlockWords; ++k) {
            uint64_t word;
            std::memcpy(&word, text.data() + i + k * sizeof word, sizeof word);
            any |= word;
        }
        if (any & HighBits) return true;
    }
    for (; i < text.size(); ++i) {
        if (static_cast<uint8_t>(text[i]) & 0x80) return true;
    }
    return false;
}

std::size_t Utf8ToCp437(std::string_view utf8, std::size_t max, std::string& out, std::vector<std::size_t>* glyphs) {
    out.clear();
    if (glyphs) glyphs->clear();
    std::size_t i = 0;
    while (i < utf8.size() && out.size() < max) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(utf8, i, code);
        if (length == 0) break;
        const int byte = UnicodeToCp437(code);
        if (glyphs && (byte > 0 && (byte < 0x20 || byte == 0x7F))) glyphs->push_back(out.size());
        out += byte > 0 ? static_cast<char>(byte) : '?';
        i += length;
    }
    return i;
}

std::string Utf8ToCp437(std::string_view utf8, std::size_t max) {
    std::string out;
    Utf8ToCp437(utf8, max, out, nullptr);
    return out;
}

std::string Cp437FromUtf8OrSelf(std::string_view text) {
    if (!HasHighByte(text)) return std::string(text);
    Utf8Check check;
    check.Feed(text);
    return check.Valid() ? Utf8ToCp437(text) : std::string(text);
}

}  // namespace velmoria

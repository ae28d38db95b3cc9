#pragma once
// Code page 437, the PC's character set: every byte value is a glyph, the
// control range included (01h smiley, 18h up arrow, 7Fh house).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria {

struct Cp437Glyph {
    char32_t Unicode;  // the glyph's code point
    // Where a terminal cannot show Unicode: the character of the terminal's
    // line-drawing set (VT100 names: 'q' horizontal line, 'l' top-left
    // corner, ...), 0 when the set has nothing close; then Ascii, a close
    // plain character.
    char LineDrawing;
    char Ascii;
};

const Cp437Glyph& Cp437(uint8_t byte);

// The byte showing c, or -1 when code page 437 has no such glyph. Printable
// ASCII maps to itself; the control-range glyphs map to 01h-1Fh and 7Fh.
int UnicodeToCp437(char32_t c);

// DOS's upper case for code page 437: a-z, and the accented small letters
// to their capitals where the code page has them (82h e acute to 90h), to
// the plain capital where it has none (83h a circumflex to "A").
uint8_t Cp437UpperCase(uint8_t byte);
// a-z only: for text that is no name of the code page (drive letters,
// keywords, host names compared as DOS compares them).
constexpr char AsciiUpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void AppendUtf8(std::string& out, char32_t c);
// Every byte as its glyph, in UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);
// Text as a UTF-8 file holds it: bytes below 20h and 7Fh stay themselves
// (there they are the file's own control codes), every other byte becomes
// its glyph.
std::string Cp437ToUtf8Text(std::string_view bytes);

// The character of the UTF-8 sequence at text[i] and its length in bytes
// (1 for ASCII); 0 for a byte that starts no valid sequence there (a
// stray byte, an overlong form, a surrogate, a code point past 10FFFFh, a
// sequence cut off by the end).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& code);

// Whether bytes fed in pieces are valid UTF-8 as a whole: no overlong form,
// surrogate or code point past 10FFFFh, and no sequence left open.
class Utf8Check {
public:
    void Feed(std::string_view bytes);
    bool Valid() const { return valid_ && need_ == 0; }

private:
    bool valid_ = true;
    int need_ = 0;                      // continuation bytes still due
    uint8_t low_ = 0x80, high_ = 0xBF;  // the next continuation byte's range
};

// True when text holds a byte of 80h or more (a multi-byte UTF-8 character
// when text is valid UTF-8).
bool HasHighByte(std::string_view text);

// Valid UTF-8 as code page 437, at most max characters: ASCII stays itself,
// every other character becomes the byte of its glyph, "?" where the code
// page has none. An unfinished sequence at the end is left out.
std::string Utf8ToCp437(std::string_view utf8, std::size_t max = std::string_view::npos);
// The same into out; returns how many bytes of utf8 were taken. glyphs, when
// given, receives the cells of out whose byte is below 20h or 7Fh though it
// stands for a character of the text (such as 07h for a bullet): a glyph,
// not the control code an ASCII byte there would be.
std::size_t Utf8ToCp437(std::string_view utf8, std::size_t max, std::string& out, std::vector<std::size_t>* glyphs);

// text as code page 437 when it is valid UTF-8 holding a multi-byte
// character, otherwise text as it is.
std::string Cp437FromUtf8OrSelf(std::string_view text);

}  // namespace velmoria

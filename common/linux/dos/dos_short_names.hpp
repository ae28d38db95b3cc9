#pragma once
// Host names (UTF-8) as DOS 8.3 names in code page 437 (Documents ->
// DO7VHE~1, café.txt -> CAFÉ.TXT). The naming rule and its exceptions are
// stated once, at MapDosNames in the source.
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria {

// At most 12 characters, zero-padded, so that names compare and hash as
// fixed bytes; the byte order is the order of the names.
struct DosName {
    std::array<char, 12> Text{};
    uint8_t Size = 0;

    static DosName From(std::string_view text);  // cut to 12 characters
    std::string_view View() const { return {Text.data(), Size}; }
    bool Empty() const { return Size == 0; }
    bool Append(char c);  // false when full
    friend bool operator==(const DosName& a, const DosName& b) { return a.High() == b.High() && a.Low() == b.Low(); }
    friend std::strong_ordering operator<=>(const DosName& a, const DosName& b) {
        if (auto order = a.High() <=> b.High(); order != 0) return order;
        return a.Low() <=> b.Low();
    }
    // The first 8 and the last 4 bytes as numbers in byte order, for quick
    // comparisons.
    uint64_t High() const {
        uint64_t value;
        std::memcpy(&value, Text.data(), sizeof value);
        return __builtin_bswap64(value);
    }
    uint32_t Low() const {
        uint32_t value;
        std::memcpy(&value, Text.data() + 8, sizeof value);
        return __builtin_bswap32(value);
    }
};

// A DOS name and an index in one number that sorts by the name, then by
// the index: sorting these is much quicker than sorting records.
__extension__ typedef unsigned __int128 NameOrderKey;
inline NameOrderKey OrderKey(const DosName& name, uint32_t index) {
    return (NameOrderKey(name.High()) << 64) | (NameOrderKey(name.Low()) << 32) | index;
}
inline uint32_t IndexOf(NameOrderKey key) { return static_cast<uint32_t>(key); }

std::string UpperAscii(std::string_view text);
// Upper case as DOS gives it for code page 437 (Cp437UpperCase).
std::string UpperDos(std::string_view cp437);

// 1-8 name characters, optionally a dot and 1-3 more, in any letter case;
// the text is in code page 437.
bool IsShortName(std::string_view name);

// A host name (UTF-8) in code page 437, character by character, cased as
// written; a character the code page lacks (or a byte that is no UTF-8)
// as "_". exact tells whether every character had its own byte.
std::string HostNameToDos(std::string_view hostName, bool& exact);
// The other way: code page 437 bytes as UTF-8, for a file a DOS name
// creates on the host. ASCII stays as it is.
std::string DosNameToHost(std::string_view dosName);

// The host names of one directory, by index, read where they are kept.
class HostNameSource {
public:
    virtual ~HostNameSource() = default;
    virtual std::size_t Count() const = 0;
    virtual std::string_view At(std::size_t index) const = 0;
};

// The upper-case 8.3 name a host name keeps unless another name of its
// directory could claim it; empty for a name that has none (a device, a
// long name, a character the code page lacks).
DosName PlainDosName(std::string_view hostName);

// A directory's DOS names by host index, holding only those that are not
// the host name in ASCII upper case, which most 8.3 names are.
class DosNameTable {
public:
    DosName At(const HostNameSource& hostNames, std::size_t index) const;
    // The name held for index; null when it is the host name's own.
    const DosName* Find(std::size_t index) const;
    // Indices ascending from one call to the next; held, room for that many.
    void Hold(std::size_t index, const DosName& name);
    void Reserve(std::size_t held) { names_.reserve(held); }

private:
    std::vector<uint64_t> held_;        // a bit per entry, 64 to a word
    std::vector<uint32_t> heldBefore_;  // per word, how many are held for the entries before it
    std::vector<DosName> names_;        // those held, in host order
};

// The DOS names of one directory's host names ("." and ".." left out),
// index for index. The result depends only on the set of names, not on
// their order, and a name's DOS name only on itself but for the names
// whose forms another name could claim. A name that cannot be given one
// (numbers exhausted) gets an empty DOS name. Linear in the names but for
// sorting the upper-case 8.3 names. order, when given, gets the indices
// of the names that have a DOS name, ascending by it.
DosNameTable MapDosNameTable(const HostNameSource& hostNames, std::vector<uint32_t>* order = nullptr);
std::vector<DosName> MapDosNames(const HostNameSource& hostNames, std::vector<uint32_t>* order = nullptr);
std::vector<DosName> MapDosNames(const std::vector<std::string_view>& hostNames);

}  // namespace velmoria

#include "linux/dos/dos_short_names.hpp"

#include <algorithm>

#include "machine/cp437.hpp"

namespace velmoria {

namespace {

constexpr std::size_t BaseLength = 8;
constexpr std::size_t ExtensionLength = 3;
// Characters a hashed name takes from the basis and from the hash.
constexpr std::size_t BasisKept = 2;
constexpr std::size_t HashKept = 4;
constexpr char HashCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// A host name longer than this cannot map to 12 characters of code page
// 437, none of which takes more than three bytes of UTF-8.
constexpr std::size_t MaxShortHostBytes = 12 * 3;

// Code page 437 bytes from 80h on are name characters to DOS, but for FFh,
// a blank to the eye.
bool IsNameCharacter(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (c >= 0x80) return c != 0xFF;
    // clang-format off
    switch (c) {
        case '!': case '#': case '$': case '%': case '&': case '\'': case '(': case ')':
        case '-': case '@': case '^': case '_': case '`': case '{': case '}': case '~':
            return true;
        default:
            return false;
    }
    // clang-format on
}

bool AllNameCharacters(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return IsNameCharacter(static_cast<unsigned char>(c)); });
}

// The code page 437 byte of a code point from 80h on, 0 when it has none.
// Only the glyphs from 80h on count: the control-range glyphs (the smiley
// at 01h) are no name characters.
unsigned char Cp437Byte(char32_t c) {
    static const std::array<unsigned char, 0x100> latin = [] {
        std::array<unsigned char, 0x100> table{};
        for (char32_t u = 0x80; u < 0x100; ++u) {
            const int b = UnicodeToCp437(u);
            table[u] = b >= 0x80 ? static_cast<unsigned char>(b) : 0;
        }
        return table;
    }();
    if (c < 0x100) return latin[c];
    const int b = UnicodeToCp437(c);
    return b >= 0x80 ? static_cast<unsigned char>(b) : 0;
}

// One character of a host name: its code page 437 byte ("_" when it has
// none, then Exact is false) and its length in bytes.
struct HostCharacter {
    unsigned char Byte;
    std::size_t Length;
    bool Exact;
};

HostCharacter ReadCharacter(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return {lead, 1, true};
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(text, i, c);
    if (length == 0) return {'_', 1, false};  // a stray byte
    const unsigned char b = Cp437Byte(c);
    return b ? HostCharacter{b, length, true} : HostCharacter{'_', length, false};
}

struct Part {
    std::array<char, BaseLength> Text{};
    std::size_t Size = 0;
};

// Code page 437 in upper case, blanks and dots dropped, every other
// character that DOS refuses or the code page lacks as "_", at most max
// characters.
Part Squeeze(std::string_view text, std::size_t max) {
    Part out;
    for (std::size_t i = 0; i < text.size() && out.Size < max;) {
        const HostCharacter c = ReadCharacter(text, i);
        i += c.Length;
        if (c.Byte == ' ' || c.Byte == '.') continue;
        const unsigned char upper = Cp437UpperCase(c.Byte);
        out.Text[out.Size++] = static_cast<char>(c.Exact && IsNameCharacter(upper) ? upper : '_');
    }
    return out;
}

// 32-bit FNV-1a: defined here, so a short name stays what it is whatever
// the compiler or library.
uint32_t NameHash(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

// What a hashed name is built from: the kept characters of the basis and
// the hash, and the extension.
struct Stem {
    std::array<char, BasisKept + HashKept> Text{};
    std::size_t Size = 0;
    Part Extension;
};

Stem StemOf(std::string_view hostName) {
    const std::size_t start = hostName.find_first_not_of('.');
    const std::string_view name = start == std::string_view::npos ? std::string_view() : hostName.substr(start);
    const std::size_t lastDot = name.rfind('.');
    Stem stem;
    const Part base = Squeeze(name.substr(0, lastDot), BasisKept);
    for (std::size_t i = 0; i < base.Size; ++i) stem.Text[stem.Size++] = base.Text[i];
    uint32_t hash = NameHash(hostName);
    for (std::size_t i = 0; i < HashKept; ++i, hash /= 36) stem.Text[stem.Size++] = HashCharacters[hash % 36];
    if (lastDot != std::string_view::npos) stem.Extension = Squeeze(name.substr(lastDot + 1), ExtensionLength);
    return stem;
}

// A number past 9 takes the place of the stem's last characters.
DosName Numbered(const Stem& stem, unsigned number) {
    char digits[16];
    std::size_t count = 0;
    for (unsigned n = number; n > 0 || count == 0; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
    if (count >= BaseLength) return {};
    DosName name;
    const std::size_t keep = std::min(stem.Size, BaseLength - 1 - count);
    for (std::size_t i = 0; i < keep; ++i) name.Append(stem.Text[i]);
    name.Append('~');
    while (count > 0) name.Append(digits[--count]);
    if (stem.Extension.Size > 0) {
        name.Append('.');
        for (std::size_t i = 0; i < stem.Extension.Size; ++i) name.Append(stem.Extension.Text[i]);
    }
    return name;
}

namespace {

// CON, PRN, AUX, NUL, COM1-COM4, LPT1-LPT3, with any extension, any case.
bool IsDeviceName(std::string_view name) {
    const std::string_view base = name.substr(0, name.find('.'));
    if (base.size() != 3 && base.size() != 4) return false;
    char upper[4];
    for (std::size_t i = 0; i < base.size(); ++i) upper[i] = AsciiUpperCase(base[i]);
    const std::string_view word(upper, base.size());
    for (std::string_view device :
         {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"}) {
        if (word == device) return true;
    }
    return false;
}

}  // namespace

// The upper-case 8.3 name a host name may keep: every character in code
// page 437, the whole a valid 8.3 name and no device.
bool KeepableName(std::string_view hostName, DosName& name) {
    if (hostName.size() > MaxShortHostBytes) return false;
    // Most names are ASCII: checked in one pass, with the rule below.
    if (hostName.size() <= 12 &&
        std::none_of(hostName.begin(), hostName.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        std::size_t dot = std::string_view::npos;
        for (std::size_t i = 0; i < hostName.size(); ++i) {
            const char c = hostName[i];
            if (c == '.' && dot == std::string_view::npos) {
                dot = i;
            } else if (!IsNameCharacter(static_cast<unsigned char>(c))) {
                return false;
            }
            name.Text[i] = AsciiUpperCase(c);
        }
        name.Size = static_cast<uint8_t>(hostName.size());
        const std::size_t base = dot == std::string_view::npos ? hostName.size() : dot;
        const std::size_t extension = dot == std::string_view::npos ? 0 : hostName.size() - dot - 1;
        if (base == 0 || base > BaseLength || (dot != std::string_view::npos && extension == 0) ||
            extension > ExtensionLength) {
            return false;
        }
        // Device names have bases of three or four characters.
        return (base != 3 && base != 4) || !IsDeviceName(name.View());
    }
    // Only characters of several bytes bring a longer name down to 12.
    if (hostName.size() > 12 &&
        std::none_of(hostName.begin(), hostName.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        return false;
    }
    for (std::size_t i = 0; i < hostName.size();) {
        const HostCharacter c = ReadCharacter(hostName, i);
        if (!c.Exact) return false;
        if (!name.Append(static_cast<char>(Cp437UpperCase(c.Byte)))) return false;
        i += c.Length;
    }
    return IsShortName(name.View()) && !IsDeviceName(name.View());
}

// Numbered gives a stem, for all the numbers of one count of digits, names
// that differ in the digits alone. The key of that family: the count of
// digits in place of the digits. From the stem's "~1" form.
DosName FamilyKey(const DosName& firstForm, std::size_t digits) {
    const std::string_view text = firstForm.View();
    const std::size_t dot = text.find('.');
    const std::size_t tilde = text.substr(0, dot).rfind('~');
    DosName key = DosName::From(text.substr(0, std::min(tilde, BaseLength - 1 - digits)));
    key.Append('~');
    key.Append(static_cast<char>('0' + digits));
    if (dot != std::string_view::npos) {
        for (char c : text.substr(dot)) key.Append(c);
    }
    return key;
}

// Whether an 8.3 name is spelt as Numbered could give it (a "~", then a
// number without a leading zero, ending the basis); the key of that family
// and the count of digits.
bool NumberedSpelling(const DosName& name, DosName& key, std::size_t& digitCount) {
    const std::string_view text = name.View();
    const std::size_t dot = text.find('.');
    const std::string_view base = text.substr(0, dot);
    const std::size_t tilde = base.rfind('~');
    if (tilde == std::string_view::npos) return false;
    const std::string_view digits = base.substr(tilde + 1);
    if (digits.empty() || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    digitCount = digits.size();
    key = DosName::From(base.substr(0, tilde));
    key.Append('~');
    key.Append(static_cast<char>('0' + digitCount));
    if (dot != std::string_view::npos) {
        for (char c : text.substr(dot)) key.Append(c);
    }
    return true;
}

std::size_t HashOf(const DosName& name) {
    const uint64_t h = (name.High() ^ (name.Low() * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(h ^ (h >> 31));
}

// An open-addressing set of indices into a vector of DOS names, looked up
// by name: four bytes a slot, so a directory of 100,000 entries is mapped
// without a node allocation per name and without copies of the names.
class IndexTable {
public:
    // The slots are made with the first insertion: most directories need
    // some tables only empty.
    IndexTable(const std::vector<DosName>& names, std::size_t expected) : names_(names), expected_(expected) {}
    // The index whose name equals name, or Empty.
    uint32_t Find(const DosName& name) const {
        if (slots_.empty()) return Empty;
        for (std::size_t i = HashOf(name) & Mask();; i = (i + 1) & Mask()) {
            if (slots_[i] == Empty || names_[slots_[i]] == name) return slots_[i];
        }
    }
    // names[index] must not be in the table yet.
    void Insert(uint32_t index) {
        if (slots_.empty()) {
            std::size_t capacity = 16;
            while (capacity < expected_ * 2) capacity *= 2;
            slots_.assign(capacity, Empty);
        }
        if (++count_ * 2 > slots_.size()) Grow();
        Place(index);
    }
    static constexpr uint32_t Empty = UINT32_MAX;

private:
    std::size_t Mask() const { return slots_.size() - 1; }
    void Place(uint32_t index) {
        std::size_t i = HashOf(names_[index]) & Mask();
        while (slots_[i] != Empty) i = (i + 1) & Mask();
        slots_[i] = index;
    }
    void Grow() {
        std::vector<uint32_t> old(slots_.size() * 2, Empty);
        old.swap(slots_);
        for (uint32_t index : old) {
            if (index != Empty) Place(index);
        }
    }
    const std::vector<DosName>& names_;
    std::size_t expected_;
    std::vector<uint32_t> slots_;
    std::size_t count_ = 0;
};

// The characters a hashed form keeps of the basis, as one number: a
// hashed form can equal only one with the same basis. The basis is no
// longer than BasisKept, and a name character is never 0.
uint16_t BasisOf(std::string_view basis) {
    return static_cast<uint16_t>((basis.size() > 0 ? static_cast<unsigned char>(basis[0]) << 8 : 0) |
                                 (basis.size() > 1 ? static_cast<unsigned char>(basis[1]) : 0));
}

uint16_t BasisOfHashed(const DosName& hashed) {
    const std::string_view text = hashed.View();
    return BasisOf(text.substr(0, text.substr(0, text.find('.')).rfind('~') - HashKept));
}

// The basis of the hashed form of a host name with this plain form.
uint16_t BasisOfPlain(const DosName& plain) {
    const std::string_view text = plain.View();
    return BasisOf(text.substr(0, std::min(text.find('.'), BasisKept)));
}

// Whether a DOS name is the host name in ASCII upper case, and so need
// not be held.
bool SpeltAsHost(std::string_view host, const DosName& name) {
    if (host.size() != name.Size) return false;
    for (std::size_t k = 0; k < host.size(); ++k) {
        if (AsciiUpperCase(host[k]) != name.Text[k]) return false;
    }
    return true;
}

DosName AsciiUpperForm(std::string_view host) {
    DosName name;
    for (char c : host.substr(0, name.Text.size())) name.Append(AsciiUpperCase(c));
    return name;
}

// The order of two names' ASCII upper-case forms, as DosName orders them:
// byte by byte, a name that ends first before the other.
int CompareAsciiUpper(std::string_view a, std::string_view b) {
    const std::size_t size = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < size; ++k) {
        const auto x = static_cast<unsigned char>(AsciiUpperCase(a[k]));
        const auto y = static_cast<unsigned char>(AsciiUpperCase(b[k]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

class ViewSource : public HostNameSource {
public:
    explicit ViewSource(const std::vector<std::string_view>& names) : names_(names) {}
    std::size_t Count() const override { return names_.size(); }
    std::string_view At(std::size_t index) const override { return names_[index]; }

private:
    const std::vector<std::string_view>& names_;
};

}  // namespace

DosName DosName::From(std::string_view text) {
    DosName name;
    for (char c : text.substr(0, 12)) name.Append(c);
    return name;
}

bool DosName::Append(char c) {
    if (Size >= Text.size()) return false;
    Text[Size++] = c;
    return true;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiUpperCase(c);
    return out;
}

std::string UpperDos(std::string_view cp437) {
    std::string out(cp437);
    for (char& c : out) c = static_cast<char>(Cp437UpperCase(static_cast<uint8_t>(c)));
    return out;
}

bool IsShortName(std::string_view name) {
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    if (base.empty() || base.size() > BaseLength || !AllNameCharacters(base)) return false;
    if (dot == std::string_view::npos) return true;
    const std::string_view extension = name.substr(dot + 1);
    return !extension.empty() && extension.size() <= ExtensionLength && AllNameCharacters(extension);
}

std::string HostNameToDos(std::string_view hostName, bool& exact) {
    std::string out;
    out.reserve(hostName.size());
    exact = true;
    for (std::size_t i = 0; i < hostName.size();) {
        const HostCharacter c = ReadCharacter(hostName, i);
        out += static_cast<char>(c.Byte);
        exact = exact && c.Exact;
        i += c.Length;
    }
    return out;
}

std::string DosNameToHost(std::string_view dosName) {
    std::string out;
    out.reserve(dosName.size());
    for (char c : dosName) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            AppendUtf8(out, Cp437(byte).Unicode);
        }
    }
    return out;
}

namespace {

// The hashed short name of a host name: two characters of its basis, four
// from its hash, "~", number, and the first three characters of its last
// extension ("a.tar.gz", 1 -> ATIMX8~1.GZ). Empty when the number does
// not fit.
DosName HashedShortName(std::string_view hostName, unsigned number) { return Numbered(StemOf(hostName), number); }

}  // namespace

std::vector<DosName> MapDosNames(const std::vector<std::string_view>& hostNames) {
    return MapDosNames(ViewSource(hostNames));
}

DosName PlainDosName(std::string_view hostName) {
    DosName name;
    return KeepableName(hostName, name) ? name : DosName{};
}

// The one naming rule: a short form that two host names of a directory
// could claim goes to neither, so that a short name stored for one file
// never reaches another that appears beside it.
//
// A host name that upper-cases (code page 437, DOS's table) to a valid 8.3
// name keeps that plain form, unless it is a device name (CON, PRN, AUX,
// NUL, COM1-4, LPT1-3, any extension), another name has the same plain
// form (case twins: readme, README), or the plain form is spelt as another
// name's hashed form with any number (DO7VHE~1 or DO7VHE~2 beside
// Documents). Every other name takes its hashed form: two characters of
// its basis, four from the FNV-1a hash of its bytes, "~1" and three of its
// last extension, so that it depends on that name alone. A "~1" form that
// another name has too (every name has one, kept or not) or that a host
// name is spelt as goes to neither: the names that lose it are numbered
// from "~2" in host-name order, past the forms taken or spelt.
DosNameTable MapDosNameTable(const HostNameSource& hostNames, std::vector<uint32_t>* order) {
    const std::size_t count = hostNames.Count();
    // Plain forms first, where a name has one; the "~1" forms are made as
    // they are needed: a name that keeps its plain form needs its own only
    // where it could meet another, so in a directory of plain names there
    // are none to hold.
    std::vector<DosName> first;
    auto firstOf = [&](std::size_t i) -> const DosName& {
        if (first.empty()) first.resize(count);
        if (first[i].Empty()) first[i] = HashedShortName(hostNames.At(i), 1);
        return first[i];
    };
    // A plain form that is the host name in ASCII upper case is not held
    // but made again where it is needed: in a large directory most are,
    // and a copy of each would outweigh the names themselves.
    std::vector<bool> derived(count);
    DosNameTable stored;  // the other plain forms
    auto plainOf = [&](uint32_t i) -> DosName {
        if (derived[i]) return AsciiUpperForm(hostNames.At(i));
        const DosName* held = stored.Find(i);
        return held ? *held : DosName{};
    };
    // Plain forms that agree go to none of their names; one met alone
    // keeps its form unless a hashed form may take it.
    std::vector<bool> keeps(count);
    std::vector<NameOrderKey> spelt;  // plain forms spelt as numbered ones, by family
    std::array<bool, BaseLength> digitCounts{};
    // The names with plain forms, ordered by them: forms that agree are
    // side by side, and those kept are in the order of the DOS names.
    std::vector<uint32_t> plainOrder;
    plainOrder.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        DosName plain;
        if (KeepableName(hostNames.At(i), plain)) {
            plainOrder.push_back(i);
            if (SpeltAsHost(hostNames.At(i), plain)) {
                derived[i] = true;
            } else {
                stored.Hold(i, plain);
            }
        } else {
            firstOf(i);
        }
    }
    // Once the names are given, those that do not keep their plain forms
    // have theirs in first.
    bool given = false;
    auto nameOf = [&](uint32_t i) { return given && !keeps[i] ? first[i] : plainOf(i); };
    auto byName = [&](uint32_t a, uint32_t b) {
        if (derived[a] && derived[b] && (!given || (keeps[a] && keeps[b]))) {
            if (const int c = CompareAsciiUpper(hostNames.At(a), hostNames.At(b)); c != 0) return c < 0;
            return a < b;
        }
        const DosName x = nameOf(a);
        const DosName y = nameOf(b);
        if (x.High() != y.High()) return x.High() < y.High();
        if (x.Low() != y.Low()) return x.Low() < y.Low();
        return a < b;
    };
    {
        // The forms' first eight bytes side by side while they are sorted
        // and compared: they tell most names apart without reaching for the
        // names themselves, which lie scattered.
        std::vector<uint64_t> high(count);
        for (uint32_t i : plainOrder) high[i] = plainOf(i).High();
        std::sort(plainOrder.begin(), plainOrder.end(), [&](uint32_t a, uint32_t b) {
            if (high[a] != high[b]) return high[a] < high[b];
            return byName(a, b);
        });
        auto sameForm = [&](uint32_t a, uint32_t b) {
            if (high[a] != high[b]) return false;
            if (derived[a] && derived[b]) return CompareAsciiUpper(hostNames.At(a), hostNames.At(b)) == 0;
            return plainOf(a) == plainOf(b);
        };
        for (std::size_t run = 0; run < plainOrder.size();) {
            std::size_t end = run + 1;
            while (end < plainOrder.size() && sameForm(plainOrder[run], plainOrder[end])) ++end;
            for (std::size_t k = run; k < end; ++k) keeps[plainOrder[k]] = end == run + 1;
            run = end;
        }
    }
    // In host order: the names lie so.
    for (uint32_t i = 0; i < count; ++i) {
        if (!derived[i] && !stored.Find(i)) continue;
        const std::string_view host = hostNames.At(i);
        if (derived[i] && host.find('~') == std::string_view::npos) continue;
        DosName key;
        std::size_t digits = 0;
        if (NumberedSpelling(plainOf(i), key, digits)) {
            spelt.push_back(OrderKey(key, i));
            digitCounts[digits] = true;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!keeps[i] && (derived[i] || stored.Find(i))) firstOf(i);
    }
    std::sort(spelt.begin(), spelt.end());
    auto sameName = [](NameOrderKey a, NameOrderKey b) { return (a >> 32) == (b >> 32); };
    for (std::size_t digits = 1; digits < BaseLength && !spelt.empty(); ++digits) {
        if (!digitCounts[digits]) continue;
        for (std::size_t i = 0; i < count; ++i) {
            const NameOrderKey family = OrderKey(FamilyKey(firstOf(i), digits), 0);
            for (auto it = std::lower_bound(spelt.begin(), spelt.end(), family);
                 it != spelt.end() && sameName(*it, family); ++it) {
                if (IndexOf(*it) != i) keeps[IndexOf(*it)] = false;
            }
        }
    }

    // The plain forms a hashed name must pass by, kept or not, and whose.
    std::vector<DosName> speltForms;
    std::vector<uint32_t> speltBy;
    for (NameOrderKey key : spelt) {
        speltForms.push_back(plainOf(IndexOf(key)));
        speltBy.push_back(IndexOf(key));
    }
    IndexTable claimed(speltForms, spelt.size() + 16);
    for (uint32_t k = 0; k < speltForms.size(); ++k) {
        if (claimed.Find(speltForms[k]) == IndexTable::Empty) claimed.Insert(k);
    }
    // The "~1" forms of the names that take hashed forms, the first name of
    // each; then those of the names that keep plain forms, which they would
    // take beside a twin.
    std::vector<bool> contested(count);
    const std::size_t hashedCount = count - static_cast<std::size_t>(std::count(keeps.begin(), keeps.end(), true));
    // Where every name keeps its plain form, no "~1" form is taken to be contested.
    if (hashedCount > 0) {
        IndexTable seen(first, hashedCount + 16);
        // Sorted, not a table of every basis: most directories have few hashed names.
        std::vector<uint16_t> bases;
        bases.reserve(hashedCount);
        for (uint32_t i = 0; i < count; ++i) {
            if (keeps[i]) continue;
            if (const uint32_t other = seen.Find(first[i]); other != IndexTable::Empty) {
                contested[i] = contested[other] = true;
            } else {
                seen.Insert(i);
                bases.push_back(BasisOfHashed(first[i]));
            }
        }
        std::sort(bases.begin(), bases.end());
        for (uint32_t i = 0; i < count; ++i) {
            const bool hasFirst = !first.empty() && !first[i].Empty();
            if (!keeps[i] || (!hasFirst && !std::binary_search(bases.begin(), bases.end(), BasisOfPlain(plainOf(i))))) {
                continue;
            }
            if (const uint32_t other = seen.Find(firstOf(i)); other != IndexTable::Empty) contested[other] = true;
        }
    }
    std::vector<uint32_t> numbered;
    for (uint32_t i = 0; i < count; ++i) {
        if (keeps[i]) continue;
        if (const uint32_t spelling = claimed.Find(first[i]);
            contested[i] || (spelling != IndexTable::Empty && speltBy[spelling] != i)) {
            numbered.push_back(i);
        }
    }
    std::sort(numbered.begin(), numbered.end(), [&](uint32_t a, uint32_t b) {
        if (first[a] != first[b]) return first[a] < first[b];
        return hostNames.At(a) < hostNames.At(b);
    });
    // A "~1" form is never numbered, so a numbered one can meet only the
    // plain forms spelt so and, past nine, another stem's numbered ones.
    // Each numbered name takes the place of its "~1" form once given.
    IndexTable taken(first, numbered.size() + 16);
    DosName group;
    unsigned number = 2;
    for (uint32_t i : numbered) {
        if (first[i] != group) {
            group = first[i];
            number = 2;
        }
        const Stem stem = StemOf(hostNames.At(i));
        DosName name;
        for (;; ++number) {
            name = Numbered(stem, number);
            if (name.Empty() || (claimed.Find(name) == IndexTable::Empty && taken.Find(name) == IndexTable::Empty)) {
                break;
            }
        }
        first[i] = name;
        if (name.Empty()) continue;
        ++number;
        taken.Insert(i);
    }
    given = true;
    DosNameTable names;
    std::size_t held = 0;
    for (uint32_t i = 0; i < count; ++i) held += keeps[i] && derived[i] ? 0 : 1;
    names.Reserve(held);
    for (uint32_t i = 0; i < count; ++i) {
        if (keeps[i] && derived[i]) continue;
        names.Hold(i, nameOf(i));
    }
    if (order) {
        // The plain forms kept, in their order already, and the others
        // ordered and merged in.
        std::size_t kept = 0;
        for (uint32_t i : plainOrder) {
            if (keeps[i]) plainOrder[kept++] = i;
        }
        plainOrder.resize(kept);
        for (uint32_t i = 0; i < count; ++i) {
            if (!keeps[i] && !first[i].Empty()) plainOrder.push_back(i);
        }
        std::sort(plainOrder.begin() + static_cast<std::ptrdiff_t>(kept), plainOrder.end(),
                  [&](uint32_t a, uint32_t b) { return first[a] != first[b] ? first[a] < first[b] : a < b; });
        std::inplace_merge(plainOrder.begin(), plainOrder.begin() + static_cast<std::ptrdiff_t>(kept), plainOrder.end(),
                           byName);
        *order = std::move(plainOrder);
    }
    return names;
}

std::vector<DosName> MapDosNames(const HostNameSource& hostNames, std::vector<uint32_t>* order) {
    const DosNameTable table = MapDosNameTable(hostNames, order);
    std::vector<DosName> names(hostNames.Count());
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = table.At(hostNames, i);
    return names;
}

DosName DosNameTable::At(const HostNameSource& hostNames, std::size_t index) const {
    const DosName* held = Find(index);
    return held ? *held : AsciiUpperForm(hostNames.At(index));
}

const DosName* DosNameTable::Find(std::size_t index) const {
    if (index / 64 >= held_.size()) return nullptr;
    const uint64_t word = held_[index / 64];
    const unsigned bit = index % 64;
    if (!(word >> bit & 1)) return nullptr;
    const uint64_t below = word & ((uint64_t{1} << bit) - 1);
    return &names_[heldBefore_[index / 64] + static_cast<std::size_t>(__builtin_popcountll(below))];
}

void DosNameTable::Hold(std::size_t index, const DosName& name) {
    while (held_.size() <= index / 64) {
        held_.push_back(0);
        heldBefore_.push_back(static_cast<uint32_t>(names_.size()));
    }
    held_[index / 64] |= uint64_t{1} << (index % 64);
    names_.push_back(name);
}

}  // namespace velmoria

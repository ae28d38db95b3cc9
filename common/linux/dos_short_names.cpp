#include "dos_short_names.hpp"

#include <algorithm>

namespace {

constexpr std::size_t BaseLength = 8;
constexpr std::size_t ExtensionLength = 3;

bool IsNameCharacter(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!': case '#': case '$': case '%': case '&': case '\'': case '(': case ')':
        case '-': case '@': case '^': case '_': case '`': case '{': case '}': case '~':
            return true;
        default:
            return false;
    }
}

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool AllNameCharacters(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return IsNameCharacter(static_cast<unsigned char>(c)); });
}

// Bytes of the UTF-8 sequence starting at text[i], 1 for a byte that starts none.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || i + length > text.size()) return 1;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

struct Part {
    std::array<char, BaseLength> Text{};
    std::size_t Size = 0;
};

// Upper case, blanks and dots dropped, every other character that DOS
// refuses (one for each UTF-8 character) as "_", at most max characters.
Part Squeeze(std::string_view text, std::size_t max) {
    Part out;
    for (std::size_t i = 0; i < text.size() && out.Size < max;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '.') {
            ++i;
        } else if (c >= 0x80) {
            i += SequenceLength(text, i);
            out.Text[out.Size++] = '_';
        } else {
            out.Text[out.Size++] = IsNameCharacter(c) ? UpperChar(static_cast<char>(c)) : '_';
            ++i;
        }
    }
    return out;
}

struct Basis {
    Part Base;
    Part Extension;
};

Basis BasisOf(std::string_view hostName) {
    const std::size_t start = hostName.find_first_not_of('.');
    const std::string_view name = start == std::string_view::npos ? std::string_view() : hostName.substr(start);
    const std::size_t lastDot = name.rfind('.');
    if (lastDot == std::string_view::npos) return {Squeeze(name, BaseLength), {}};
    return {Squeeze(name.substr(0, lastDot), BaseLength), Squeeze(name.substr(lastDot + 1), ExtensionLength)};
}

DosName Numbered(const Basis& basis, unsigned number) {
    char digits[16];
    std::size_t count = 0;
    for (unsigned n = number; n > 0 || count == 0; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
    if (count >= BaseLength) return {};
    DosName name;
    const std::size_t keep = std::min(basis.Base.Size, BaseLength - 1 - count);
    for (std::size_t i = 0; i < keep; ++i) name.Append(basis.Base.Text[i]);
    name.Append('~');
    while (count > 0) name.Append(digits[--count]);
    if (basis.Extension.Size > 0) {
        name.Append('.');
        for (std::size_t i = 0; i < basis.Extension.Size; ++i) name.Append(basis.Extension.Text[i]);
    }
    return name;
}

// The counter key of a basis: the six characters that every number keeps
// at most, and the extension.
DosName BasisKey(const Basis& basis) {
    DosName key;
    for (std::size_t i = 0; i < std::min<std::size_t>(basis.Base.Size, BaseLength - 2); ++i) key.Append(basis.Base.Text[i]);
    key.Append('.');
    for (std::size_t i = 0; i < basis.Extension.Size; ++i) key.Append(basis.Extension.Text[i]);
    return key;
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
    IndexTable(const std::vector<DosName>& names, std::size_t expected) : names_(names) {
        std::size_t capacity = 16;
        while (capacity < expected * 2) capacity *= 2;
        slots_.assign(capacity, Empty);
    }
    // The index whose name equals name, or Empty.
    uint32_t Find(const DosName& name) const {
        for (std::size_t i = HashOf(name) & Mask();; i = (i + 1) & Mask()) {
            if (slots_[i] == Empty || names_[slots_[i]] == name) return slots_[i];
        }
    }
    // names[index] must not be in the table yet.
    void Insert(uint32_t index) {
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
    std::vector<uint32_t> slots_;
    std::size_t count_ = 0;
};

class ViewSource : public HostNameSource {
public:
    explicit ViewSource(const std::vector<std::string_view>& names) : names_(names) {}
    std::size_t Count() const override { return names_.size(); }
    std::string_view At(std::size_t index) const override { return names_[index]; }

private:
    const std::vector<std::string_view>& names_;
};

// Eight bytes of text from offset on as one number in byte order, zero
// padded: no host name holds a zero byte, so it orders as the text does.
uint64_t KeyAt(std::string_view text, std::size_t offset) {
    unsigned char bytes[8] = {};
    if (offset < text.size()) std::memcpy(bytes, text.data() + offset, std::min<std::size_t>(8, text.size() - offset));
    uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return __builtin_bswap64(value);
}

// indices in byte order of their host names. Names are compared first by
// eight bytes past the prefix that all of them share, which settles
// nearly every comparison at once even for names that differ only late
// ("Quarterly Report 000123.text").
void SortByHostName(const HostNameSource& hostNames, std::vector<uint32_t>& indices) {
    if (indices.size() < 2) return;
    std::string_view first = hostNames.At(indices.front());
    std::size_t common = first.size();
    for (uint32_t i : indices) {
        const std::string_view name = hostNames.At(i);
        common = std::mismatch(first.begin(), first.begin() + std::min(common, name.size()), name.begin()).first -
                 first.begin();
    }
    // The prefix key and the index in one number: sorted as numbers, then
    // each run of equal keys by the rest of its names.
    std::vector<NameOrderKey> keys;
    keys.reserve(indices.size());
    for (uint32_t i : indices) keys.push_back((NameOrderKey(KeyAt(hostNames.At(i), common)) << 32) | i);
    std::sort(keys.begin(), keys.end());
    const std::size_t rest = common + 8;
    auto restOf = [&](NameOrderKey key) {
        const std::string_view name = hostNames.At(IndexOf(key));
        return name.substr(std::min(rest, name.size()));
    };
    for (std::size_t run = 0; run < keys.size();) {
        std::size_t end = run + 1;
        while (end < keys.size() && (keys[end] >> 32) == (keys[run] >> 32)) ++end;
        if (end - run > 1) {
            std::sort(keys.begin() + static_cast<std::ptrdiff_t>(run), keys.begin() + static_cast<std::ptrdiff_t>(end),
                      [&](NameOrderKey a, NameOrderKey b) { return restOf(a) < restOf(b); });
        }
        run = end;
    }
    for (std::size_t k = 0; k < keys.size(); ++k) indices[k] = IndexOf(keys[k]);
}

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
    for (char& c : out) c = UpperChar(c);
    return out;
}

bool IsShortName(std::string_view hostName) {
    const std::size_t dot = hostName.find('.');
    const std::string_view base = hostName.substr(0, dot);
    if (base.empty() || base.size() > BaseLength || !AllNameCharacters(base)) return false;
    if (dot == std::string_view::npos) return true;
    const std::string_view extension = hostName.substr(dot + 1);
    return !extension.empty() && extension.size() <= ExtensionLength && AllNameCharacters(extension);
}

DosName NumberedShortName(std::string_view hostName, unsigned number) {
    return Numbered(BasisOf(hostName), number);
}

std::vector<DosName> MapDosNames(const std::vector<std::string_view>& hostNames) {
    return MapDosNames(ViewSource(hostNames));
}

std::vector<DosName> MapDosNames(const HostNameSource& hostNames) {
    const std::size_t count = hostNames.Count();
    std::vector<DosName> dosNames(count);

    // Short host names that agree in upper case form runs once sorted: one
    // written in upper case keeps its name; otherwise a name keeps it only
    // when it is alone.
    std::vector<NameOrderKey> shortNames;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view host = hostNames.At(i);
        if (!IsShortName(host)) continue;
        DosName& name = dosNames[i];
        for (char c : host) name.Append(UpperChar(c));
        shortNames.push_back(OrderKey(name, static_cast<uint32_t>(i)));
    }
    std::sort(shortNames.begin(), shortNames.end());
    auto sameName = [](NameOrderKey a, NameOrderKey b) { return (a >> 32) == (b >> 32); };
    std::vector<bool> keeps(count);
    for (std::size_t run = 0; run < shortNames.size();) {
        std::size_t end = run + 1;
        while (end < shortNames.size() && sameName(shortNames[run], shortNames[end])) ++end;
        if (end == run + 1) {
            keeps[IndexOf(shortNames[run])] = true;
        } else {
            for (std::size_t k = run; k < end; ++k) {
                const uint32_t i = IndexOf(shortNames[k]);
                if (dosNames[i].View() == hostNames.At(i)) keeps[i] = true;
            }
        }
        run = end;
    }
    const std::size_t shortCount = shortNames.size();
    std::vector<NameOrderKey>().swap(shortNames);

    // Every numbered name holds a "~"; a kept name without one can meet none.
    IndexTable taken(dosNames, count - shortCount + 16);
    std::vector<uint32_t> numbered;
    for (std::size_t i = 0; i < count; ++i) {
        if (keeps[i]) {
            if (dosNames[i].View().find('~') != std::string_view::npos) taken.Insert(static_cast<uint32_t>(i));
        } else {
            dosNames[i] = DosName{};
            numbered.push_back(static_cast<uint32_t>(i));
        }
    }
    SortByHostName(hostNames, numbered);
    // The next number worth trying per basis, so a long run of similar
    // names is numbered in linear time.
    std::vector<DosName> bases;
    std::vector<unsigned> nextNumber;
    IndexTable basisIndex(bases, 64);  // bases are few; it grows when they are not
    for (uint32_t i : numbered) {
        const Basis basis = BasisOf(hostNames.At(i));
        const DosName key = BasisKey(basis);
        uint32_t at = basisIndex.Find(key);
        if (at == IndexTable::Empty) {
            at = static_cast<uint32_t>(bases.size());
            bases.push_back(key);
            nextNumber.push_back(1);
            basisIndex.Insert(at);
        }
        unsigned number = nextNumber[at];
        DosName name;
        for (;; ++number) {
            name = Numbered(basis, number);
            if (name.Empty() || taken.Find(name) == IndexTable::Empty) break;
        }
        nextNumber[at] = number;
        if (name.Empty()) continue;
        nextNumber[at] = number + 1;
        dosNames[i] = name;
        taken.Insert(i);
    }
    return dosNames;
}

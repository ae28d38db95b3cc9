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

// An open-addressing table of DOS names: a directory of 100,000 entries
// is mapped without a node allocation per name.
class NameTable {
public:
    explicit NameTable(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < expected * 2) capacity *= 2;
        slots_.resize(capacity);
    }
    // The value stored for name, inserted as value when missing.
    unsigned& At(const DosName& name, unsigned value) {
        std::size_t i = Hash(name) & (slots_.size() - 1);
        while (slots_[i].Used && !(slots_[i].Name == name)) i = (i + 1) & (slots_.size() - 1);
        if (!slots_[i].Used) {
            slots_[i] = {name, value, true};
            if (++count_ * 2 > slots_.size()) {
                Grow();
                return At(name, value);
            }
        }
        return slots_[i].Value;
    }
    bool Contains(const DosName& name) const {
        std::size_t i = Hash(name) & (slots_.size() - 1);
        while (slots_[i].Used) {
            if (slots_[i].Name == name) return true;
            i = (i + 1) & (slots_.size() - 1);
        }
        return false;
    }

private:
    struct Slot {
        DosName Name;
        unsigned Value = 0;
        bool Used = false;
    };
    static std::size_t Hash(const DosName& name) {
        const uint64_t h = (name.High() ^ (name.Low() * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        count_ = 0;
        for (const Slot& slot : old) {
            if (slot.Used) At(slot.Name, slot.Value);
        }
    }
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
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
    const std::size_t count = hostNames.size();
    std::vector<DosName> dosNames(count);

    // Short host names that agree in upper case form runs once sorted: one
    // written in upper case keeps its name; otherwise a name keeps it only
    // when it is alone.
    struct Keyed {
        uint64_t High;
        uint32_t Low;
        uint32_t Index;
    };
    std::vector<Keyed> shortNames;
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsShortName(hostNames[i])) continue;
        DosName& name = dosNames[i];
        for (char c : hostNames[i]) name.Append(UpperChar(c));
        shortNames.push_back({name.High(), name.Low(), static_cast<uint32_t>(i)});
    }
    auto byName = [](const Keyed& a, const Keyed& b) { return a.High != b.High ? a.High < b.High : a.Low < b.Low; };
    std::sort(shortNames.begin(), shortNames.end(), byName);
    std::vector<bool> keeps(count);
    for (std::size_t run = 0; run < shortNames.size();) {
        std::size_t end = run + 1;
        while (end < shortNames.size() && !byName(shortNames[run], shortNames[end])) ++end;
        if (end == run + 1) {
            keeps[shortNames[run].Index] = true;
        } else {
            for (std::size_t k = run; k < end; ++k) {
                const uint32_t i = shortNames[k].Index;
                if (dosNames[i].View() == hostNames[i]) keeps[i] = true;
            }
        }
        run = end;
    }

    // Every numbered name holds a "~"; a kept name without one can meet none.
    NameTable taken(count - shortNames.size() + 16);
    std::vector<uint32_t> numbered;
    for (std::size_t i = 0; i < count; ++i) {
        if (keeps[i]) {
            if (dosNames[i].View().find('~') != std::string_view::npos) taken.At(dosNames[i], 0);
        } else {
            numbered.push_back(static_cast<uint32_t>(i));
        }
    }
    std::sort(numbered.begin(), numbered.end(),
              [&](uint32_t a, uint32_t b) { return hostNames[a] < hostNames[b]; });
    // The next number worth trying per basis, so a long run of similar
    // names is numbered in linear time.
    NameTable nextNumber(64);  // bases are few; it grows when they are not
    for (uint32_t i : numbered) {
        const Basis basis = BasisOf(hostNames[i]);
        unsigned& number = nextNumber.At(BasisKey(basis), 1);
        DosName name;
        for (;; ++number) {
            name = Numbered(basis, number);
            if (name.Empty() || !taken.Contains(name)) break;
        }
        dosNames[i] = name;
        if (name.Empty()) continue;
        ++number;
        taken.At(name, 0);
    }
    return dosNames;
}

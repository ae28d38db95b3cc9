#include "dos_short_names.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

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
    std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 1;
    if (lead < 0xC2 || lead > 0xF4 || i + length > text.size()) return 1;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

// Upper case, blanks and dots dropped, every other character that DOS
// refuses (one for each UTF-8 character) as "_", at most max characters.
std::string Squeeze(std::string_view text, std::size_t max) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && out.size() < max;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '.') {
            ++i;
        } else if (c >= 0x80) {
            i += SequenceLength(text, i);
            out.push_back('_');
        } else {
            out.push_back(IsNameCharacter(c) ? UpperChar(static_cast<char>(c)) : '_');
            ++i;
        }
    }
    return out;
}

struct Basis {
    std::string Base;
    std::string Extension;
};

Basis BasisOf(std::string_view hostName) {
    std::size_t start = hostName.find_first_not_of('.');
    std::string_view name = start == std::string_view::npos ? std::string_view() : hostName.substr(start);
    const std::size_t lastDot = name.rfind('.');
    if (lastDot == std::string_view::npos) return {Squeeze(name, BaseLength), {}};
    return {Squeeze(name.substr(0, lastDot), BaseLength), Squeeze(name.substr(lastDot + 1), ExtensionLength)};
}

std::string Numbered(const Basis& basis, unsigned number) {
    const std::string digits = std::to_string(number);
    if (digits.size() >= BaseLength) return {};
    std::string name = basis.Base.substr(0, std::min(basis.Base.size(), BaseLength - 1 - digits.size()));
    name += '~';
    name += digits;
    if (!basis.Extension.empty()) {
        name += '.';
        name += basis.Extension;
    }
    return name;
}

}  // namespace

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

std::string NumberedShortName(std::string_view hostName, unsigned number) {
    return Numbered(BasisOf(hostName), number);
}

std::vector<std::string> MapDosNames(const std::vector<std::string_view>& hostNames) {
    const std::size_t count = hostNames.size();
    std::vector<std::string> dosNames(count);

    // Short host names that agree in upper case: one written in upper case
    // keeps its name; otherwise a name keeps it only when it is alone.
    struct Claim {
        uint32_t Count = 0;
        bool UpperCaseOwner = false;
    };
    std::unordered_map<std::string_view, Claim> claims;
    claims.reserve(count);
    std::vector<bool> isShort(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsShortName(hostNames[i])) continue;
        isShort[i] = true;
        dosNames[i] = UpperAscii(hostNames[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!isShort[i]) continue;
        Claim& claim = claims[dosNames[i]];
        ++claim.Count;
        if (dosNames[i] == hostNames[i]) claim.UpperCaseOwner = true;
    }

    std::unordered_set<std::string> taken;
    taken.reserve(count);
    std::vector<uint32_t> numbered;
    for (std::size_t i = 0; i < count; ++i) {
        bool keeps = false;
        if (isShort[i]) {
            const Claim& claim = claims.find(dosNames[i])->second;
            keeps = claim.UpperCaseOwner ? dosNames[i] == hostNames[i] : claim.Count == 1;
        }
        if (keeps) {
            taken.insert(dosNames[i]);
        } else {
            numbered.push_back(static_cast<uint32_t>(i));
        }
    }
    claims.clear();

    std::sort(numbered.begin(), numbered.end(),
              [&](uint32_t a, uint32_t b) { return hostNames[a] < hostNames[b]; });
    // The next number worth trying per basis, so a long run of similar
    // names is numbered in linear time.
    std::unordered_map<std::string, unsigned> nextNumber;
    for (uint32_t i : numbered) {
        const Basis basis = BasisOf(hostNames[i]);
        std::string key = basis.Base.substr(0, BaseLength - 2) + '.' + basis.Extension;
        unsigned& number = nextNumber.try_emplace(std::move(key), 1u).first->second;
        std::string name;
        for (;; ++number) {
            name = Numbered(basis, number);
            if (name.empty() || !taken.count(name)) break;
        }
        if (name.empty()) {
            dosNames[i].clear();
            continue;
        }
        ++number;
        dosNames[i] = name;
        taken.insert(std::move(name));
    }
    return dosNames;
}

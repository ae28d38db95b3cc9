#include "catalogue_search.hpp"

namespace velmoria {

namespace {

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// The pattern item at p[at] against one byte; next is where the item after
// it begins.
bool ItemMatches(std::string_view p, std::size_t at, unsigned char c, std::size_t& next) {
    const unsigned char lower = Fold(c);
    if (p[at] == '?') {
        next = at + 1;
        return true;
    }
    if (p[at] == '\\' && at + 1 < p.size()) {
        next = at + 2;
        return Fold(static_cast<unsigned char>(p[at + 1])) == lower;
    }
    if (p[at] == '[') {
        std::size_t i = at + 1;
        const bool negated = i < p.size() && (p[i] == '!' || p[i] == '^');
        if (negated) ++i;
        const std::size_t first = i;
        bool found = false;
        for (; i < p.size() && (p[i] != ']' || i == first); ++i) {
            auto low = Fold(static_cast<unsigned char>(p[i]));
            auto high = low;
            if (i + 2 < p.size() && p[i + 1] == '-' && p[i + 2] != ']') {
                high = Fold(static_cast<unsigned char>(p[i + 2]));
                i += 2;
            }
            if (lower >= low && lower <= high) found = true;
            // A range of capitals folded apart still holds the letter.
            const unsigned char upper = c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
            if (upper >= low && upper <= high) found = true;
        }
        if (i < p.size()) {
            next = i + 1;
            return found != negated;
        }
        // No closing bracket: the bracket is itself.
    }
    next = at + 1;
    return Fold(static_cast<unsigned char>(p[at])) == lower;
}

}  // namespace

bool GlobMatches(std::string_view p, std::string_view s) {
    std::size_t pi = 0, si = 0;
    std::size_t starAt = std::string_view::npos, starFrom = 0;
    while (si < s.size()) {
        if (pi < p.size()) {
            if (p[pi] == '*') {
                starAt = ++pi;
                starFrom = si;
                continue;
            }
            std::size_t next = 0;
            if (ItemMatches(p, pi, static_cast<unsigned char>(s[si]), next)) {
                pi = next;
                ++si;
                continue;
            }
        }
        if (starAt == std::string_view::npos) return false;
        pi = starAt;
        si = ++starFrom;
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

bool ContainsFolded(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    if (part.size() > text.size()) return false;
    const unsigned char head = Fold(static_cast<unsigned char>(part[0]));
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (Fold(static_cast<unsigned char>(text[i])) != head) continue;
        std::size_t k = 1;
        while (k < part.size() &&
               Fold(static_cast<unsigned char>(text[i + k])) == Fold(static_cast<unsigned char>(part[k]))) {
            ++k;
        }
        if (k == part.size()) return true;
    }
    return false;
}

NameMatcher::~NameMatcher() {
    for (regex_t& r : regexes_) regfree(&r);
}

bool NameMatcher::Set(const std::vector<std::string>& patterns, bool regex, std::string& problem) {
    if (!regex) {
        globs_ = patterns;
        return true;
    }
    // Compiled in place: a regex_t is not to be moved once compiled.
    regexes_.reserve(patterns.size());
    for (const std::string& pattern : patterns) {
        regex_t compiled;
        if (int error = regcomp(&compiled, pattern.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB)) {
            char text[256];
            regerror(error, &compiled, text, sizeof text);
            problem = pattern + ": " + text;
            return false;
        }
        regexes_.push_back(compiled);
    }
    return true;
}

bool NameMatcher::Matches(const std::string& name) const {
    if (globs_.empty() && regexes_.empty()) return true;
    for (const std::string& glob : globs_) {
        if (GlobMatches(glob, name)) return true;
    }
    for (const regex_t& r : regexes_) {
        if (regexec(&r, name.c_str(), 0, nullptr, 0) == 0) return true;
    }
    return false;
}

}  // namespace velmoria

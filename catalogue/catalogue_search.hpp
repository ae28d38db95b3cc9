#pragma once
// What find looks for: shell patterns or regular expressions on a name, and
// a text in a description, all in any case.
#include <regex.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria {

// A shell pattern (*, ?, [...] with ! or ^ and ranges, \ quoting) against a
// whole name; ASCII letters match in any case, other bytes themselves.
bool GlobMatches(std::string_view pattern, std::string_view name);

// Whether text holds part, ASCII letters in any case.
bool ContainsFolded(std::string_view text, std::string_view part);

class NameMatcher {
public:
    NameMatcher() = default;
    ~NameMatcher();
    NameMatcher(const NameMatcher&) = delete;
    NameMatcher& operator=(const NameMatcher&) = delete;

    // False, with the reason in problem, for a regular expression that
    // does not compile.
    bool Set(const std::vector<std::string>& patterns, bool regex, std::string& problem);
    // True when there is no pattern at all.
    bool Matches(const std::string& name) const;

private:
    std::vector<std::string> globs_;
    std::vector<regex_t> regexes_;
};

}  // namespace velmoria

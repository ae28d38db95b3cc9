#include "program_lookup.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace velmoria {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

bool HasPath(std::string_view word) {
    for (char c : word)
        if (IsSeparator(c)) return true;
    return false;
}

bool HasExtension(std::string_view word) {
    std::size_t start = word.size();
    while (start > 0 && !IsSeparator(word[start - 1])) --start;
    const std::string_view name = word.substr(start);
    // "." and ".." are directories, not names with an empty extension.
    return name.find('.') != std::string_view::npos && name != "." && name != "..";
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// As the shells search: an empty entry is the current directory, and a file
// that is not executable is passed over for a later one that is.
std::string SearchHostPath(const std::string& name, std::string_view searchPath) {
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = std::min(searchPath.find(':', at), searchPath.size());
        std::string directory(searchPath.substr(at, end - at));
        if (directory.empty()) directory = ".";
        const std::string candidate = directory + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
        if (end == searchPath.size()) return {};
        at = end + 1;
    }
}

}  // namespace

std::string FindProgram(std::string_view word, DosNames& names, std::string_view searchPath) {
    if (word.empty()) return {};
    if (HasExtension(word)) {
        std::string found = names.ExistingFile(word);
        if (!found.empty()) return found;
    } else {
        for (const char* extension : {".COM", ".EXE", ".BAT"}) {
            std::string found = names.ExistingFile(std::string(word) + extension);
            if (!found.empty()) return found;
        }
    }
    if (HasPath(word)) return {};
    const std::string typed(word);
    std::string found = SearchHostPath(typed, searchPath);
    if (!found.empty()) return found;
    std::string lower = typed;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == typed) return {};
    return SearchHostPath(lower, searchPath);
}

}  // namespace velmoria

#include "linux/dos/interpreter_lookup.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace velmoria {

namespace {

constexpr std::string_view InterpreterName = "velcmd";

std::string InFolder(std::string_view folder) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path += InterpreterName;
    return path;
}

bool IsRunnableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string SuiteInterpreterPath(std::string_view programFolder, std::string_view searchPath) {
    const std::string beside = InFolder(programFolder);
    if (IsRunnableFile(beside)) return beside;
    while (!searchPath.empty()) {
        const std::size_t colon = searchPath.find(':');
        const std::string_view folder = searchPath.substr(0, colon);
        searchPath = colon == std::string_view::npos ? std::string_view{} : searchPath.substr(colon + 1);
        if (folder.empty() || folder.front() != '/') continue;
        const std::string candidate = InFolder(folder);
        if (IsRunnableFile(candidate)) return candidate;
    }
    return beside;
}

}  // namespace velmoria

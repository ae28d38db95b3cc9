#include "linux/dos/interpreter_lookup.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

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

std::string SuiteProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : exe.substr(0, slash);
}

std::vector<std::string> WithSuiteOnPath(const std::vector<std::string>& environment, std::string_view programFolder) {
    std::vector<std::string> result = environment;
    std::string* path = nullptr;
    for (std::string& entry : result) {
        if (!path && entry.rfind("PATH=", 0) == 0) path = &entry;
    }
    std::string folders = path ? path->substr(5) : std::string();
    if (folders.empty()) {
        std::string fallback(confstr(_CS_PATH, nullptr, 0), '\0');
        if (!fallback.empty()) confstr(_CS_PATH, fallback.data(), fallback.size());
        folders = fallback.c_str();
    }
    const std::string wanted(programFolder);
    bool present = false;
    for (std::size_t begin = 0; begin <= folders.size();) {
        std::size_t colon = folders.find(':', begin);
        if (colon == std::string::npos) colon = folders.size();
        if (std::string_view(folders).substr(begin, colon - begin) == wanted) present = true;
        begin = colon + 1;
    }
    if (!present) folders += (folders.empty() ? "" : ":") + wanted;
    if (path) {
        *path = "PATH=" + folders;
    } else {
        result.push_back("PATH=" + folders);
    }
    return result;
}

}  // namespace velmoria

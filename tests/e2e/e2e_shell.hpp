#pragma once
// A shell command's standard output, for the tests that read what Debian's
// tools make of the suite's files.
#include <cstdio>
#include <string>

namespace velmoria {

inline std::string Shell(const std::string& command) {
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, got);
    pclose(pipe);
    return out;
}

}  // namespace velmoria

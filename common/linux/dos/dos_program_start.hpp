#pragma once
// The DOS "load and execute".
#include <string>
#include <string_view>
#include <vector>

namespace velmoria {

// Runs hostPath with the command tail (code page 437) as its one argument,
// in UTF-8 (none for an empty tail), in workingDirectory, with the
// environment given, and waits for it. 0 when it ran, 2 when hostPath is
// no executable program, 8 when memory ran out, else the DOS error of the
// host failure.
int StartProgram(const std::string& hostPath, std::string_view tail, const std::string& workingDirectory,
                 const std::vector<std::string>& environment);

}  // namespace velmoria

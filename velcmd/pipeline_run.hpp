#pragma once
// Running a parsed command line: each program started directly (never
// through a shell), the programs of a pipeline side by side.
#include <string_view>

#include "command_line.hpp"
#include "dos_names.hpp"

namespace velmoria {

constexpr int NotRunnableCode = 126;  // found but could not be started
constexpr int NotFoundCode = 127;

// Messages go to standard error. Returns the exit code of the last program
// (128 + the signal when a signal ended it).
int RunPipeline(const Pipeline& pipeline, DosNames& names, std::string_view searchPath);

}  // namespace velmoria

#pragma once
// Finding the program a command line names.
#include <string>
#include <string_view>

#include "dos_names.hpp"

namespace velmoria {

// The host path of the program: first the word as a DOS path (with .COM,
// .EXE and .BAT tried in that order when it has no extension), then, for a
// word without a path, the host search path with the word as typed and in
// lower case. Empty when nothing is found.
std::string FindProgram(std::string_view word, DosNames& names, std::string_view searchPath);

}  // namespace velmoria

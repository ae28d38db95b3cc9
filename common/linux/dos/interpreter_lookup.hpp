#pragma once
// Where the suite's command interpreter is when COMSPEC names none.
#include <string>
#include <string_view>

namespace velmoria {

// The interpreter beside the program when it is there; else the first one
// on the search path (PATH syntax; relative and empty items are passed over,
// since the programs change their working directory); else the place beside
// the program, so that running it fails as for any missing interpreter.
std::string SuiteInterpreterPath(std::string_view programFolder, std::string_view searchPath);

}  // namespace velmoria

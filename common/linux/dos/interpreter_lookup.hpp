#pragma once
// Where the suite's own programs are: the command interpreter when COMSPEC
// names none, and the folder the commands the suite starts find them in.
#include <string>
#include <string_view>
#include <vector>

namespace velmoria {

// The interpreter beside the program when it is there; else the first one
// on the search path (PATH syntax; relative and empty items are passed over,
// since the programs change their working directory); else the place beside
// the program, so that running it fails as for any missing interpreter.
std::string SuiteInterpreterPath(std::string_view programFolder, std::string_view searchPath);

// The folder of the running program's executable ("." when unknown).
std::string SuiteProgramFolder();

// The environment for a command the suite starts (a printer command, a
// program menu runs): programFolder is appended to its PATH unless PATH
// holds it already, so the suite's programs are found after the user's own
// of the same name; without a PATH (or an empty one) it is the system's
// default followed by programFolder.
std::vector<std::string> WithSuiteOnPath(const std::vector<std::string>& environment, std::string_view programFolder);

}  // namespace velmoria

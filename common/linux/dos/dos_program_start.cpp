#include "linux/dos/dos_program_start.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "linux/dos/dos_errors.hpp"
#include "linux/dos/dos_short_names.hpp"
#include "linux/dos/host_child.hpp"
#include "linux/dos/interpreter_lookup.hpp"

namespace velmoria {

namespace {

int ProgramStartError(int hostErrno) {
    // clang-format off
    switch (hostErrno) {
        case ENOENT: case ENOTDIR: case EACCES: case EPERM: case ELOOP: case ENAMETOOLONG: case EISDIR:
            return DosFileNotFound;
        default:
            return DosErrorFromErrno(hostErrno);
    }
    // clang-format on
}

}  // namespace

int StartProgram(const std::string& hostPath, std::string_view tail, const std::string& workingDirectory,
                 const std::vector<std::string>& environment) {
    struct stat st {};
    if (stat(hostPath.c_str(), &st) != 0) return ProgramStartError(errno);
    if (!S_ISREG(st.st_mode) || access(hostPath.c_str(), X_OK) != 0) return DosFileNotFound;

    // The tail was typed in code page 437; the host program reads the
    // locale's UTF-8, and a name in it must meet its host file.
    ChildStart start;
    start.Program = hostPath;
    start.Arguments = {hostPath};
    const std::string argument = DosNameToHost(tail);
    if (!argument.empty()) start.Arguments.push_back(argument);
    // The suite's programs are found by what it starts.
    start.Environment = WithSuiteOnPath(environment, SuiteProgramFolder());
    start.Directory = workingDirectory;
    pid_t child = -1;
    if (const int error = StartChild(start, child)) return ProgramStartError(error);
    int status = 0;
    WaitChild(child, status);
    return 0;
}

}  // namespace velmoria

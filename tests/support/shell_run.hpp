#pragma once
// A shell command as the tests that read what Debian's tools (or the
// suite's own programs run from a script) make of the suite's files.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace velmoria {

struct ShellRun {
    int Status = -1;  // the exit status; -1 when the command did not exit
    std::string Output;
};

// Its standard output and exit status.
inline ShellRun RunShellCommand(const std::string& command) {
    ShellRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) run.Output.append(block, got);
    const int status = pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Its standard output alone.
inline std::string Shell(const std::string& command) { return RunShellCommand(command).Output; }

}  // namespace velmoria

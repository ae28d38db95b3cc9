#include "pipeline_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "linux/dos/dos_printer_stream.hpp"
#include "linux/dos/host_child.hpp"
#include "linux/dos/interpreter_lookup.hpp"
#include "program_lookup.hpp"
#include "redirection.hpp"

extern char** environ;

namespace velmoria {

namespace {

constexpr std::string_view BadCommand = "Bad command or file name";

void ShowMessage(std::string_view message) {
    std::string line(message);
    line += '\n';
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
}

// The interpreter waits out its children as system() does: a Ctrl-C or
// Ctrl-\ at the terminal is for the program, not for it.
class IgnoreTerminalSignals {
public:
    IgnoreTerminalSignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &savedInterrupt_);
        sigaction(SIGQUIT, &ignore, &savedQuit_);
    }
    ~IgnoreTerminalSignals() {
        sigaction(SIGINT, &savedInterrupt_, nullptr);
        sigaction(SIGQUIT, &savedQuit_, nullptr);
    }
    IgnoreTerminalSignals(const IgnoreTerminalSignals&) = delete;
    IgnoreTerminalSignals& operator=(const IgnoreTerminalSignals&) = delete;

private:
    struct sigaction savedInterrupt_ {};
    struct sigaction savedQuit_ {};
};

// Starts one program with its standard input and output; the pid, or -1
// with the message shown and code set.
pid_t StartProgram(const ProgramCall& call, DosNames& names, std::string_view searchPath, int input, int output,
                   int& code) {
    const std::string path = FindProgram(call.Words.front(), names, searchPath);
    if (path.empty()) {
        ShowMessage(BadCommand);
        code = NotFoundCode;
        return -1;
    }
    HostFd inputFile, outputFile;
    std::string message;
    if (!OpenRedirections(call, names, inputFile, outputFile, message)) {
        ShowMessage(message);
        code = 1;
        return -1;
    }
    ChildStart start;
    start.Program = path;
    start.Arguments = call.Words;
    start.Arguments.front() = path;
    // The suite's programs are found by what it starts, as from menu.
    for (char** entry = environ; entry && *entry; ++entry) start.Environment.emplace_back(*entry);
    start.Environment = WithSuiteOnPath(start.Environment, SuiteProgramFolder());
    if (inputFile.IsOpen()) input = inputFile.Get();
    if (outputFile.IsOpen()) output = outputFile.Get();
    if (input >= 0) start.Descriptors.emplace_back(input, STDIN_FILENO);
    if (output >= 0) start.Descriptors.emplace_back(output, STDOUT_FILENO);
    pid_t pid = -1;
    int error = StartChild(start, pid);
    if (error == ENOEXEC) {
        // A script without "#!": the shell runs it, as POSIX shells do.
        start.Program = "/bin/sh";
        start.Arguments.insert(start.Arguments.begin(), "/bin/sh");
        error = StartChild(start, pid);
    }
    if (error != 0) {
        // A file that is there but may not be run (no execute bit) is refused, not missing.
        ShowMessage(error == EACCES || error == EPERM ? "Access denied" : BadCommand);
        code = NotRunnableCode;
        return -1;
    }
    return pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    if (WaitChild(pid, status) < 0) return 1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

int RunPrograms(const Pipeline& pipeline, DosNames& names, std::string_view searchPath) {
    IgnoreTerminalSignals ignore;
    std::vector<pid_t> started;
    int lastCode = 0;
    HostFd previousRead;  // the read end of the pipe from the program before
    for (std::size_t i = 0; i < pipeline.Programs.size(); ++i) {
        const bool last = i + 1 == pipeline.Programs.size();
        HostFd readEnd, writeEnd;
        if (!last) {
            int fds[2];
            if (pipe2(fds, O_CLOEXEC) != 0) {
                ShowMessage("Cannot create pipe");
                lastCode = 1;
                break;
            }
            readEnd = HostFd(fds[0]);
            writeEnd = HostFd(fds[1]);
        }
        int code = 0;
        const pid_t pid =
            StartProgram(pipeline.Programs[i], names, searchPath, previousRead.Get(), writeEnd.Get(), code);
        if (pid > 0) started.push_back(pid);
        // Our copies close here, so each program sees the end of its input
        // when the one before it ends (or never started).
        previousRead = std::move(readEnd);
        if (last) lastCode = pid > 0 ? -1 : code;
    }
    int code = lastCode;
    for (std::size_t i = 0; i < started.size(); ++i) {
        const int status = WaitFor(started[i]);
        if (lastCode < 0 && i + 1 == started.size()) code = status;
    }
    return code;
}

}  // namespace

// The programs' output to the printer is complete only once a printer
// command has taken all of it.
int RunPipeline(const Pipeline& pipeline, DosNames& names, std::string_view searchPath) {
    const int code = RunPrograms(pipeline, names, searchPath);
    WaitForPrinterCommands();
    return code;
}

}  // namespace velmoria

#include "linux/dos/dos_program_start.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "linux/dos/dos_errors.hpp"
#include "linux/dos/dos_short_names.hpp"
#include "linux/dos/interpreter_lookup.hpp"
#include "linux/host_fd.hpp"
#include "linux/standard_streams.hpp"

namespace velmoria {

namespace {

int ProgramStartError(int hostErrno) {
    switch (hostErrno) {
        case ENOENT: case ENOTDIR: case EACCES: case EPERM: case ELOOP: case ENAMETOOLONG: case EISDIR:
            return DosFileNotFound;
        default:
            return DosErrorFromErrno(hostErrno);
    }
}

}  // namespace

void ResetSignalsInChild() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP) sigaction(signal, &action, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

int StartProgram(const std::string& hostPath, std::string_view tail, const std::string& workingDirectory,
                 const std::vector<std::string>& environment) {
    struct stat st {};
    if (stat(hostPath.c_str(), &st) != 0) return ProgramStartError(errno);
    if (!S_ISREG(st.st_mode) || access(hostPath.c_str(), X_OK) != 0) return DosFileNotFound;

    // Everything the child needs is built before the fork. The tail was
    // typed in code page 437; the host program reads the locale's UTF-8,
    // and a name in it must meet its host file.
    const std::string argument = DosNameToHost(tail);
    std::vector<char*> argv{const_cast<char*>(hostPath.c_str())};
    if (!argument.empty()) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The suite's programs are found by what it starts.
    const std::vector<std::string> childEnvironment = WithSuiteOnPath(environment, SuiteProgramFolder());
    std::vector<char*> envp;
    for (const std::string& entry : childEnvironment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    // The child reports a failed exec through a pipe that the exec closes.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return DosErrorFromErrno(errno);
    HostFd reader(report[0]);
    HostFd writer(report[1]);
    const pid_t child = fork();
    if (child < 0) return DosErrorFromErrno(errno == EAGAIN ? ENOMEM : errno);
    if (child == 0) {
        ResetSignalsInChild();
        RestoreDescriptorLimitInChild();
        if (chdir(workingDirectory.c_str()) != 0) {
            // The directory went away: the child starts where the program is.
        }
        execve(hostPath.c_str(), argv.data(), envp.data());
        const int error = errno;
        if (::write(writer.Get(), &error, sizeof error) < 0) {
        }
        _exit(127);
    }
    writer.Reset();
    int execError = 0;
    ssize_t got;
    do {
        got = ::read(reader.Get(), &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof execError)) return ProgramStartError(execError);
    return 0;
}

}  // namespace velmoria

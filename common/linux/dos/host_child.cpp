#include "linux/dos/host_child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "linux/host_fd.hpp"
#include "linux/standard_streams.hpp"

namespace velmoria {

namespace {

// As a program started from a shell expects, whatever this process does
// with signals. Async-signal-safe.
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

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (const std::string& text : strings) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

int StartChild(const ChildStart& start, pid_t& pid) {
    pid = -1;
    // Everything the child needs is made before the fork.
    const std::vector<char*> argv = Pointers(start.Arguments);
    const std::vector<char*> envp = Pointers(start.Environment);
    // The child reports a failed exec through a pipe that the exec closes.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    HostFd reader(report[0]);
    HostFd writer(report[1]);
    const pid_t child = fork();
    if (child < 0) return errno;
    if (child == 0) {
        ResetSignalsInChild();
        RestoreDescriptorLimitInChild();
        if (start.NewSession) setsid();
        if (!start.Directory.empty() && chdir(start.Directory.c_str()) != 0) {
            // Gone: the child starts where this process is.
        }
        for (const auto& [from, to] : start.Descriptors) {
            // dup2 onto itself would leave close-on-exec set.
            if (from == to) {
                fcntl(from, F_SETFD, 0);
            } else {
                dup2(from, to);
            }
        }
        execve(start.Program.c_str(), argv.data(), envp.data());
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
    if (got == static_cast<ssize_t>(sizeof execError)) {
        int status = 0;
        WaitChild(child, status);
        return execError;
    }
    pid = child;
    return 0;
}

pid_t WaitChild(pid_t pid, int& status, ChildWait how) {
    pid_t got;
    while ((got = waitpid(pid, &status, how == ChildWait::IfEnded ? WNOHANG : 0)) < 0 && errno == EINTR) {
    }
    return got;
}

}  // namespace velmoria

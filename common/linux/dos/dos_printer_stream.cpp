#include "linux/dos/dos_printer_stream.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "linux/dos/dos_drives.hpp"
#include "linux/dos/dos_errors.hpp"
#include "linux/dos/host_child.hpp"
#include "linux/dos/interpreter_lookup.hpp"
#include "linux/dos/link_hops.hpp"
#include "linux/host_fd.hpp"
#include "linux/host_io.hpp"
#include "linux/wait_stop.hpp"
#include "machine/program_exit.hpp"

extern char** environ;

namespace velmoria {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char DefaultPrinterFile[] = "LPT1.PRN";
// A command's message line is kept up to this length; the rest is dropped,
// so a command that writes without end costs no memory.
constexpr std::size_t KeptLineBytes = 240;
// A command that is done sooner ends the program without a word.
constexpr int QuietWaitMs = 250;
constexpr int PollMs = 50;
// How long the end of a job waits for a command to take what it was sent:
// long enough for a command that cannot start to have ended by then.
constexpr int SettleMs = 500;
// How often a job waiting for another's lock on the printer file looks again.
constexpr int LockRetryMs = 20;
// A wait on the printer cut short because the program is to end.
constexpr int Stopped = ECANCELED;

// A printer command: /bin/sh -c with the text of DOS_LPT1, in a session of
// its own, so that the hang-up of the program's terminal does not cut it
// short. Its standard error comes back through a pipe, of which only the
// last line is kept for the report.
struct PrinterCommand {
    std::string Text;
    pid_t Pid = -1;
    HostFd Input;   // our end of its standard input (not blocking)
    HostFd Errors;  // the read end of its standard error (not blocking)
    std::string LastLine;
    std::string Partial;  // the line being written
    bool Ended = false;
    int Status = 0;
    bool Reported = false;
    // A wait for it to take its input was cut short: it is not reading, so
    // the program's end does not wait for it either.
    bool Stalled = false;
    // A forked copy of the program inherits the record, not the command.
    pid_t Owner = getpid();
};

// Process-wide by nature: the program's end reaches every command started.
std::vector<std::shared_ptr<PrinterCommand>>& Commands() {
    static std::vector<std::shared_ptr<PrinterCommand>> commands;
    return commands;
}

void Say(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

void KeepErrorBytes(PrinterCommand& command, const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            if (!command.Partial.empty() && command.Partial.back() == '\r') command.Partial.pop_back();
            if (!command.Partial.empty()) command.LastLine = std::move(command.Partial);
            command.Partial.clear();
        } else if (command.Partial.size() < KeptLineBytes) {
            command.Partial += c;
        }
    }
}

// Takes what the command has written to its standard error so far.
void DrainErrors(PrinterCommand& command) {
    char buffer[4096];
    while (command.Errors.IsOpen()) {
        const ssize_t n = ::read(command.Errors.Get(), buffer, sizeof buffer);
        if (n > 0) {
            KeepErrorBytes(command, buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n == 0 || errno != EAGAIN) command.Errors.Reset();
            return;
        }
    }
}

std::string LastErrorLine(const PrinterCommand& command) {
    return command.Partial.empty() ? command.LastLine : command.Partial;
}

// True once the command has ended.
bool Reap(PrinterCommand& command) {
    if (command.Ended) return true;
    int status = 0;
    const pid_t got = WaitChild(command.Pid, status, ChildWait::IfEnded);
    if (got == 0) return false;
    command.Ended = true;
    // Reaped elsewhere: nothing is known of its end, so nothing is reported.
    command.Status = got == command.Pid ? status : 0;
    return true;
}

bool Failed(const PrinterCommand& command) {
    return command.Ended && !(WIFEXITED(command.Status) && WEXITSTATUS(command.Status) == 0);
}

std::string EndOf(const PrinterCommand& command) {
    if (WIFSIGNALED(command.Status)) return "was ended by signal " + std::to_string(WTERMSIG(command.Status));
    return "failed with exit status " + std::to_string(WEXITSTATUS(command.Status));
}

// Why a command that ended with a failure failed: its own last words, else how it ended.
std::string FailureOf(const PrinterCommand& command) {
    const std::string line = LastErrorLine(command);
    return line.empty() ? EndOf(command) : Shown(line);
}

std::string Named(const PrinterCommand& command) { return "The printer command \"" + Shown(command.Text) + "\""; }

// Waits for the command to end while taking its messages. The wait ends
// early, false, on a signal of stopSignals (a signalfd), or, without one
// (-1), when the program is to end.
bool WaitOut(PrinterCommand& command, int stopSignals, Clock::time_point since, bool announce) {
    bool announced = false;
    for (;;) {
        DrainErrors(command);
        if (Reap(command)) break;
        if (announce && !announced && Clock::now() - since >= std::chrono::milliseconds(QuietWaitMs)) {
            Say("Waiting for the printer command \"" + Shown(command.Text) +
                "\" to finish (Ctrl-C leaves it running)...");
            announced = true;
        }
        if (stopSignals < 0) {
            pollfd fds[1] = {{command.Errors.Get(), POLLIN, 0}};
            if (PollUnlessStopped(fds, 1, PollMs) == WaitStopped) {
                command.Stalled = true;
                return false;
            }
            continue;
        }
        pollfd fds[2] = {{command.Errors.Get(), POLLIN, 0}, {stopSignals, POLLIN, 0}};
        if (poll(fds, 2, PollMs) > 0 && (fds[1].revents & POLLIN)) {
            signalfd_siginfo info{};
            [[maybe_unused]] const ssize_t got = ::read(stopSignals, &info, sizeof info);
            return false;
        }
    }
    // What it wrote last, its children may still be writing: only what is there.
    DrainErrors(command);
    command.Errors.Reset();
    return true;
}

// In directory, where a relative path of the command means what it means
// for a printer file.
std::shared_ptr<PrinterCommand> StartCommand(const std::string& text, const std::string& directory, HostFd& reader,
                                             int& error) {
    int errorEnds[2];
    if (pipe2(errorEnds, O_CLOEXEC) != 0) {
        error = DosErrorFromErrno(errno);
        return nullptr;
    }
    HostFd errorReader(errorEnds[0]);
    HostFd errorWriter(errorEnds[1]);
    ChildStart start;
    start.Program = "/bin/sh";
    start.Arguments = {"sh", "-c", text};
    for (char** entry = environ; entry && *entry; ++entry) start.Environment.emplace_back(*entry);
    start.Environment = WithSuiteOnPath(start.Environment, SuiteProgramFolder());
    start.Directory = directory;
    start.NewSession = true;
    // Its output would land on the program's screen.
    HostFd quiet(open("/dev/null", O_WRONLY | O_CLOEXEC));
    start.Descriptors.emplace_back(reader.Get(), STDIN_FILENO);
    if (quiet.IsOpen()) start.Descriptors.emplace_back(quiet.Get(), STDOUT_FILENO);
    start.Descriptors.emplace_back(errorWriter.Get(), STDERR_FILENO);
    pid_t child = -1;
    if (const int failure = StartChild(start, child)) {
        error = DosErrorFromErrno(failure);
        return nullptr;
    }
    fcntl(errorReader.Get(), F_SETFL, fcntl(errorReader.Get(), F_GETFL) | O_NONBLOCK);
    auto command = std::make_shared<PrinterCommand>();
    command->Text = text;
    command->Pid = child;
    command->Errors = std::move(errorReader);
    static bool waitAdded = false;
    if (!waitAdded) AddEndWait(WaitForPrinterCommands);
    waitAdded = true;
    Commands().push_back(command);
    return command;
}

// Writes all of data to fd, which does not block: while the printer takes
// nothing it is waited for, the command's messages (when there is one)
// taken meanwhile, so that neither side blocks the other. 0, an errno, or
// Stopped when the program is to end first. A reader that went away gives
// EPIPE, not a signal.
int WriteWaiting(int fd, const char* data, std::size_t size, PrinterCommand* command) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipeSignal, &previous);
    int error = 0;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) {
            error = n == 0 ? EIO : errno;
            break;
        }
        pollfd fds[2] = {{fd, POLLOUT, 0}, {command ? command->Errors.Get() : -1, POLLIN, 0}};
        const int ready = PollUnlessStopped(fds, 2, -1);
        if (ready == WaitStopped) {
            error = Stopped;
            break;
        }
        if (command && ready > 0 && (fds[1].revents & (POLLIN | POLLHUP))) DrainErrors(*command);
    }
    if (error == EPIPE && !sigismember(&previous, SIGPIPE)) {
        // Takes the pending signal away before it is unblocked.
        const timespec noWait{};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return error;
}

// Holds the printer file for one job, waiting while another program's job
// holds it. 0, or Stopped when the program is to end first. A file system
// that has no locks prints without one.
int LockForJob(int fd) {
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return 0;
        if (PollUnlessStopped(nullptr, 0, LockRetryMs) == WaitStopped) return Stopped;
    }
}

// Why a printer file failed, in the user's words.
std::string Reason(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return "no such directory";
        case EACCES:
        case EPERM: return "permission denied";
        case EISDIR: return "is a directory";
        case ENXIO: return "not ready: nothing reads it";
        case ENOSPC: return "no space left";
        case EDQUOT: return "disk quota exceeded";
        case EROFS: return "read-only file system";
        case EPIPE: return "its reader went away";
        case ELOOP: return "a link where the printer file was";
        case Stopped: return "stopped";
        default: {
            std::string text = std::strerror(error);
            if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
            return text;
        }
    }
}

class PrinterStream : public ByteStream {
public:
    // A file target (fd may be closed: the printer that could not be opened,
    // with its error and the reason).
    PrinterStream(HostFd fd, std::string target, int error = 0, std::string reason = {})
        : fd_(std::move(fd)), target_(std::move(target)), error_(error), reason_(std::move(reason)) {}
    explicit PrinterStream(std::shared_ptr<PrinterCommand> command)
        : command_(std::move(command)), target_("|" + command_->Text) {}
    ~PrinterStream() override {
        // A command still printing finishes in its own time; the program's
        // end waits for it.
        if (command_) command_->Input.Reset();
    }

    int Read(char*, std::size_t, std::size_t& got) override {
        got = 0;
        return 0;
    }

    int Write(const char* data, std::size_t size) override {
        if (error_ != 0) return error_;
        if (command_) return WriteToCommand(data, size);
        if (!fd_.IsOpen()) return DosWriteFault;
        if (int error = WriteWaiting(fd_.Get(), data, size, nullptr)) return Fail(error);
        return 0;
    }

    int Commit() override {
        if (command_) {
            command_->Input.Reset();
            if (!WaitOut(*command_, -1, Clock::now(), false)) return DosWriteFault;
            return Failed(*command_) ? DosWriteFault : 0;
        }
        if (!fd_.IsOpen()) return 0;
        return ::close(fd_.Release()) == 0 ? 0 : DosWriteFault;
    }

    std::string Describe() const override { return "LPT1 (" + target_ + (reason_.empty() ? "" : ": " + reason_) + ")"; }

    int BeginJob() override {
        if (command_ || !fd_.IsOpen()) return 0;
        if (int error = LockForJob(fd_.Get())) return Fail(error);
        return 0;
    }

    int EndJob() override {
        if (command_) return Settle();
        if (fd_.IsOpen()) flock(fd_.Get(), LOCK_UN);
        return 0;
    }

private:
    int WriteToCommand(const char* data, std::size_t size) {
        PrinterCommand& command = *command_;
        if (!command.Input.IsOpen()) return DosWriteFault;
        DrainErrors(command);
        // A command that has ended with a failure takes no more bytes.
        if (Reap(command) && Failed(command)) return CommandFailed();
        if (int error = WriteWaiting(command.Input.Get(), data, size, &command)) {
            if (error == Stopped) command.Stalled = true;
            // Its input closes as it ends: how it ended is the reason.
            if (error == EPIPE && EndsSoon(command) && Failed(command)) return CommandFailed();
            return Fail(error);
        }
        return 0;
    }

    // True when the command ends within a moment.
    static bool EndsSoon(PrinterCommand& command) {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(SettleMs);
        while (!Reap(command) && Clock::now() < deadline) {
            DrainErrors(command);
            pollfd fds[1] = {{command.Errors.Get(), POLLIN, 0}};
            if (PollUnlessStopped(fds, 1, PollMs) == WaitStopped) return false;
        }
        return command.Ended;
    }

    // Waits a moment for the command to take what it was sent, so that one
    // that cannot print (a program not found) is told with this job, not
    // at the program's end.
    int Settle() {
        PrinterCommand& command = *command_;
        if (!command.Input.IsOpen()) return 0;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(SettleMs);
        // Nothing tells when a pipe has been emptied: it is looked at, soon
        // at first, as a command that reads takes it at once.
        for (int wait = 1;; wait = std::min(2 * wait, PollMs)) {
            DrainErrors(command);
            if (Reap(command)) break;
            int unread = 0;
            if (ioctl(command.Input.Get(), FIONREAD, &unread) != 0 || unread == 0) return 0;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return 0;
            pollfd fds[1] = {{command.Errors.Get(), POLLIN, 0}};
            if (PollUnlessStopped(fds, 1, static_cast<int>(std::min<long long>(left, wait))) == WaitStopped) return 0;
        }
        DrainErrors(command);
        if (Failed(command)) return CommandFailed();
        int unread = 0;
        if (ioctl(command.Input.Get(), FIONREAD, &unread) == 0 && unread > 0) return Fail(EPIPE);
        return 0;
    }

    int CommandFailed() {
        DrainErrors(*command_);
        command_->Input.Reset();
        reason_ = FailureOf(*command_);
        return DosWriteFault;
    }

    int Fail(int error) {
        reason_ = Reason(error);
        return DosErrorFromErrno(error == Stopped ? EIO : error, HostOperation::Write);
    }

    HostFd fd_;
    std::shared_ptr<PrinterCommand> command_;
    std::string target_;
    int error_ = 0;
    std::string reason_;
};

// Starts the command with its standard input from a new pipe; writer gets
// the pipe's other end.
std::shared_ptr<PrinterCommand> OpenCommand(const std::string& text, const std::string& directory, HostFd& writer,
                                            int& error) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = DosErrorFromErrno(errno);
        return nullptr;
    }
    HostFd reader(ends[0]);
    writer = HostFd(ends[1]);
    error = 0;
    auto command = StartCommand(text, directory, reader, error);
    if (!command) writer.Reset();
    return command;
}

std::string PrinterFile(const std::string& setting, const std::string& startDirectory) {
    return NormalHostPath(setting.empty() ? DefaultPrinterFile : setting, startDirectory);
}

bool IsCommand(const std::string& setting) { return !setting.empty() && setting[0] == '|'; }

// The program's own descriptors by name (/dev/stdout, /dev/fd/3): the
// kernel's links there lead to what the descriptor holds, often to no path
// at all (a pipe), and nobody else can make them.
bool IsOwnDescriptor(const std::string& path) {
    return path == "/dev/stdout" || path == "/dev/stderr" || path.rfind("/dev/fd/", 0) == 0 ||
           path.rfind("/proc/self/fd/", 0) == 0;
}

// The printer file, opened link by link as a save is: a link of another
// user on the way may be turned to any file of ours at any moment, so it is
// refused. Not blocking: a FIFO without a reader is a printer that is not
// ready, and one that stops reading is waited for as the program allows.
// On failure the DOS error and the reason in the user's words.
HostFd OpenPrinterFile(const std::string& path, int& error, std::string& reason) {
    constexpr int Flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (IsOwnDescriptor(path)) {
        HostFd fd(open(path.c_str(), Flags));
        error = fd.IsOpen() ? 0 : DosErrorFromErrno(errno, HostOperation::Write);
        if (!fd.IsOpen()) reason = Reason(errno);
        return fd;
    }
    PathEnd end;
    std::string foreignLink;
    int hostError = ResolveHops(path, end, &foreignLink);
    if (hostError == ForeignLink) {
        error = DosAccessDenied;
        reason = "refused: a link of another user";
        if (foreignLink != path) reason += " (" + foreignLink + ")";
        return HostFd();
    }
    HostFd fd;
    if (hostError == 0) {
        fd = HostFd(openat(end.Directory.Get(), end.Name.c_str(), Flags | O_CREAT | O_NOFOLLOW, 0666));
        if (!fd.IsOpen()) hostError = errno;
    }
    error = hostError == 0 ? 0 : DosErrorFromErrno(hostError, HostOperation::Write);
    if (hostError != 0) reason = Reason(hostError);
    return fd;
}

}  // namespace

std::unique_ptr<ByteStream> PrinterReadStream(const std::string& setting, const std::string& startDirectory) {
    return std::make_unique<PrinterStream>(HostFd(),
                                           IsCommand(setting) ? setting : PrinterFile(setting, startDirectory));
}

int OpenPrinterStream(const std::string& setting, const std::string& startDirectory,
                      std::unique_ptr<ByteStream>& stream) {
    if (IsCommand(setting)) {
        HostFd writer;
        int error = 0;
        auto command = OpenCommand(setting.substr(1), startDirectory, writer, error);
        if (!command) return error;
        fcntl(writer.Get(), F_SETFL, fcntl(writer.Get(), F_GETFL) | O_NONBLOCK);
        command->Input = std::move(writer);
        stream = std::make_unique<PrinterStream>(std::move(command));
        return 0;
    }
    const std::string path = PrinterFile(setting, startDirectory);
    int error = 0;
    std::string reason;
    HostFd fd = OpenPrinterFile(path, error, reason);
    if (!fd.IsOpen()) {
        stream = std::make_unique<PrinterStream>(HostFd(), path, error, reason);
        return error;
    }
    stream = std::make_unique<PrinterStream>(std::move(fd), path);
    return 0;
}

int OpenPrinterDescriptor(const std::string& setting, const std::string& startDirectory, int& fd) {
    fd = -1;
    HostFd opened;
    if (IsCommand(setting)) {
        int error = 0;
        if (!OpenCommand(setting.substr(1), startDirectory, opened, error)) return error;
    } else {
        int error = 0;
        std::string reason;
        opened = OpenPrinterFile(PrinterFile(setting, startDirectory), error, reason);
        if (!opened.IsOpen()) return error;
        // The program it is handed to expects its writes to block, as on any file.
        fcntl(opened.Get(), F_SETFL, fcntl(opened.Get(), F_GETFL) & ~O_NONBLOCK);
    }
    fd = opened.Release();
    return 0;
}

void WaitForPrinterCommands() {
    auto& commands = Commands();
    std::erase_if(commands, [](const auto& command) { return command->Owner != getpid(); });
    if (commands.empty()) return;
    for (auto& command : commands) command->Input.Reset();

    // Ctrl-C (or the terminal going away) stops the wait whatever this
    // process does with those signals otherwise.
    sigset_t stop, previous;
    sigemptyset(&stop);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop, signal);
    sigprocmask(SIG_BLOCK, &stop, &previous);
    HostFd stopSignals(signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK));
    const Clock::time_point start = Clock::now();
    bool stopped = false;
    for (auto& command : commands) {
        if (command->Stalled) {
            Reap(*command);
            continue;
        }
        if (!WaitOut(*command, stopSignals.Get(), start, true)) {
            stopped = true;
            break;
        }
    }
    stopSignals.Reset();
    sigprocmask(SIG_SETMASK, &previous, nullptr);

    // The terminal has echoed "^C" where the cursor was.
    if (stopped) Say("");
    for (auto& command : commands) {
        if (!command->Ended) {
            if (stopped || command->Stalled) Say(Named(*command) + " is left running.");
        } else if (Failed(*command) && !command->Reported) {
            command->Reported = true;
            Say(Named(*command) + " " + EndOf(*command) + ".");
            const std::string line = LastErrorLine(*command);
            if (!line.empty()) Say(Shown(line));
        }
    }
    std::erase_if(commands, [](const auto& command) { return command->Ended; });
}

}  // namespace velmoria

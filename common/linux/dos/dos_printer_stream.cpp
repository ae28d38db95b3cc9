#include "linux/dos/dos_printer_stream.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "linux/dos/dos_drives.hpp"
#include "linux/dos/dos_errors.hpp"
#include "linux/dos/dos_program_start.hpp"
#include "linux/host_fd.hpp"
#include "linux/host_io.hpp"
#include "machine/program_exit.hpp"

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

// Text from a command shown on the terminal: its control bytes must not act.
std::string Shown(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return shown;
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
    pid_t got;
    while ((got = waitpid(command.Pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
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

std::string Named(const PrinterCommand& command) { return "The printer command \"" + Shown(command.Text) + "\""; }

// Waits for the command while taking its messages; false when a signal in
// stop (when given) came first.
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

std::shared_ptr<PrinterCommand> StartCommand(const std::string& text, HostFd& reader, int& error) {
    int errorEnds[2];
    if (pipe2(errorEnds, O_CLOEXEC) != 0) {
        error = DosErrorFromErrno(errno);
        return nullptr;
    }
    HostFd errorReader(errorEnds[0]);
    HostFd errorWriter(errorEnds[1]);
    const pid_t child = fork();
    if (child < 0) {
        error = DosErrorFromErrno(errno == EAGAIN ? ENOMEM : errno);
        return nullptr;
    }
    if (child == 0) {
        ResetSignalsInChild();
        setsid();
        // Its output would land on the program's screen.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(reader.Get(), STDIN_FILENO);
        if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
        dup2(errorWriter.Get(), STDERR_FILENO);
        execl("/bin/sh", "sh", "-c", text.c_str(), static_cast<char*>(nullptr));
        _exit(127);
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

// Writes all of data to the command, taking its messages whenever it waits
// for us to take them, so that neither side blocks the other.
int WriteToCommand(PrinterCommand& command, const char* data, std::size_t size) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipeSignal, &previous);
    int error = 0;
    while (size > 0) {
        const ssize_t n = ::write(command.Input.Get(), data, size);
        if (n >= 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            error = errno;
            break;
        }
        pollfd fds[2] = {{command.Input.Get(), POLLOUT, 0}, {command.Errors.Get(), POLLIN, 0}};
        if (poll(fds, 2, -1) > 0 && (fds[1].revents & (POLLIN | POLLHUP))) DrainErrors(command);
    }
    if (error == EPIPE && !sigismember(&previous, SIGPIPE)) {
        // Takes the pending signal away before it is unblocked.
        const timespec noWait{};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return error;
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
        if (int error = WriteAllToHost(fd_.Get(), data, size)) return Fail(error);
        return 0;
    }

    int Commit() override {
        if (command_) {
            command_->Input.Reset();
            WaitOut(*command_, -1, Clock::now(), false);
            return Failed(*command_) ? DosWriteFault : 0;
        }
        if (!fd_.IsOpen()) return 0;
        return ::close(fd_.Release()) == 0 ? 0 : DosWriteFault;
    }

    std::string Describe() const override {
        return "LPT1 (" + target_ + (reason_.empty() ? "" : ": " + reason_) + ")";
    }

private:
    int WriteToCommand(const char* data, std::size_t size) {
        PrinterCommand& command = *command_;
        if (!command.Input.IsOpen()) return DosWriteFault;
        DrainErrors(command);
        // A command that has ended with a failure takes no more bytes.
        if (Reap(command) && Failed(command)) {
            command.Input.Reset();
            return DosWriteFault;
        }
        if (int error = velmoria::WriteToCommand(command, data, size)) return DosErrorFromErrno(error, HostOperation::Write);
        return 0;
    }

    int Fail(int error) {
        reason_ = Reason(error);
        return DosErrorFromErrno(error, HostOperation::Write);
    }

    HostFd fd_;
    std::shared_ptr<PrinterCommand> command_;
    std::string target_;
    int error_ = 0;
    std::string reason_;
};

// Starts the command with its standard input from a new pipe; writer gets
// the pipe's other end.
std::shared_ptr<PrinterCommand> OpenCommand(const std::string& text, HostFd& writer, int& error) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = DosErrorFromErrno(errno);
        return nullptr;
    }
    HostFd reader(ends[0]);
    writer = HostFd(ends[1]);
    error = 0;
    auto command = StartCommand(text, reader, error);
    if (!command) writer.Reset();
    return command;
}

std::string PrinterFile(const std::string& setting, const std::string& startDirectory) {
    return NormalHostPath(setting.empty() ? DefaultPrinterFile : setting, startDirectory);
}

bool IsCommand(const std::string& setting) { return !setting.empty() && setting[0] == '|'; }

// Not blocking in the open: a FIFO without a reader is a printer that is not ready.
HostFd OpenPrinterFile(const std::string& path, int& hostError) {
    HostFd fd(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    hostError = fd.IsOpen() ? 0 : errno;
    if (fd.IsOpen()) fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::unique_ptr<ByteStream> PrinterReadStream(const std::string& setting, const std::string& startDirectory) {
    return std::make_unique<PrinterStream>(HostFd(), IsCommand(setting) ? setting
                                                                         : PrinterFile(setting, startDirectory));
}

int OpenPrinterStream(const std::string& setting, const std::string& startDirectory,
                      std::unique_ptr<ByteStream>& stream) {
    if (IsCommand(setting)) {
        HostFd writer;
        int error = 0;
        auto command = OpenCommand(setting.substr(1), writer, error);
        if (!command) return error;
        fcntl(writer.Get(), F_SETFL, fcntl(writer.Get(), F_GETFL) | O_NONBLOCK);
        command->Input = std::move(writer);
        stream = std::make_unique<PrinterStream>(std::move(command));
        return 0;
    }
    const std::string path = PrinterFile(setting, startDirectory);
    int hostError = 0;
    HostFd fd = OpenPrinterFile(path, hostError);
    if (!fd.IsOpen()) {
        const int error = DosErrorFromErrno(hostError, HostOperation::Write);
        stream = std::make_unique<PrinterStream>(HostFd(), path, error, Reason(hostError));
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
        if (!OpenCommand(setting.substr(1), opened, error)) return error;
    } else {
        int hostError = 0;
        opened = OpenPrinterFile(PrinterFile(setting, startDirectory), hostError);
        if (!opened.IsOpen()) return DosErrorFromErrno(hostError, HostOperation::Write);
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
            if (stopped) Say(Named(*command) + " is left running.");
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

#include "dos_printer_stream.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "dos_drives.hpp"
#include "dos_errors.hpp"
#include "dos_file_streams.hpp"
#include "dos_host_fd.hpp"
#include "dos_program_start.hpp"

namespace {

constexpr char DefaultPrinterFile[] = "LPT1.PRN";

class PrinterStream : public ByteStream {
public:
    PrinterStream(HostFd fd, pid_t command, std::string target)
        : fd_(std::move(fd)), command_(command), target_(std::move(target)) {}
    ~PrinterStream() override {
        fd_.Reset();
        // A command still printing finishes on its own; it is not waited for.
        if (command_ > 0) waitpid(command_, nullptr, WNOHANG);
    }

    int Read(char*, std::size_t, std::size_t& got) override {
        got = 0;
        return 0;
    }

    int Write(const char* data, std::size_t size) override {
        if (!fd_.IsOpen()) return DosWriteFault;
        if (CommandFailed()) return DosWriteFault;
        if (int error = WriteAllToHost(fd_.Get(), data, size)) return DosErrorFromErrno(error, HostOperation::Write);
        return 0;
    }

    int Commit() override {
        if (!fd_.IsOpen()) return 0;
        const bool closed = ::close(fd_.Release()) == 0;
        if (command_ <= 0) return closed ? 0 : DosWriteFault;
        int status = 0;
        pid_t got;
        while ((got = waitpid(command_, &status, 0)) < 0 && errno == EINTR) {
        }
        command_ = -1;
        const bool succeeded = got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return succeeded && closed ? 0 : DosWriteFault;
    }

    std::string Describe() const override { return "LPT1 (" + target_ + ")"; }

private:
    // A command that has ended with a failure takes no more bytes.
    bool CommandFailed() {
        if (command_ <= 0) return false;
        int status = 0;
        if (waitpid(command_, &status, WNOHANG) != command_) return false;
        command_ = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return false;
        fd_.Reset();
        return true;
    }

    HostFd fd_;
    pid_t command_;
    std::string target_;
};

int OpenCommand(const std::string& command, std::unique_ptr<ByteStream>& stream) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return DosErrorFromErrno(errno);
    HostFd reader(ends[0]);
    HostFd writer(ends[1]);
    const pid_t child = fork();
    if (child < 0) return DosErrorFromErrno(errno == EAGAIN ? ENOMEM : errno);
    if (child == 0) {
        ResetSignalsInChild();
        // Its messages would land on the program's screen.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(reader.Get(), STDIN_FILENO);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    stream = std::make_unique<PrinterStream>(std::move(writer), child, "|" + command);
    return 0;
}

std::string PrinterFile(const std::string& setting, const std::string& startDirectory) {
    return NormalHostPath(setting.empty() ? DefaultPrinterFile : setting, startDirectory);
}

}  // namespace

std::unique_ptr<ByteStream> PrinterReadStream(const std::string& setting, const std::string& startDirectory) {
    const bool command = !setting.empty() && setting[0] == '|';
    return std::make_unique<PrinterStream>(HostFd(), -1, command ? setting : PrinterFile(setting, startDirectory));
}

int OpenPrinterStream(const std::string& setting, const std::string& startDirectory,
                      std::unique_ptr<ByteStream>& stream) {
    if (!setting.empty() && setting[0] == '|') return OpenCommand(setting.substr(1), stream);
    const std::string path = PrinterFile(setting, startDirectory);
    // Not blocking in the open: a FIFO without a reader is a printer that is not ready.
    HostFd fd(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!fd.IsOpen()) return DosErrorFromErrno(errno, HostOperation::Write);
    fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    stream = std::make_unique<PrinterStream>(std::move(fd), -1, path);
    return 0;
}

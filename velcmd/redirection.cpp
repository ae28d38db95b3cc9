#include "redirection.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>

namespace {

// "nul", "NUL:" and the like.
bool IsDevice(std::string_view name, std::string_view device) {
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    if (name.size() != device.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != device[i]) return false;
    return true;
}

bool IsPrinter(std::string_view name) { return IsDevice(name, "LPT1") || IsDevice(name, "PRN"); }

// CON is the terminal; without one (no controlling terminal) it is the
// interpreter's own standard stream.
int OpenConsole(bool forWriting) {
    const int fd = open("/dev/tty", (forWriting ? O_WRONLY : O_RDONLY) | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return fd;
    return fcntl(forWriting ? STDOUT_FILENO : STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
}

// NUL is nothing; any other name is a file found through the DOS names.
std::string HostPathOf(std::string_view dosName, bool forWriting, DosNames& names) {
    if (IsDevice(dosName, "NUL")) return "/dev/null";
    return forWriting ? names.FileToWrite(dosName) : names.ExistingFile(dosName);
}

}  // namespace


bool OpenRedirections(const ProgramCall& call, DosNames& names, HostFd& input, HostFd& output,
                      std::string& message) {
    if (!call.Input.empty()) {
        if (IsDevice(call.Input, "CON")) {
            input = HostFd(OpenConsole(false));
        } else if (IsPrinter(call.Input)) {
            // The printer gives nothing to read.
            input = HostFd(open("/dev/null", O_RDONLY | O_CLOEXEC));
        } else {
            const std::string path = HostPathOf(call.Input, false, names);
            if (!path.empty()) input = HostFd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        }
        if (input.Get() < 0) {
            message = "File not found";
            return false;
        }
    }
    if (!call.Output.empty()) {
        if (IsDevice(call.Output, "CON")) {
            output = HostFd(OpenConsole(true));
        } else if (IsPrinter(call.Output)) {
            int fd = -1;
            names.OpenPrinter(fd);
            output = HostFd(fd);
        } else {
            const std::string path = HostPathOf(call.Output, true, names);
            const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | (call.Append ? O_APPEND : O_TRUNC);
            if (!path.empty()) output = HostFd(open(path.c_str(), mode, 0666));
        }
        if (output.Get() < 0) {
            message = "File creation error";
            return false;
        }
    }
    return true;
}

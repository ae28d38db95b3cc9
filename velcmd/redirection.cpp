#include "redirection.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "linux/dos/dos_short_names.hpp"

namespace velmoria {

namespace {

enum class DeviceKind { None, Null, Console, Printer, Absent };

struct Device {
    DeviceKind Kind = DeviceKind::None;
    std::string Name;  // upper case, without extension or ":"
};

// A device name with any extension, and a ":" after it or not, names the
// device wherever it stands, as on DOS ("NUL.TXT", "prn:", "SUB\CON.X").
// The serial ports and the printers other than LPT1 have nothing behind
// them here.
Device DeviceOf(std::string_view word) {
    if (!word.empty() && word.back() == ':') word.remove_suffix(1);
    const std::size_t cut = word.find_last_of("\\/:");
    std::string_view name = cut == std::string_view::npos ? word : word.substr(cut + 1);
    name = name.substr(0, name.find('.'));
    const std::string upper = UpperAscii(name);
    const struct {
        const char* Name;
        DeviceKind Kind;
    } devices[] = {
        {"NUL", DeviceKind::Null},     {"CON", DeviceKind::Console}, {"PRN", DeviceKind::Printer},
        {"LPT1", DeviceKind::Printer}, {"AUX", DeviceKind::Absent},  {"COM1", DeviceKind::Absent},
        {"COM2", DeviceKind::Absent},  {"COM3", DeviceKind::Absent}, {"COM4", DeviceKind::Absent},
        {"LPT2", DeviceKind::Absent},  {"LPT3", DeviceKind::Absent},
    };
    for (const auto& device : devices) {
        if (upper == device.Name) return {device.Kind, upper};
    }
    return {};
}

// A device in a directory is there only when the directory is.
Device RedirectionDevice(std::string_view word, DosNames& names) {
    Device device = DeviceOf(word);
    if (device.Kind != DeviceKind::None && word.find_first_of("\\/:") < word.size() - 1 &&
        names.FileToWrite(word).empty()) {
        return {};
    }
    return device;
}

// CON is the terminal; without one (no controlling terminal) it is the
// interpreter's own standard stream.
int OpenConsole(bool forWriting) {
    const int fd = open("/dev/tty", (forWriting ? O_WRONLY : O_RDONLY) | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return fd;
    return fcntl(forWriting ? STDOUT_FILENO : STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
}

// DOS's word for a device with nothing behind it; the call fails, as the
// critical error is answered, and the program does not run.
std::string NotReady(const Device& device, bool forWriting) {
    return std::string("Not ready error ") + (forWriting ? "writing" : "reading") + " device " + device.Name;
}

}  // namespace

bool OpenRedirections(const ProgramCall& call, DosNames& names, HostFd& input, HostFd& output, std::string& message) {
    if (!call.Input.empty()) {
        const Device device = RedirectionDevice(call.Input, names);
        switch (device.Kind) {
            case DeviceKind::Console: input = HostFd(OpenConsole(false)); break;
            // The printer gives nothing to read.
            case DeviceKind::Null:
            case DeviceKind::Printer: input = HostFd(open("/dev/null", O_RDONLY | O_CLOEXEC)); break;
            case DeviceKind::Absent: message = NotReady(device, false); return false;
            case DeviceKind::None: {
                const std::string path = names.ExistingFile(call.Input);
                if (!path.empty()) input = HostFd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
                break;
            }
        }
        if (input.Get() < 0) {
            message = "File not found";
            return false;
        }
    }
    if (!call.Output.empty()) {
        const Device device = RedirectionDevice(call.Output, names);
        switch (device.Kind) {
            case DeviceKind::Console: output = HostFd(OpenConsole(true)); break;
            case DeviceKind::Null: output = HostFd(open("/dev/null", O_WRONLY | O_CLOEXEC)); break;
            case DeviceKind::Printer: {
                int fd = -1;
                names.OpenPrinter(fd);
                output = HostFd(fd);
                break;
            }
            case DeviceKind::Absent: message = NotReady(device, true); return false;
            case DeviceKind::None: {
                const std::string path = names.FileToWrite(call.Output);
                const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | (call.Append ? O_APPEND : O_TRUNC);
                if (!path.empty()) output = HostFd(open(path.c_str(), mode, 0666));
                break;
            }
        }
        if (output.Get() < 0) {
            message = "File creation error";
            return false;
        }
    }
    return true;
}

}  // namespace velmoria

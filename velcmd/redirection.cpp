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

}  // namespace

FileHandle::~FileHandle() {
    if (fd_ >= 0) close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

std::string RedirectionHostPath(std::string_view dosName, bool forWriting, DosNames& names) {
    if (IsDevice(dosName, "NUL")) return "/dev/null";
    if (IsDevice(dosName, "CON")) return "/dev/tty";
    return forWriting ? names.FileToWrite(dosName) : names.ExistingFile(dosName);
}

bool OpenRedirections(const ProgramCall& call, DosNames& names, FileHandle& input, FileHandle& output,
                      std::string& message) {
    if (!call.Input.empty()) {
        const std::string path = RedirectionHostPath(call.Input, false, names);
        if (!path.empty()) input = FileHandle(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (input.Get() < 0) {
            message = "File not found";
            return false;
        }
    }
    if (!call.Output.empty()) {
        const std::string path = RedirectionHostPath(call.Output, true, names);
        const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | (call.Append ? O_APPEND : O_TRUNC);
        if (!path.empty()) output = FileHandle(open(path.c_str(), mode, 0666));
        if (output.Get() < 0) {
            message = "File creation error";
            return false;
        }
    }
    return true;
}

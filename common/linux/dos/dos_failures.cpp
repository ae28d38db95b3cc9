#include "linux/dos/dos_failures.hpp"

#include <cstring>
#include <utility>

#include "linux/dos/dos_errors.hpp"
#include "machine/runtime_error.hpp"

namespace velmoria {

namespace {

struct HostError {
    int HostErrno = 0;
    int Dos = 0;
};

HostError lastHostError;

struct DosReason {
    int Dos;
    const char* Words;
};

constexpr DosReason DosReasons[] = {
    {1, "invalid function"},
    {2, "file not found"},
    {3, "path not found"},
    {DosTooManyOpenFiles, "too many open files"},
    {DosAccessDenied, "access denied"},
    {DosInsufficientMemory, "not enough memory"},
    {DosWriteProtected, "write-protected"},
    {DosDriveNotReady, "drive not ready"},
    {DosWriteFault, "write fault"},
    {DosReadFault, "read fault"},
};

std::string Reason(int dosError) {
    if (lastHostError.Dos == dosError && lastHostError.HostErrno != 0) {
        // In the host's own words, and never translated: the rest of the
        // line is English too.
        const char* words = strerrordesc_np(lastHostError.HostErrno);
        std::string reason = words ? words : "error " + std::to_string(lastHostError.HostErrno);
        if (reason.size() > 1 && reason[0] >= 'A' && reason[0] <= 'Z' && !(reason[1] >= 'A' && reason[1] <= 'Z')) {
            reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
        }
        return reason;
    }
    for (const DosReason& row : DosReasons) {
        if (row.Dos == dosError) return row.Words;
    }
    return "DOS error " + std::to_string(dosError);
}

std::string_view LastComponent(std::string_view path, std::string_view separators) {
    const std::size_t split = path.find_last_of(separators);
    return split == std::string_view::npos ? path : path.substr(split + 1);
}

std::string_view HostDirectory(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    return slash == 0 ? std::string_view("/") : path.substr(0, slash);
}

class NotingStream : public ByteStream {
public:
    NotingStream(std::unique_ptr<ByteStream> inner, FileAction action, std::string dosName)
        : inner_(std::move(inner)), action_(action), dosName_(std::move(dosName)) {}

    int Read(char* buffer, std::size_t size, std::size_t& got) override {
        ForgetHostError();
        return Noted(inner_->Read(buffer, size, got));
    }
    int Write(const char* data, std::size_t size) override {
        ForgetHostError();
        return Noted(inner_->Write(data, size));
    }
    int Commit() override {
        ForgetHostError();
        return Noted(inner_->Commit());
    }
    std::string Describe() const override { return inner_->Describe(); }

private:
    int Noted(int error) {
        if (error != 0) NoteFileFailure(action_, dosName_, inner_->Describe(), error);
        return error;
    }

    std::unique_ptr<ByteStream> inner_;
    FileAction action_;
    std::string dosName_;
};

}  // namespace

void RememberHostError(int hostErrno, int dosError) { lastHostError = {hostErrno, dosError}; }

void ForgetHostError() { lastHostError = {}; }

std::string FileFailureText(FileAction action, std::string_view dosName, std::string_view hostPath, int dosError) {
    std::string text(hostPath.empty() ? dosName : LastComponent(dosName, "\\/:"));
    text += action == FileAction::Save ? " could not be saved" : " could not be read";
    if (!hostPath.empty()) {
        text += action == FileAction::Save ? " in " : " from ";
        text += HostDirectory(hostPath);
    }
    text += ": ";
    text += Reason(dosError);
    return text;
}

void NoteFileFailure(FileAction action, std::string_view dosName, std::string_view hostPath, int dosError) {
    NoteFailureExplanation(dosError, FileFailureText(action, dosName, hostPath, dosError));
}

std::unique_ptr<ByteStream> NotingFailures(std::unique_ptr<ByteStream> stream, FileAction action, std::string dosName) {
    return std::make_unique<NotingStream>(std::move(stream), action, std::move(dosName));
}

}  // namespace velmoria

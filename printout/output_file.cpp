#include "output_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace velmoria {

namespace {

// A new file not yet in place is removed when a signal ends the program:
// it would otherwise stay beside the file it was to replace.
char pendingName[PATH_MAX];
volatile sig_atomic_t pending = 0;
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RemovePending(int signal) {
    if (pending) unlink(pendingName);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

void WatchForEndingSignals() {
    for (int signal : EndingSignals) {
        struct sigaction old {};
        sigaction(signal, nullptr, &old);
        if (old.sa_handler != SIG_DFL) continue;  // an ignored signal stays ignored
        struct sigaction handler {};
        handler.sa_handler = RemovePending;
        sigaction(signal, &handler, nullptr);
    }
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path, std::FILE* standard) : path_(std::move(path)), standard_(standard) {}

OutputFile::~OutputFile() {
    if (file_) std::fclose(file_);
    RemoveTemporary();
}

bool OutputFile::Fail(int error) {
    if (!failed_) reason_ = std::strerror(error);
    failed_ = true;
    return false;
}

void OutputFile::RemoveTemporary() {
    if (temporary_.empty()) return;
    pending = 0;
    unlink(temporary_.c_str());
    temporary_.clear();
}

bool OutputFile::Open() {
    struct stat existing {};
    const bool exists = stat(path_.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or FIFO takes the bytes as they come.
        const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return Fail(errno);
        file_ = fdopen(fd, "wb");
        if (!file_) {
            const int error = errno;
            close(fd);
            return Fail(error);
        }
        return true;
    }
    target_ = path_;
    mode_t mode = NewFileMode();
    if (exists) {
        // A file the user may not write stays as it is, as it would if it
        // were written in place.
        if (access(path_.c_str(), W_OK) != 0) return Fail(errno);
        // Through a link, the file it leads to is replaced and the link stays.
        char resolved[PATH_MAX];
        if (realpath(path_.c_str(), resolved)) target_ = resolved;
        mode = existing.st_mode & 07777;
    }
    const auto slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string name = folder + "." + base + ".XXXXXX";
    if (name.size() >= sizeof pendingName) return Fail(ENAMETOOLONG);
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    temporary_ = name;
    std::memcpy(pendingName, name.c_str(), name.size() + 1);
    pending = 1;
    WatchForEndingSignals();
    if (exists && fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        // Only root may give a file away; the user's own file keeps its owner anyway.
    }
    file_ = fdopen(fd, "wb");
    if (!file_ || fchmod(fd, mode) != 0) {
        const int error = errno;
        if (!file_) close(fd);
        return Fail(error);
    }
    return true;
}

bool OutputFile::Write(std::string_view bytes) {
    if (failed_) return false;
    std::FILE* to = standard_;
    if (!path_.empty()) {
        if (!file_ && !Open()) return false;
        to = file_;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), to) != bytes.size()) return Fail(errno);
    return true;
}

bool OutputFile::Complete() {
    if (failed_) return false;
    if (path_.empty()) return std::fflush(standard_) == 0 || Fail(errno);
    if (!file_) return true;  // nothing was written
    std::FILE* file = file_;
    file_ = nullptr;
    const bool flushed = std::fflush(file) == 0;
    int error = errno;
    // A full disk may show only now; and the new file must be on the disk
    // before it takes the old one's name.
    bool synced = true;
    if (flushed && !temporary_.empty() && fsync(fileno(file)) != 0 && errno != EINVAL) {
        synced = false;
        error = errno;
    }
    const bool closed = std::fclose(file) == 0;
    if (!closed && flushed && synced) error = errno;
    if (!flushed || !synced || !closed) return Fail(error);
    if (temporary_.empty()) return true;
    if (rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(errno);
    pending = 0;
    temporary_.clear();
    return true;
}

bool IsSameRegularFile(int fd, const std::string& path) {
    struct stat a {};
    struct stat b {};
    return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && S_ISREG(a.st_mode) && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool IsSameRegularFile(int fd, int other) {
    struct stat a {};
    struct stat b {};
    return fstat(fd, &a) == 0 && fstat(other, &b) == 0 && S_ISREG(a.st_mode) && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace velmoria

#include "dos_file_streams.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "dos_errors.hpp"
#include "dos_host_fd.hpp"
#include "program_exit.hpp"

namespace {

constexpr int FileNotFound = 2;
constexpr int MaxLinkHops = 40;
constexpr std::size_t MaxTemporaryBase = 200;

class FileReadStream : public ByteStream {
public:
    FileReadStream(HostFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

    int Read(char* buffer, std::size_t size, std::size_t& got) override {
        got = 0;
        for (;;) {
            const ssize_t n = ::read(fd_.Get(), buffer, size);
            if (n >= 0) {
                got = static_cast<std::size_t>(n);
                return 0;
            }
            if (errno != EINTR) return DosErrorFromErrno(errno, HostOperation::Read);
        }
    }
    int Write(const char*, std::size_t) override { return DosAccessDenied; }
    int Commit() override { return 0; }
    std::string Describe() const override { return path_; }

private:
    HostFd fd_;
    std::string path_;
};

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a save writes: path itself, or the end of its chain of links
// (which need not exist yet).
int FollowLinks(std::string path, std::string& target) {
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            target = path;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = path;
            return 0;
        }
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t n = readlink(path.c_str(), link.data(), PATH_MAX);
        if (n < 0) return errno;
        std::string next(link.data(), static_cast<std::size_t>(n));
        path = !next.empty() && next[0] == '/' ? next : DirectoryOf(path) + "/" + next;
    }
    return ELOOP;
}

void SyncDirectory(const std::string& directory) {
    HostFd dir(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename is done; a file system that cannot sync directories
    // still holds the new file.
    if (dir.IsOpen()) fsync(dir.Get());
}

mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

class SafeSaveStream : public ByteStream {
public:
    SafeSaveStream(HostFd fd, std::string target, std::string temporary)
        : fd_(std::move(fd)), target_(std::move(target)), temporary_(std::move(temporary)),
          hook_([this](int, std::string_view) { Discard(); }) {}
    ~SafeSaveStream() override { Discard(); }

    int Read(char*, std::size_t, std::size_t& got) override {
        got = 0;
        return DosAccessDenied;
    }

    int Write(const char* data, std::size_t size) override {
        if (!fd_.IsOpen()) return DosAccessDenied;
        if (int error = WriteAllToHost(fd_.Get(), data, size)) return DosErrorFromErrno(error, HostOperation::Write);
        return 0;
    }

    int Commit() override {
        if (!fd_.IsOpen()) return DosAccessDenied;
        if (fsync(fd_.Get()) != 0) return Fail(errno, HostOperation::Write);
        if (::close(fd_.Release()) != 0) return Fail(errno, HostOperation::Write);
        if (rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(errno, HostOperation::Other);
        temporary_.clear();
        SyncDirectory(DirectoryOf(target_));
        return 0;
    }

    std::string Describe() const override { return target_; }

    // The old file's mode and, where the user may keep it, its owner; a new
    // file gets the usual mode under the umask.
    void KeepPermissions(const struct stat* old) {
        if (!old) {
            fchmod(fd_.Get(), 0666 & ~CurrentUmask());
            return;
        }
        if (fchown(fd_.Get(), old->st_uid, old->st_gid) != 0) {
            // Only root may give a file away; the owner then becomes the user.
        }
        fchmod(fd_.Get(), old->st_mode & 07777);
    }

private:
    int Fail(int error, HostOperation operation) {
        Discard();
        return DosErrorFromErrno(error, operation);
    }

    void Discard() {
        fd_.Reset();
        if (!temporary_.empty()) unlink(temporary_.c_str());
        temporary_.clear();
    }

    HostFd fd_;
    std::string target_;
    std::string temporary_;  // empty once renamed or removed
    ScopedExitHook hook_;
};

}  // namespace

int WriteAllToHost(int fd, const char* data, std::size_t size) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipeSignal, &previous);
    int error = 0;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    if (error == EPIPE && !sigismember(&previous, SIGPIPE)) {
        // Takes the pending signal away before it is unblocked.
        const timespec noWait{};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return error;
}

int OpenFileReadStream(const std::string& hostPath, bool trusted, std::unique_ptr<ByteStream>& stream) {
    // Looked at before it is opened: opening a device may do something.
    struct stat st {};
    if (stat(hostPath.c_str(), &st) != 0) return DosErrorFromErrno(errno);
    if (!S_ISREG(st.st_mode)) return FileNotFound;
    HostFd fd(open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.IsOpen()) return DosErrorFromErrno(errno);
    if (fstat(fd.Get(), &st) != 0) return DosErrorFromErrno(errno);
    if (!S_ISREG(st.st_mode)) return FileNotFound;
    if (trusted && ((st.st_uid != geteuid() && st.st_uid != 0) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
        return FileNotFound;
    }
    fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    stream = std::make_unique<FileReadStream>(std::move(fd), hostPath);
    return 0;
}

int CreateSafeSaveStream(const std::string& hostPath, std::unique_ptr<ByteStream>& stream) {
    std::string target;
    if (int error = FollowLinks(hostPath, target)) return DosErrorFromErrno(error);
    struct stat old {};
    const bool replacing = stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? DosErrorFromErrno(EISDIR) : DosAccessDenied;
    // The rename would replace a file the user may not write: DOS refuses
    // to create over a read-only file, and so do we.
    if (replacing && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return DosErrorFromErrno(errno);

    const std::size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = DirectoryOf(target) + "/." + base.substr(0, MaxTemporaryBase) + ".XXXXXX";
    HostFd fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.IsOpen()) return DosErrorFromErrno(errno, HostOperation::Write);
    auto save = std::make_unique<SafeSaveStream>(std::move(fd), target, temporary);
    save->KeepPermissions(replacing ? &old : nullptr);
    stream = std::move(save);
    return 0;
}

#include "linux/dos/recovery_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "linux/dos/link_hops.hpp"
#include "linux/host_fd.hpp"
#include "linux/host_io.hpp"
#include "machine/runtime_error.hpp"

namespace velmoria {

namespace {

constexpr std::size_t MaxRecoveryName = 240;
constexpr int MaxNumbered = 1000;
constexpr int MaxDepth = 64;

std::string ValueOf(const std::vector<std::string>& environment, std::string_view name) {
    for (const std::string& entry : environment) {
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=') {
            return entry.substr(name.size() + 1);
        }
    }
    return {};
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The directory at path, made with any missing above it.
HostFd OpenOwnDirectory(const std::string& path, int depth = 0) {
    PathEnd end;
    int error = ResolveHops(path, end);
    if (error == ENOENT && depth < MaxDepth) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0) return {};
        if (!OpenOwnDirectory(path.substr(0, slash), depth + 1).IsOpen()) return {};
        error = ResolveHops(path, end);
    }
    if (error == EISDIR) return HostFd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (error != 0) return {};
    const bool made = mkdirat(end.Directory.Get(), end.Name.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) return {};
    HostFd directory(openat(end.Directory.Get(), end.Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (directory.IsOpen() && made) fchmod(directory.Get(), 0700);
    return directory;
}

// "/srv/apps/MENU.SYS" is "%srv%apps%MENU.SYS": the file and where it was.
std::string RecoveryName(const std::string& hostPath) {
    std::string name = hostPath;
    for (char& c : name) {
        if (c == '/') c = '%';
    }
    if (name.size() > MaxRecoveryName) name.erase(0, name.size() - MaxRecoveryName);
    return name;
}

std::string Shown(const RecoveryPlace& place, const std::string& path) {
    const std::string& home = place.Home;
    if (home.size() > 1 && path.size() > home.size() && path.compare(0, home.size(), home) == 0 &&
        path[home.size()] == '/') {
        return "~" + path.substr(home.size());
    }
    return path;
}

// Writes contents to a new file (0600) in the place's directory, made 0700
// with any missing above it and reached through no link of another user.
// The file is named after hostPath, its directory and name, and never
// replaces an older one. Returns the path as the user is to read it, or ""
// when nothing could be kept.
std::string KeepForRecovery(const RecoveryPlace& place, const std::string& hostPath, std::string_view contents) {
    if (place.Directory.empty()) return {};
    const HostFd directory = OpenOwnDirectory(place.Directory);
    struct stat st {};
    // Only a directory of the user's own keeps what the user typed.
    if (!directory.IsOpen() || fstat(directory.Get(), &st) != 0 || st.st_uid != geteuid()) return {};
    const std::string base = RecoveryName(hostPath);
    for (int number = 0; number < MaxNumbered; ++number) {
        const std::string name = number == 0 ? base : base + "." + std::to_string(number);
        HostFd file(openat(directory.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.IsOpen()) {
            if (errno == EEXIST) continue;
            return {};
        }
        fchmod(file.Get(), 0600);
        if (WriteAllToHost(file.Get(), contents.data(), contents.size()) != 0 || fsync(file.Get()) != 0 ||
            ::close(file.Release()) != 0) {
            unlinkat(directory.Get(), name.c_str(), 0);
            return {};
        }
        return Shown(place, place.Directory + "/" + name);
    }
    return {};
}

class KeepingStream : public ByteStream {
public:
    KeepingStream(std::unique_ptr<ByteStream> save, int createError, RecoveryPlace place, std::string hostPath)
        : save_(std::move(save)),
          error_(save_ ? 0 : createError),
          place_(std::move(place)),
          hostPath_(std::move(hostPath)) {}

    int Read(char* buffer, std::size_t size, std::size_t& got) override {
        got = 0;
        return save_ ? save_->Read(buffer, size, got) : error_;
    }

    int Write(const char* data, std::size_t size) override {
        kept_.append(data, size);
        if (error_ == 0) error_ = save_->Write(data, size);
        return 0;
    }

    int Commit() override {
        const int error = error_ != 0 ? error_ : save_->Commit();
        if (error == 0) return 0;
        // Nothing half-saved stays behind the recovery file.
        save_.reset();
        const std::string where = KeepForRecovery(place_, hostPath_, kept_);
        ExtendFailureExplanation(error,
                                 where.empty() ? "; your changes could not be kept" : "; your changes are in " + where);
        kept_.clear();
        return error;
    }

    std::string Describe() const override { return save_ ? save_->Describe() : hostPath_; }

private:
    std::unique_ptr<ByteStream> save_;
    int error_;
    RecoveryPlace place_;
    std::string hostPath_;
    std::string kept_;
};

}  // namespace

RecoveryPlace RecoveryPlaceFrom(const std::vector<std::string>& environment) {
    RecoveryPlace place;
    const std::string home = WithoutTrailingSlashes(ValueOf(environment, "HOME"));
    if (!home.empty() && home[0] == '/') place.Home = home;
    const std::string state = WithoutTrailingSlashes(ValueOf(environment, "XDG_STATE_HOME"));
    if (!state.empty() && state[0] == '/') {
        place.Directory = state + "/velmoria";
    } else if (!place.Home.empty()) {
        place.Directory = (place.Home == "/" ? "" : place.Home) + "/.local/state/velmoria";
    }
    return place;
}

std::unique_ptr<ByteStream> KeepingForRecovery(std::unique_ptr<ByteStream> save, int createError, RecoveryPlace place,
                                               std::string hostPath) {
    return std::make_unique<KeepingStream>(std::move(save), createError, std::move(place), std::move(hostPath));
}

}  // namespace velmoria

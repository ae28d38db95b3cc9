#include "linux/dos/link_hops.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <vector>

namespace velmoria {

namespace {

// The path walked so far, for naming a refused link.
std::string Joined(const std::string& walked, const std::string& name) {
    if (walked.empty() || walked == "/") return walked + name;
    return walked + "/" + name;
}

}  // namespace

void PushPathNames(const std::string& path, std::deque<std::string>& names) {
    std::deque<std::string> front;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t slash = path.find('/', begin);
        if (slash == std::string::npos) slash = path.size();
        std::string name = path.substr(begin, slash - begin);
        if (!name.empty() && name != ".") front.push_back(std::move(name));
        begin = slash + 1;
    }
    names.insert(names.begin(), front.begin(), front.end());
}

bool IsForeignOwner(uid_t owner) { return owner != geteuid() && owner != 0; }

int ResolveHops(const std::string& path, PathEnd& end, std::string* foreignLink) {
    const bool absolute = !path.empty() && path[0] == '/';
    HostFd directory(open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!directory.IsOpen()) return errno;
    std::string walked = absolute ? "/" : "";
    std::deque<std::string> names;
    PushPathNames(path, names);
    if (names.empty()) return EISDIR;
    int hops = 0;
    while (!names.empty()) {
        std::string name = std::move(names.front());
        names.pop_front();
        HostFd entry(openat(directory.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry.IsOpen()) {
            if (errno != ENOENT || !names.empty()) return errno;
            end = {std::move(directory), std::move(name)};
            return 0;
        }
        struct stat st {};
        if (fstat(entry.Get(), &st) != 0) return errno;
        if (S_ISLNK(st.st_mode)) {
            if (IsForeignOwner(st.st_uid)) {
                if (foreignLink) *foreignLink = Joined(walked, name);
                return ForeignLink;
            }
            if (++hops > MaxLinkHops) return ELOOP;
            std::vector<char> link(PATH_MAX + 1);
            const ssize_t n = readlinkat(entry.Get(), "", link.data(), PATH_MAX);
            if (n < 0) return errno;
            const std::string target(link.data(), static_cast<std::size_t>(n));
            if (!target.empty() && target[0] == '/') {
                directory = HostFd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!directory.IsOpen()) return errno;
                walked = "/";
            }
            PushPathNames(target, names);
            if (names.empty()) return EISDIR;
            continue;
        }
        if (names.empty()) {
            end = {std::move(directory), std::move(name)};
            return 0;
        }
        if (!S_ISDIR(st.st_mode)) return ENOTDIR;
        directory = std::move(entry);
        walked = Joined(walked, name);
    }
    return EISDIR;
}

}  // namespace velmoria

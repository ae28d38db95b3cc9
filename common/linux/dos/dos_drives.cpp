#include "linux/dos/dos_drives.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <climits>

#include "linux/dos/dos_short_names.hpp"
#include "linux/dos/link_hops.hpp"
#include "linux/host_io.hpp"

namespace velmoria {

namespace {

constexpr std::size_t LabelLength = 11;

std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The directory a resolved path ends at, by the name the kernel has for
// it (no link on the way), so it compares with the working directory the
// kernel reports; as given where it is missing.
std::string PhysicalPath(const PathEnd& end, const std::string& given) {
    HostFd directory(openat(end.Directory.Get(), end.Name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory.IsOpen()) return given;
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(directory.Get());
    const ssize_t n = readlink(link.c_str(), path, sizeof path);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof path) || path[0] != '/') return given;
    return std::string(path, static_cast<std::size_t>(n));
}

}  // namespace

std::string NormalHostPath(std::string_view path, const std::string& base) {
    std::vector<std::string_view> names;
    auto add = [&](std::string_view text) {
        for (std::string_view name : SplitAt(text, '/')) {
            if (name.empty() || name == ".") continue;
            if (name == "..") {
                if (!names.empty()) names.pop_back();
            } else {
                names.push_back(name);
            }
        }
    };
    if (path.empty() || path.front() != '/') add(base);
    add(path);
    std::string out;
    for (std::string_view name : names) {
        out += '/';
        out += name;
    }
    return out.empty() ? "/" : out;
}

DriveTable ParseDrives(std::string_view text, const std::string& base) {
    DriveTable drives;
    drives['C' - 'A'] = DosDrive{true, std::string(1, '/'), {}, {}};
    for (std::string_view item : SplitAt(text, ';')) {
        item = Trim(item);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view letter = Trim(item.substr(0, equals));
        if (letter.size() != 1) continue;
        const char upper = UpperAscii(letter)[0];
        if (upper < 'A' || upper > 'Z') continue;
        std::string_view path = Trim(item.substr(equals + 1));
        std::string_view label;
        const std::size_t colon = path.rfind(':');
        if (colon != std::string_view::npos) {
            label = Trim(path.substr(colon + 1));
            path = Trim(path.substr(0, colon));
        }
        DosDrive& drive = drives[upper - 'A'];
        drive = DosDrive{};
        if (path.empty()) continue;
        drive.Mapped = true;
        drive.Root = NormalHostPath(path, base);
        drive.Label = UpperAscii(label.substr(0, LabelLength));
    }
    return drives;
}

std::vector<std::string> ResolveDriveRoots(DriveTable& drives) {
    std::vector<std::string> refused;
    for (int i = 0; i < DriveLetters; ++i) {
        DosDrive& drive = drives[i];
        if (!drive.Mapped) continue;
        PathEnd end;
        std::string link;  // as the walk reached it: ".." there is the parent of what it named
        const int error = ResolveHops(drive.Root, end, &link);
        if (error == ForeignLink) {
            refused.push_back(
                "Drive " + std::string(1, static_cast<char>('A' + i)) + ": left out: " + Shown(drive.Root) +
                " is reached through a link owned by another user (" + Shown(NormalHostPath(link, "/")) + ")");
            drive = DosDrive{};
        } else if (error == 0) {
            drive.Root = PhysicalPath(end, drive.Root);
        }
    }
    return refused;
}

int DriveCount(const DriveTable& drives) {
    int count = 5;
    for (int i = 0; i < DriveLetters; ++i) {
        if (drives[i].Mapped && i + 1 > count) count = i + 1;
    }
    return count;
}

bool LocateHostDirectory(const DriveTable& drives, std::string_view hostDirectory, int& drive,
                         std::vector<std::string>& below) {
    int best = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < DriveLetters; ++i) {
        if (!drives[i].Mapped) continue;
        const std::string& root = drives[i].Root;
        const bool holds = root == "/" || (hostDirectory.substr(0, root.size()) == root &&
                                           (hostDirectory.size() == root.size() || hostDirectory[root.size()] == '/'));
        const std::size_t length = root == "/" ? 0 : root.size();
        if (holds && (best < 0 || length > bestLength)) {
            best = i;
            bestLength = length;
        }
    }
    if (best < 0) return false;
    drive = best;
    below.clear();
    for (std::string_view name : SplitAt(hostDirectory.substr(bestLength), '/')) {
        if (!name.empty()) below.emplace_back(name);
    }
    return true;
}

std::string JoinHostPath(const std::string& root, const std::vector<std::string>& names) {
    std::string path = root == "/" ? std::string() : root;
    for (const std::string& name : names) {
        path += '/';
        path += name;
    }
    return path.empty() ? "/" : path;
}

}  // namespace velmoria

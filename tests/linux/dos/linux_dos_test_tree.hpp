#pragma once
// A temporary host tree for the DOS service tests, with what they look at
// in it and the configuration that makes it drive C:.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "linux/dos/linux_dos.hpp"
#include "temp_tree.hpp"

namespace velmoria {

class TestTree : public TempTree {
public:
    // Names in the directory, dot files included.
    std::vector<std::string> Names(const std::string& relative) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path(relative))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The tree as drive C:, started in the directory given.
    LinuxDosConfig Config(const std::string& start = {}, const std::string& moreDrives = {}) const {
        LinuxDosConfig config;
        config.Drives = "C=" + Root() + (moreDrives.empty() ? "" : ";" + moreDrives);
        config.StartDirectory = Path(start);
        config.Printer = Path("printer.out");
        return config;
    }
};

// Every name a search returns, in order.
inline std::vector<std::string> SearchNames(DosServices& dos, std::string_view pattern, uint8_t attribute) {
    std::vector<std::string> names;
    SearchRecord record;
    for (int result = dos.FindFirst(pattern, attribute, record); result == 0; result = dos.FindNext(record)) {
        names.push_back(record.Name);
    }
    return names;
}

// A second user for the tests of links that belong to someone else: only
// root can make one, or give it a link. Empty when it cannot be had.
inline std::optional<std::pair<uid_t, gid_t>> OtherUser() {
    constexpr const char* Name = "velmoria-test-other";
    if (geteuid() != 0) return std::nullopt;
    if (getpwnam(Name) == nullptr) {
        const std::string command = std::string("cd / && useradd -M -N ") + Name + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 && getpwnam(Name) == nullptr) return std::nullopt;
    }
    const passwd* user = getpwnam(Name);
    if (user == nullptr) return std::nullopt;
    return std::make_pair(user->pw_uid, user->pw_gid);
}

// A link of a test's table of links, and whose it is.
enum class LinkOwner { Self, Root, Other };
struct LinkHop {
    const char* Link;  // relative to the tree
    const char* Target;
    LinkOwner By;
};

inline bool NeedsOtherUser(const std::vector<LinkHop>& links) {
    return std::any_of(links.begin(), links.end(), [](const LinkHop& h) { return h.By != LinkOwner::Self; });
}

// Makes the links, each owned by whom it says; false when one cannot be given
// to its owner.
inline bool MakeLinks(TestTree& tree, const std::vector<LinkHop>& links,
                      const std::optional<std::pair<uid_t, gid_t>>& other) {
    for (const LinkHop& hop : links) {
        tree.Link(hop.Link, hop.Target);
        const bool theirs = hop.By == LinkOwner::Other;
        const uid_t uid = theirs ? other->first : hop.By == LinkOwner::Root ? 0 : geteuid();
        const gid_t gid = theirs ? other->second : hop.By == LinkOwner::Root ? 0 : getegid();
        if (lchown(tree.Path(hop.Link).c_str(), uid, gid) != 0) return false;
    }
    return true;
}

}  // namespace velmoria

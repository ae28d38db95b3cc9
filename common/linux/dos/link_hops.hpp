#pragma once
// Paths resolved one name and one link at a time, each opened without
// following links, so that a link swapped after it was judged is never
// followed and a link of another user is never trusted.
#include <sys/types.h>

#include <deque>
#include <string>

#include "linux/host_fd.hpp"

namespace velmoria {

// Only the user's own links and root's are followed: anyone else's may be
// turned to another file at any moment.
bool IsForeignOwner(uid_t owner);

// The entry a path ends at: the directory holding it and its name there
// (which need not exist).
struct PathEnd {
    HostFd Directory;
    std::string Name;
};

constexpr int ForeignLink = -1;

// The most links a path may lead through, as the kernel allows.
constexpr int MaxLinkHops = 40;

// The names of a path or a link's target, in front of those still to walk
// ("" and "." dropped).
void PushPathNames(const std::string& path, std::deque<std::string>& names);

// 0, an errno, or ForeignLink when a link of another user is on the way (a
// link in the directories above counts as much as the last one). A path
// that names a directory itself ("/", "..") gives EISDIR. foreignLink, when
// given, receives the path of the refused link as the walk reached it.
int ResolveHops(const std::string& path, PathEnd& end, std::string* foreignLink = nullptr);

}  // namespace velmoria

#pragma once
// DOS attributes, sizes and times of host directory entries.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmoria {

struct HostUser {
    uid_t Uid = 0;
    std::vector<gid_t> Groups;  // the effective group first

    static HostUser Current();
    // From the permission bits, as the kernel decides for this user.
    bool MayWrite(const struct stat& st) const;
};

// Devices of the kernel pseudo file systems (proc, sysfs, devtmpfs, ...)
// mounted now, sorted.
std::vector<dev_t> PseudoFileSystemDevices();

struct EntryFacts {
    uint8_t Attribute = 0;
    uint64_t Size = 0;
    timespec Modified{};
    bool OtherFileSystem = false;  // a directory on another device than the one searched
};

// DOS packed date and time of host times in local time, held to the range
// DOS can show (1980 to 2107). Files of one directory mostly share their
// quarter of an hour, so the local time of the last one is kept: time
// zones change their offsets only at such quarters.
class DosClockPacker {
public:
    void Pack(timespec when, uint16_t& date, uint16_t& time);

private:
    static constexpr time_t Quarter = 15 * 60;
    time_t quarterStart_ = -1;
    tm quarterLocal_{};
    bool quarterValid_ = false;
};

// A directory's identity, for the check whether a link leads back up.
using HostIdentity = std::pair<dev_t, ino_t>;
// A directory and every directory above it, shared by what searches it.
using Ancestry = std::shared_ptr<const std::vector<HostIdentity>>;

// The facts of the entries of one directory being searched.
class EntryInspector {
public:
    // ancestors: the directory itself and every directory above it, up to /.
    EntryInspector(int dirFd, dev_t device, bool readOnlyFileSystem, Ancestry ancestors, const HostUser& user,
                   const std::vector<dev_t>& pseudo);

    // False when the entry is gone. Safe to call from several threads.
    bool Inspect(const char* hostName, unsigned char type, EntryFacts& facts) const;

private:
    bool LeadsToAncestor(const struct stat& target) const;

    int dirFd_;
    dev_t device_;
    bool readOnlyFileSystem_;
    Ancestry ancestors_;
    const HostUser& user_;
    const std::vector<dev_t>& pseudo_;
};

}  // namespace velmoria

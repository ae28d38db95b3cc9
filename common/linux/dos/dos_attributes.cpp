#include "linux/dos/dos_attributes.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "machine/dos_services.hpp"

namespace velmoria {

HostUser HostUser::Current() {
    HostUser user;
    user.Uid = geteuid();
    user.Groups.push_back(getegid());
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        const int got = getgroups(count, groups.data());
        if (got > 0) user.Groups.insert(user.Groups.end(), groups.begin(), groups.begin() + got);
    }
    return user;
}

bool HostUser::MayWrite(const struct stat& st) const {
    if (Uid == 0) return true;
    if (st.st_uid == Uid) return (st.st_mode & S_IWUSR) != 0;
    if (std::find(Groups.begin(), Groups.end(), st.st_gid) != Groups.end()) return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

std::vector<dev_t> PseudoFileSystemDevices() {
    static constexpr std::string_view PseudoTypes[] = {
        "proc",       "sysfs",     "devtmpfs",   "devpts",   "cgroup",  "cgroup2", "debugfs",   "tracefs",
        "securityfs", "pstore",    "bpf",        "configfs", "fusectl", "mqueue",  "hugetlbfs", "binfmt_misc",
        "efivarfs",   "selinuxfs", "rpc_pipefs", "nsfs",     "autofs",  "nfsd",
    };
    std::vector<dev_t> devices;
    // Read with stdio: a C++ stream would set up the locale machinery and
    // cost every program half a megabyte of memory at start.
    std::unique_ptr<FILE, int (*)(FILE*)> mounts(std::fopen("/proc/self/mountinfo", "re"), std::fclose);
    if (!mounts) return devices;
    char* line = nullptr;
    std::size_t capacity = 0;
    while (getline(&line, &capacity, mounts.get()) > 0) {
        // id parent major:minor root mount-point options... - type source ...
        unsigned major = 0, minor = 0;
        const char* separator = std::strstr(line, " - ");
        if (!separator || std::sscanf(line, "%*s %*s %u:%u", &major, &minor) != 2) continue;
        const char* type = separator + 3;
        const std::string_view typeName(type, std::strcspn(type, " \n"));
        if (std::find(std::begin(PseudoTypes), std::end(PseudoTypes), typeName) != std::end(PseudoTypes)) {
            devices.push_back(makedev(major, minor));
        }
    }
    std::free(line);
    std::sort(devices.begin(), devices.end());
    return devices;
}

void DosClockPacker::Pack(timespec when, uint16_t& date, uint16_t& time) {
    const time_t start = when.tv_sec - ((when.tv_sec % Quarter) + Quarter) % Quarter;
    if (start != quarterStart_) {
        quarterStart_ = start;
        quarterValid_ = localtime_r(&start, &quarterLocal_) != nullptr;
    }
    const int into = static_cast<int>(when.tv_sec - start);
    const tm& local = quarterLocal_;
    if (!quarterValid_ || local.tm_year < 80) {
        date = (1 << 5) | 1;
        time = 0;
        return;
    }
    if (local.tm_year > 207) {
        date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    // A quarter starts on a minute, so only its minutes and seconds move.
    const int minute = local.tm_min + into / 60;
    const int second = local.tm_sec + into % 60;
    date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    time = static_cast<uint16_t>((local.tm_hour << 11) | (minute << 5) | (second / 2));
}

EntryInspector::EntryInspector(int dirFd, dev_t device, bool readOnlyFileSystem, Ancestry ancestors,
                               const HostUser& user, const std::vector<dev_t>& pseudo)
    : dirFd_(dirFd),
      device_(device),
      readOnlyFileSystem_(readOnlyFileSystem),
      ancestors_(std::move(ancestors)),
      user_(user),
      pseudo_(pseudo) {}

bool EntryInspector::LeadsToAncestor(const struct stat& target) const {
    return std::find(ancestors_->begin(), ancestors_->end(), HostIdentity(target.st_dev, target.st_ino)) !=
           ancestors_->end();
}

bool EntryInspector::Inspect(const char* hostName, unsigned char type, EntryFacts& facts) const {
    struct stat st {};
    bool isLink = type == DT_LNK;
    if (type == DT_UNKNOWN) {
        if (fstatat(dirFd_, hostName, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        isLink = S_ISLNK(st.st_mode);
    }
    if (isLink || type != DT_UNKNOWN) {
        if (fstatat(dirFd_, hostName, &st, 0) != 0) {
            // A dangling link: nothing a search should follow.
            if (fstatat(dirFd_, hostName, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
            facts = {AttrSystem, 0, st.st_mtim};
            if (hostName[0] == '.') facts.Attribute |= AttrHidden;
            return true;
        }
    }
    facts = {0, 0, st.st_mtim};
    if (hostName[0] == '.') facts.Attribute |= AttrHidden;
    if (S_ISDIR(st.st_mode)) {
        facts.Attribute |= AttrDirectory;
        const bool mountPoint = st.st_dev != device_;
        facts.OtherFileSystem = mountPoint;
        if ((mountPoint && std::binary_search(pseudo_.begin(), pseudo_.end(), st.st_dev)) ||
            (isLink && LeadsToAncestor(st))) {
            facts.Attribute |= AttrSystem;
        }
    } else if (S_ISREG(st.st_mode)) {
        facts.Attribute |= AttrArchive;
        facts.Size = static_cast<uint64_t>(st.st_size);
    } else {
        facts.Attribute |= AttrSystem;
    }
    if (readOnlyFileSystem_ || !user_.MayWrite(st)) facts.Attribute |= AttrReadOnly;
    return true;
}

}  // namespace velmoria

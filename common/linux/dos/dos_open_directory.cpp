#include "linux/dos/dos_open_directory.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace velmoria {

bool LookAtDirectory(int fd, struct stat& st, uint64_t& mount) {
    struct statx sx {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &sx) != 0) {
        mount = 0;
        return errno == ENOSYS && fstat(fd, &st) == 0;
    }
    st = {};
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_ino = sx.stx_ino;
    st.st_mode = sx.stx_mode;
    st.st_mtim = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
    st.st_ctim = {sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
    mount = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
    return true;
}

bool SameMount(const OpenDirectory& one, const OpenDirectory& other) {
    // A bind mount shows its file system's device: only a mount id tells it.
    return one.Stat.st_dev == other.Stat.st_dev && one.Mount == other.Mount && one.Mount != 0;
}

bool ReadOnlyBelow(int fd, const OpenDirectory& directory, const OpenDirectory* parent) {
    // The file system's flags change only where the mount does.
    if (parent && SameMount(directory, *parent)) return parent->ReadOnlyFileSystem;
    struct statvfs fs {};
    return fstatvfs(fd, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

}  // namespace velmoria

#include "linux/dos/dos_errors.hpp"

#include <cerrno>

#include "linux/dos/dos_failures.hpp"

namespace velmoria {

namespace {

struct ErrnoRow {
    int HostErrno;
    int Dos;
};

constexpr ErrnoRow ErrnoTable[] = {
    {ENOENT, 2},   // file not found
    {ENOTDIR, 3},  // path not found
    {ENAMETOOLONG, 3},
    {ELOOP, 3},
    {EMFILE, DosTooManyOpenFiles},
    {ENFILE, DosTooManyOpenFiles},
    {EACCES, DosAccessDenied},
    {EPERM, DosAccessDenied},
    {EISDIR, DosAccessDenied},
    {ENOTEMPTY, DosAccessDenied},
    {EBADF, 6},  // invalid handle
    {ENOMEM, DosInsufficientMemory},
    // clang-format off
    {EAGAIN, DosInsufficientMemory},      // fork at the process limit
    {E2BIG, 10},                          // environment too large
    {ENOEXEC, 11},                        // invalid format
    {EINVAL, 1},                          // invalid function
    {EXDEV, 17},                          // not the same device
    {ETXTBSY, 32},                        // sharing violation
    // clang-format on
    {EBUSY, 32},
    {EEXIST, 80},  // file exists
    {EROFS, DosWriteProtected},
    {ENXIO, DosDriveNotReady},  // no device, or no reader on a FIFO
    {ENODEV, DosDriveNotReady},
    {ENOMEDIUM, DosDriveNotReady},
    {ENOSPC, DosWriteFault},  // a full disk
    {EDQUOT, DosWriteFault},
    {EFBIG, DosWriteFault},
    {EPIPE, DosWriteFault},  // the printer command went away
};

int Translate(int hostErrno, HostOperation operation) {
    if (hostErrno == EIO) {
        switch (operation) {
            case HostOperation::Read: return DosReadFault;
            case HostOperation::Write: return DosWriteFault;
            case HostOperation::Other: return DosGeneralFailure;
        }
    }
    for (const ErrnoRow& row : ErrnoTable) {
        if (row.HostErrno == hostErrno) return row.Dos;
    }
    return DosGeneralFailure;
}

}  // namespace

int DosErrorFromErrno(int hostErrno, HostOperation operation) {
    const int dos = Translate(hostErrno, operation);
    RememberHostError(hostErrno, dos);
    return dos;
}

}  // namespace velmoria

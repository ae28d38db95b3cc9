#pragma once
// Byte streams of disk text files: reading (regular files only, never
// blocking on a FIFO or device) and the safe save (a temporary file beside
// the target, renamed over it only when everything was written and synced),
// which keeps a file it would replace unread as a backup first.
#include <cstddef>
#include <memory>
#include <string>

#include "machine/dos_services.hpp"
#include "machine/text_file.hpp"

namespace velmoria {

// How a save over a stamped file keeps what it would replace unseen.
struct KeepRule {
    FileStamp* Stamp = nullptr;  // as read; as saved once committed
    std::string BackupPath;      // the host path of the backup
    bool BackupFailed = false;   // set when the save failed for its backup
};

// Anything but a regular file fails like a missing file (2). A trusted
// open also refuses, the same way, a file that neither the user nor root
// owns, that its group or others may write, or that a link of another
// user leads to; reason then says which.
int OpenFileReadStream(const std::string& hostPath, bool trusted, std::unique_ptr<ByteStream>& stream,
                       DistrustReason& reason, FileStamp* stamp = nullptr);

// Creates the temporary file at once, so a save that cannot succeed fails
// here. A symbolic link of the user or of root is saved through to its
// target; one of another user is refused (5). The old file's permissions
// are kept, less group and other write for a trusted file. A stream dropped
// without Commit, or a program that ends before it, leaves the old file as
// it was and no temporary file. Where no file may be created beside the
// target but the target may be written, the contents are kept in memory and
// written over the target in place on Commit.
//
// With keep, the save is one over a stamped file (see CreateStamped): the
// file found there is kept as keep's backup unless it is the one stamped,
// here and again just before the commit replaces it.
int CreateSafeSaveStream(const std::string& hostPath, bool trusted, std::unique_ptr<ByteStream>& stream,
                         KeepRule* keep = nullptr);

}  // namespace velmoria

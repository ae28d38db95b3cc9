#pragma once
// Byte streams of disk text files: reading (regular files only, never
// blocking on a FIFO or device) and the safe save (a temporary file beside
// the target, renamed over it only when everything was written and synced).
#include <cstddef>
#include <memory>
#include <string>

#include "text_file.hpp"

// Writes everything, retrying interrupted and partial writes; a reader
// that went away gives EPIPE, not a signal. 0 or an errno.
int WriteAllToHost(int fd, const char* data, std::size_t size);

// Anything but a regular file fails like a missing file (2). A trusted
// open also refuses, the same way, a file that neither the user nor root
// owns or that its group or others may write.
int OpenFileReadStream(const std::string& hostPath, bool trusted, std::unique_ptr<ByteStream>& stream);

// Creates the temporary file at once, so a save that cannot succeed fails
// here. A symbolic link is saved through to its target; the old file's
// permissions are kept. A stream dropped without Commit, or a program that
// ends before it, leaves the old file as it was and no temporary file.
int CreateSafeSaveStream(const std::string& hostPath, std::unique_ptr<ByteStream>& stream);

#pragma once
// Writing a whole buffer to a host file descriptor, and host text made
// safe to write to the terminal.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmoria {

// Writes everything, retrying interrupted and partial writes. 0 or an
// errno. Async-signal-safe, so the terminal's restore writes with it too.
int WriteAll(int fd, const char* data, std::size_t size);

// The same for files and pipes of the DOS services: a reader that went
// away gives EPIPE, not a signal.
int WriteAllToHost(int fd, const char* data, std::size_t size);

// A host path or a command's words in a message: its control bytes are
// shown as '?', so they cannot act on the terminal.
std::string Shown(std::string_view text);

}  // namespace velmoria

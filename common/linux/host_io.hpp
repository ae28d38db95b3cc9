#pragma once
// Writing a whole buffer to a host file descriptor.
#include <cstddef>

namespace velmoria {

// Writes everything, retrying interrupted and partial writes. 0 or an
// errno. Async-signal-safe, so the terminal's restore writes with it too.
int WriteAll(int fd, const char* data, std::size_t size);

// The same for files and pipes of the DOS services: a reader that went
// away gives EPIPE, not a signal.
int WriteAllToHost(int fd, const char* data, std::size_t size);

}  // namespace velmoria

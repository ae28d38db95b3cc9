#include "standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

void FillStandardStreams() {
    // The lower descriptors are open when one is filled, so open gives it.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) < 0) std::_Exit(1);
    }
}

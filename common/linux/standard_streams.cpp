#include "linux/standard_streams.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace velmoria {

void FillStandardStreams() {
    // The lower descriptors are open when one is filled, so open gives it.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) < 0) std::_Exit(1);
    }
}

namespace {

// The soft limit the program was started with, while it is raised.
rlim_t startSoftLimit = RLIM_INFINITY;
bool limitRaised = false;

}  // namespace

void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    startSoftLimit = limit.rlim_cur;
    limitRaised = true;
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) == 0 || limit.rlim_max != RLIM_INFINITY) return;
    // No process may have more than nr_open, whatever its hard limit says.
    unsigned long most = 0;
    if (FILE* file = std::fopen("/proc/sys/fs/nr_open", "re")) {
        if (std::fscanf(file, "%lu", &most) != 1) most = 0;
        std::fclose(file);
    }
    if (most == 0) return;
    limit.rlim_cur = most;
    setrlimit(RLIMIT_NOFILE, &limit);
}

void RestoreDescriptorLimitInChild() {
    rlimit limit{};
    if (!limitRaised || getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = startSoftLimit;
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace velmoria

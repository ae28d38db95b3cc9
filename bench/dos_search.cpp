// Find First / Find Next over one directory through the Linux DOS services:
//   dos_search create DIR COUNT   fills DIR with COUNT files (long and 8.3 names)
//   dos_search list DIR RUNS      lists DIR RUNS times; prints entries and the best time in ms
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "linux/dos/linux_dos.hpp"

using namespace velmoria;

namespace {

int Create(const std::string& directory, long count) {
    mkdir(directory.c_str(), 0755);
    char name[64];
    for (long i = 0; i < count; ++i) {
        // Half long names that share a basis (the worst case for numbering), half 8.3 names.
        if (i % 2 == 0) {
            std::snprintf(name, sizeof name, "Quarterly Report %06ld.text", i);
        } else {
            std::snprintf(name, sizeof name, "f%06ld.txt", i);
        }
        const int fd = open((directory + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(name);
            return 1;
        }
        close(fd);
    }
    return 0;
}

int List(const std::string& directory, int runs) {
    LinuxDosConfig config;
    config.Drives = "C=" + directory;
    config.StartDirectory = directory;
    LinuxDos dos(config);
    double best = 1e30;
    long entries = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        SearchRecord record;
        entries = 0;
        for (int r = dos.FindFirst("C:\\*.*", AttrDirectory | AttrHidden | AttrSystem, record); r == 0;
             r = dos.FindNext(record)) {
            ++entries;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms < best) best = ms;
    }
    std::printf("%ld %.1f\n", entries, best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "create") return Create(argv[2], std::atol(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "list") return List(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: dos_search create DIR COUNT | list DIR RUNS\n");
    return 2;
}

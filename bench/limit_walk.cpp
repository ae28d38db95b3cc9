// The limit walker, the yardstick for a catalogue's walk: threads doing
// nothing but read directories (getdents64 into a 64 KB buffer) and stat
// each entry against the directory's descriptor. Prints the entries and
// bytes it saw, so that a run can be checked against the catalogue.
// Usage: limit_walk DIR [THREADS]
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The kernel's linux_dirent64: inode, offset, record length, type, name.
constexpr long LengthAt = 16, NameAt = 19;

std::mutex mutex;
std::condition_variable changed;
std::vector<std::string> waiting;
unsigned busy = 0;
unsigned long long entries = 0, bytes = 0;

void Walk() {
    alignas(8) static thread_local char buffer[64 * 1024];
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [] { return !waiting.empty() || busy == 0; });
        if (waiting.empty()) return;
        const std::string dir = std::move(waiting.back());
        waiting.pop_back();
        ++busy;
        lock.unlock();
        std::vector<std::string> found;
        unsigned long long count = 0, size = 0;
        const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (long got; fd >= 0 && (got = syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0;) {
            for (long at = 0; at < got;) {
                const char* name = buffer + at + NameAt;
                unsigned short length;
                std::memcpy(&length, buffer + at + LengthAt, sizeof length);
                at += length;
                if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
                struct stat st;
                if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                ++count;
                size += static_cast<unsigned long long>(st.st_size);
                if (S_ISDIR(st.st_mode)) found.push_back(dir + "/" + name);
            }
        }
        if (fd >= 0) close(fd);
        lock.lock();
        entries += count;
        bytes += size;
        for (std::string& sub : found) waiting.push_back(std::move(sub));
        --busy;
        changed.notify_all();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: limit_walk DIR [THREADS]\n");
        return 2;
    }
    const int threads = argc > 2 ? std::atoi(argv[2]) : 8;
    waiting.push_back(argv[1]);
    std::vector<std::thread> pool;
    for (int i = 0; i < std::max(threads, 1); ++i) pool.emplace_back(Walk);
    for (std::thread& thread : pool) thread.join();
    std::printf("%llu entries, %llu bytes\n", entries, bytes);
}

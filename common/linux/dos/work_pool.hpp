#pragma once
// A few threads for the host calls of a search that can run side by side
// (the stat of each entry, the directories a walk comes to next). The
// threads start with the first task and wait, idle, while there is none;
// they are joined when the pool goes. They take no asynchronous signal:
// those go to the program's own thread.
#include <pthread.h>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmoria {

// A mutex that spins a little before it sleeps: the pool's and the walk's
// hand-offs hold their locks for well under a microsecond, while a sleep
// and the wake-up after it cost several. For std::unique_lock and
// std::condition_variable_any.
class AdaptiveMutex {
public:
    AdaptiveMutex();
    ~AdaptiveMutex() { pthread_mutex_destroy(&mutex_); }
    AdaptiveMutex(const AdaptiveMutex&) = delete;
    AdaptiveMutex& operator=(const AdaptiveMutex&) = delete;
    void lock() { pthread_mutex_lock(&mutex_); }
    void unlock() { pthread_mutex_unlock(&mutex_); }
    bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }

private:
    pthread_mutex_t mutex_;
};

class WorkPool {
public:
    // threads: 0 for what the process may use (MachinePoolThreads), at
    // most MaxThreads.
    explicit WorkPool(unsigned threads = 0);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    static constexpr unsigned MaxThreads = 8;
    unsigned Threads() const { return threads_; }
    // Runs task on one of the threads, in the order given; on the caller's
    // thread when no thread can be started.
    void Submit(std::function<void()> task);

private:
    void StartWorkers();
    void Work();

    const unsigned threads_;
    AdaptiveMutex mutex_;
    std::condition_variable_any ready_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
    bool startFailed_ = false;
};

// The CPUs a cgroup's quota gives: from cgroup v2's cpu.max ("max 100000",
// "150000 100000") or v1's cpu.cfs_quota_us and cpu.cfs_period_us (-1 for
// none); nullopt when there is no limit or the text is not understood.
std::optional<double> CpuMaxQuota(std::string_view cpuMax);
std::optional<double> CfsQuota(std::string_view quota, std::string_view period);
// The smallest quota of the process's cgroup (selfCgroup is the text of
// /proc/self/cgroup) and of those above it, in either version, the cgroup
// file systems mounted under root.
std::optional<double> CgroupCpuQuota(const std::string& root, std::string_view selfCgroup);
// Threads for the CPUs of the affinity mask, no more than the quota rounded
// up: more would only take turns on the same cores.
unsigned PoolThreadsFor(unsigned affinityCpus, std::optional<double> quota);
// The same for this process: its affinity mask and its cgroup's quota.
unsigned MachinePoolThreads();

// Runs work(from, to) over [0, count) in parts of at most part items, on
// the pool's threads and the caller's, and returns when every part is
// done. The caller runs alongside first (while the pool starts on the
// parts), then takes parts too, so it never waits on a busy pool.
void SpreadWork(WorkPool& pool, std::size_t count, std::size_t part,
                const std::function<void(std::size_t, std::size_t)>& work, const std::function<void()>& alongside = {});

}  // namespace velmoria

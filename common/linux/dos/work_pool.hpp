#pragma once
// A few threads for the host calls of a search that can run side by side
// (the stat of each entry, the directories a walk comes to next). The
// threads start with the first task and wait, idle, while there is none;
// they are joined when the pool goes. They take no asynchronous signal:
// those go to the program's own thread.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmoria {

class WorkPool {
public:
    // threads: 0 for the machine's cores, at most MaxThreads.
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
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
    bool startFailed_ = false;
};

// Runs work(from, to) over [0, count) in parts of at most part items, on
// the pool's threads and the caller's, and returns when every part is
// done. The caller runs alongside first (while the pool starts on the
// parts), then takes parts too, so it never waits on a busy pool.
void SpreadWork(WorkPool& pool, std::size_t count, std::size_t part,
                const std::function<void(std::size_t, std::size_t)>& work,
                const std::function<void()>& alongside = {});

}  // namespace velmoria

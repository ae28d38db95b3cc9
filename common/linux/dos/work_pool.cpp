#include "linux/dos/work_pool.hpp"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>

namespace velmoria {

WorkPool::WorkPool(unsigned threads)
    : threads_(std::clamp<unsigned>(threads ? threads : std::thread::hardware_concurrency(), 1, MaxThreads)) {}

WorkPool::~WorkPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void WorkPool::Submit(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // All at once, so that what a program holds does not depend on
        // how much it has asked of the pool.
        if (!startFailed_ && workers_.size() < threads_) StartWorkers();
        if (!workers_.empty()) {
            tasks_.push_back(std::move(task));
            task = nullptr;
        }
    }
    if (task) {
        task();
        return;
    }
    ready_.notify_one();
}

void WorkPool::StartWorkers() {
    // A thread starts with its creator's signal mask. A signal that a
    // worker took would run its handler there, unseen by the main thread's
    // wait for it (signalfd, sigwait): only the faults a thread causes
    // itself stay its own.
    sigset_t blocked, previous;
    sigfillset(&blocked);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&blocked, fault);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    while (!startFailed_ && workers_.size() < threads_) {
        try {
            workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            startFailed_ = true;  // those there are do the work; with none, the caller
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void WorkPool::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;  // stopping, nothing left
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

namespace {

// Shared with the helpers, which may start only after the caller has
// taken every part and returned: such a helper finds no part left and
// touches nothing else.
struct Spread {
    std::size_t Count = 0;
    std::size_t Part = 0;
    std::size_t Parts = 0;
    const std::function<void(std::size_t, std::size_t)>* Work = nullptr;
    std::atomic<std::size_t> Next{0};
    std::mutex Mutex;
    std::condition_variable Finished;
    std::size_t Done = 0;

    void Run() {
        for (;;) {
            const std::size_t part = Next.fetch_add(1);
            if (part >= Parts) return;
            const std::size_t from = part * Part;
            (*Work)(from, std::min(Count, from + Part));
            std::lock_guard<std::mutex> lock(Mutex);
            if (++Done == Parts) Finished.notify_all();
        }
    }
};

}  // namespace

void SpreadWork(WorkPool& pool, std::size_t count, std::size_t part,
                const std::function<void(std::size_t, std::size_t)>& work, const std::function<void()>& alongside) {
    part = std::max<std::size_t>(part, 1);
    const std::size_t parts = (count + part - 1) / part;
    if (parts <= 1 || pool.Threads() <= 1) {
        if (alongside) alongside();
        if (count > 0) work(0, count);
        return;
    }
    auto spread = std::make_shared<Spread>();
    spread->Count = count;
    spread->Part = part;
    spread->Parts = parts;
    spread->Work = &work;
    const std::size_t helpers = std::min<std::size_t>(pool.Threads(), alongside ? parts : parts - 1);
    for (std::size_t i = 0; i < helpers; ++i) pool.Submit([spread] { spread->Run(); });
    if (alongside) alongside();
    spread->Run();
    std::unique_lock<std::mutex> lock(spread->Mutex);
    spread->Finished.wait(lock, [&] { return spread->Done == spread->Parts; });
}

}  // namespace velmoria

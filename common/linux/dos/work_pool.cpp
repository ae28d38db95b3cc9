#include "linux/dos/work_pool.hpp"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace velmoria {

namespace {

std::optional<long long> Number(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<double> Quota(std::optional<long long> quota, std::optional<long long> period) {
    if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
    return static_cast<double>(*quota) / static_cast<double>(*period);
}

std::optional<std::string> FileText(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TakeSmaller(std::optional<double>& least, std::optional<double> quota) {
    if (quota && (!least || *quota < *least)) least = quota;
}

// The quota of dir's cgroup and of each one above it up to mount.
template <typename ReadQuota>
void WalkUp(const std::string& mount, std::string_view path, std::optional<double>& least, ReadQuota read) {
    for (;;) {
        TakeSmaller(least, read(mount + std::string(path)));
        const std::size_t slash = path.rfind('/');
        if (slash == std::string_view::npos || path.empty()) return;
        path = path.substr(0, slash);
    }
}

}  // namespace

std::optional<double> CpuMaxQuota(std::string_view cpuMax) {
    const std::size_t space = cpuMax.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    return Quota(Number(cpuMax.substr(0, space)), Number(cpuMax.substr(space + 1)));
}

std::optional<double> CfsQuota(std::string_view quota, std::string_view period) {
    return Quota(Number(quota), Number(period));
}

std::optional<double> CgroupCpuQuota(const std::string& root, std::string_view selfCgroup) {
    std::optional<double> least;
    while (!selfCgroup.empty()) {
        const std::size_t newline = selfCgroup.find('\n');
        std::string_view line = selfCgroup.substr(0, newline);
        selfCgroup.remove_prefix(newline == std::string_view::npos ? selfCgroup.size() : newline + 1);
        // id:controllers:path
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        std::string_view path = line.substr(second + 1);
        if (!path.empty() && path.back() == '/') path.remove_suffix(1);
        if (controllers.empty()) {
            for (const char* mount : {"", "/unified"}) {
                WalkUp(root + mount, path, least, [](const std::string& dir) -> std::optional<double> {
                    const auto text = FileText(dir + "/cpu.max");
                    return text ? CpuMaxQuota(*text) : std::nullopt;
                });
            }
            continue;
        }
        bool cpu = false;
        for (std::string_view rest = controllers; !rest.empty();) {
            const std::size_t comma = rest.find(',');
            cpu = cpu || rest.substr(0, comma) == "cpu";
            rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
        }
        if (!cpu) continue;
        for (const std::string& mount : {root + "/" + std::string(controllers), root + "/cpu"}) {
            WalkUp(mount, path, least, [](const std::string& dir) -> std::optional<double> {
                const auto quota = FileText(dir + "/cpu.cfs_quota_us");
                const auto period = FileText(dir + "/cpu.cfs_period_us");
                return quota && period ? CfsQuota(*quota, *period) : std::nullopt;
            });
        }
    }
    return least;
}

unsigned PoolThreadsFor(unsigned affinityCpus, std::optional<double> quota) {
    unsigned threads = std::max(affinityCpus, 1u);
    if (quota) threads = std::min(threads, static_cast<unsigned>(std::max(1.0, std::ceil(*quota - 1e-9))));
    return std::clamp(threads, 1u, WorkPool::MaxThreads);
}

unsigned MachinePoolThreads() {
    unsigned cpus = std::thread::hardware_concurrency();
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) cpus = static_cast<unsigned>(CPU_COUNT(&mask));
    const auto self = FileText("/proc/self/cgroup");
    return PoolThreadsFor(cpus, self ? CgroupCpuQuota("/sys/fs/cgroup", *self) : std::nullopt);
}

AdaptiveMutex::AdaptiveMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

WorkPool::WorkPool(unsigned threads)
    : threads_(std::clamp<unsigned>(threads ? threads : MachinePoolThreads(), 1, MaxThreads)) {}

WorkPool::~WorkPool() {
    {
        std::lock_guard<AdaptiveMutex> lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void WorkPool::Submit(std::function<void()> task) {
    {
        std::lock_guard<AdaptiveMutex> lock(mutex_);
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
    std::unique_lock<AdaptiveMutex> lock(mutex_);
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

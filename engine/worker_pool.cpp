#include "engine/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/globals.h"

namespace halvorine {

namespace {

// Threads are started when a run first needs them and wait between runs; the optimisation and
// the robustness runs hand them work thousands of times, often a few microseconds apart. So a
// thread that has finished looks for the next piece of work for a short while before it sleeps,
// and the caller looks for the end of a run for a short while before it sleeps: waking a
// sleeping thread costs more than most pieces of work take.
class Pool {
public:
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_.store(true, std::memory_order_release);
        }
        wake_.notify_all();
        threads_.clear();  // joins
    }

    void Run(int count, int workers, const std::function<void(int, int)>& task) {
        std::lock_guard one(runMutex_);  // one run at a time
        while (static_cast<int>(threads_.size()) < workers - 1) {
            const int id = static_cast<int>(threads_.size()) + 1;
            threads_.emplace_back([this, id] { Loop(id); });
        }
        {
            std::lock_guard lock(mutex_);
            task_ = &task;
            count_ = count;
            workers_ = workers;
            active_.store(workers - 1, std::memory_order_relaxed);
            error_ = nullptr;
            next_.store(0, std::memory_order_relaxed);
            // Published last: a thread that sees the new generation sees all of the above.
            generation_.store(generation_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        }
        wake_.notify_all();
        Work(0, task);
        if (!SpinUntil([this] { return active_.load(std::memory_order_acquire) == 0; })) {
            std::unique_lock lock(mutex_);
            finished_.wait(lock, [this] { return active_.load(std::memory_order_acquire) == 0; });
        }
        if (error_) std::rethrow_exception(error_);
    }

private:
    // Whether done() came true within the spin; the pause keeps the other hyperthread going.
    template <class Done>
    static bool SpinUntil(Done done) {
        const auto until = std::chrono::steady_clock::now() + SpinTime;
        for (int i = 1;; ++i) {
            if (done()) return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) return done();
        }
    }

    void Loop(int id) {
        std::uint64_t seen = 0;
        for (;;) {
            auto ready = [&] {
                return stopping_.load(std::memory_order_acquire) || generation_.load(std::memory_order_acquire) != seen;
            };
            const bool spun = SpinUntil(ready);
            std::unique_lock lock(mutex_);
            if (!spun) wake_.wait(lock, ready);
            // Read under the lock: a thread not needed for one run may wake when the next has begun.
            if (stopping_.load(std::memory_order_relaxed)) return;
            seen = generation_.load(std::memory_order_relaxed);
            if (id >= workers_) continue;  // not needed for this run
            const std::function<void(int, int)>* task = task_;
            lock.unlock();
            Work(id, *task);
            // The last one out wakes the caller, under the lock so that it cannot miss it.
            if (active_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                std::lock_guard lock(mutex_);
                finished_.notify_all();
            }
        }
    }

    void Work(int id, const std::function<void(int, int)>& task) {
        InTask = true;
        for (;;) {
            const int t = next_.fetch_add(1, std::memory_order_relaxed);
            if (t >= count_) break;
            try {
                task(id, t);
            } catch (...) {
                std::lock_guard lock(mutex_);
                if (!error_) error_ = std::current_exception();
            }
        }
        InTask = false;
    }

public:
    static thread_local bool InTask;

private:
    static constexpr std::chrono::microseconds SpinTime{100};

    std::mutex runMutex_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::vector<std::jthread> threads_;
    // Written before the generation changes, read by the run's workers after they see it.
    const std::function<void(int, int)>* task_ = nullptr;
    int count_ = 0;
    int workers_ = 0;
    std::atomic<int> active_{0};
    std::atomic<int> next_{0};
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> stopping_{false};
    std::exception_ptr error_;
};

thread_local bool Pool::InTask = false;

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

int UsableProcessorCount() {
    // The set of processors this thread may run on (taskset, cgroups' cpusets), which the
    // machine's processor count ignores. The set is read at every call: it may change while the
    // program runs. A machine with more processors than one set holds needs a larger set.
    for (int size = CPU_SETSIZE; size <= (1 << 20); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const int got = ::sched_getaffinity(0, bytes, set);
        const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (got == 0) return std::max(1, count);
        if (errno != EINVAL) break;
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int RunWorkerCount() {
    if (RunThreadCount > 0) return RunThreadCount;
    return UsableProcessorCount();
}

void ForEachTask(int count, const std::function<void(int worker, int task)>& task) {
    if (count <= 0) return;
    const int workers = std::min(RunWorkerCount(), count);
    if (workers <= 1 || Pool::InTask) {
        for (int t = 0; t < count; ++t) task(0, t);
        return;
    }
    ThePool().Run(count, workers, task);
}

}  // namespace halvorine

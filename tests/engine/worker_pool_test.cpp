// The worker pool takes as many threads as the process may run on: a run limited to some
// processors (taskset, a container's cpuset) does not start a thread for every processor of the
// machine.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/globals.h"
#include "engine/worker_pool.h"

using namespace halvorine;

namespace {

class WorkerPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
        RunThreadCount = 0;
    }
    void TearDown() override {
        ::sched_setaffinity(0, sizeof original, &original);
        RunThreadCount = 0;
    }

    // The first n processors this thread may run on.
    cpu_set_t FirstOf(int n) const {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&set) < n; ++cpu)
            if (CPU_ISSET(cpu, &original)) CPU_SET(cpu, &set);
        return set;
    }

    // The highest worker number that took one of many tasks, and whether every task ran once.
    static int HighestWorker(bool& allOnce) {
        constexpr int Tasks = 2000;
        std::vector<std::atomic<int>> runs(Tasks);
        std::atomic<int> highest{0};
        ForEachTask(Tasks, [&](int worker, int task) {
            runs[static_cast<std::size_t>(task)].fetch_add(1);
            int seen = highest.load();
            while (worker > seen && !highest.compare_exchange_weak(seen, worker)) {}
        });
        allOnce = true;
        for (const auto& r : runs) allOnce = allOnce && r.load() == 1;
        return highest.load();
    }

    cpu_set_t original;
};

TEST_F(WorkerPoolTest, TakesTheProcessorsTheMaskAllows) {
    const int available = CPU_COUNT(&original);
    // One processor, two, and all the test may use (as given to the test process).
    for (const int n : {1, 2, available}) {
        if (n > available) continue;
        const cpu_set_t set = FirstOf(n);
        ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
        EXPECT_EQ(UsableProcessorCount(), n) << n << " processors";
        EXPECT_EQ(RunWorkerCount(), n) << n << " processors";
        bool allOnce = false;
        EXPECT_LT(HighestWorker(allOnce), n) << n << " processors";
        EXPECT_TRUE(allOnce) << n << " processors";
    }
}

TEST_F(WorkerPoolTest, AGivenThreadCountOutranksTheMask) {
    const cpu_set_t one = FirstOf(1);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    RunThreadCount = 3;
    EXPECT_EQ(RunWorkerCount(), 3);
    bool allOnce = false;
    EXPECT_LT(HighestWorker(allOnce), 3);
    EXPECT_TRUE(allOnce);
}

// Threads look for work for a while before they sleep, and the caller looks for the end of a
// run before it sleeps. Each way is forced here: runs back to back (found while looking), runs
// after a pause longer than the looking (the threads asleep), a task that outlasts the caller's
// looking, and runs that need fewer threads than the one before, whose idle threads may wake
// only once the next run has begun. Every task runs once, and a task's exception reaches the
// caller of its run and no other.
TEST_F(WorkerPoolTest, RunsBackToBackAfterPausesAndOfEverySizeEachRunEveryTaskOnce) {
    RunThreadCount = 6;
    const struct {
        int threads, tasks;
        int pauseBefore, slowTask;  // microseconds
        bool throws;
    } rounds[] = {
        {6, 500, 0, 0, false},    {6, 3, 0, 0, false},     {2, 500, 0, 0, false},  {6, 500, 2000, 0, false},
        {1, 50, 0, 0, false},     {6, 40, 0, 3000, false}, {3, 500, 500, 0, true}, {6, 500, 0, 0, false},
        {2, 7, 2000, 2000, true}, {6, 1, 0, 0, false},     {6, 6, 0, 0, false},
    };
    for (int repeat = 0; repeat < 30; ++repeat) {
        for (const auto& r : rounds) {
            RunThreadCount = r.threads;
            std::this_thread::sleep_for(std::chrono::microseconds(r.pauseBefore));
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(r.tasks));
            std::atomic<int> highest{0};
            bool thrown = false;
            try {
                ForEachTask(r.tasks, [&](int worker, int task) {
                    runs[static_cast<std::size_t>(task)].fetch_add(1);
                    int seen = highest.load();
                    while (worker > seen && !highest.compare_exchange_weak(seen, worker)) {}
                    if (task == 0) std::this_thread::sleep_for(std::chrono::microseconds(r.slowTask));
                    if (r.throws && task == r.tasks - 1) throw std::runtime_error("task");
                });
            } catch (const std::runtime_error&) {
                thrown = true;
            }
            EXPECT_EQ(thrown, r.throws) << r.threads << " threads, " << r.tasks << " tasks";
            EXPECT_LT(highest.load(), r.threads);
            for (const auto& n : runs) ASSERT_EQ(n.load(), 1) << r.threads << " threads, " << r.tasks << " tasks";
        }
    }
}

}  // namespace

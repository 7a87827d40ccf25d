// Work spread over copies of the process: every piece comes back as the copy computed it, in its
// place, whatever the split; a copy changes nothing of this process; and what no copy gives back
// (pieces after one that stopped, the rest of the block of a copy killed part-way, as the system
// kills when memory runs short, or of one that hangs) is left empty for the caller, without the call
// hanging or losing what the other copies gave.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/globals.h"
#include "engine/process_spread.h"

using namespace halvorine;

namespace {

int Touched = 0;  // what a piece changes of its process

// A piece's result, with the threads its run may use: long enough at some pieces to fill a pipe's
// buffer many times over.
std::string ResultOf(int t, int threads) {
    std::string r = "piece " + std::to_string(t) + ":" + std::to_string(threads);
    if (t % 7 == 3) r += std::string(200000 + t, static_cast<char>('a' + t % 26));
    return r;
}

class ProcessSpreadTest : public ::testing::Test {
protected:
    void TearDown() override {
        EndCopiesAt(-1);
        RunThreadCount = 0;
    }

    // Spreads count pieces over copies; stop: the pieces whose copy goes no further after them.
    std::vector<std::optional<std::string>> Spread(int count, int copies, std::vector<int> stop = {}) {
        progress.clear();
        SpreadWork work;
        work.Count = count;
        work.Copies = copies;
        work.Do = [stop](int t, std::string& result) {
            ++Touched;
            result = ResultOf(t, RunThreadCount);
            for (int s : stop)
                if (s == t) return false;
            return true;
        };
        work.Progress = [this](int open) { progress.push_back(open); };
        return SpreadOverProcesses(work);
    }

    std::vector<int> progress;
};

TEST_F(ProcessSpreadTest, EveryPieceComesBackInItsPlaceAndThisProcessIsUntouched) {
    struct Row {
        int count, copies;
    };
    // Fewer pieces than copies, an uneven split, one copy, and large results.
    for (const Row row : {Row{3, 8}, Row{10, 3}, Row{1, 1}, Row{25, 4}, Row{40, 8}}) {
        RunThreadCount = 5;
        const auto got = Spread(row.count, row.copies);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(row.count));
        for (int t = 0; t < row.count; ++t) {
            ASSERT_TRUE(got[static_cast<std::size_t>(t)]) << row.count << " over " << row.copies << ", piece " << t;
            // Each copy works on one thread.
            EXPECT_EQ(*got[static_cast<std::size_t>(t)], ResultOf(t, 1));
        }
        EXPECT_EQ(Touched, 0);
        EXPECT_EQ(RunThreadCount, 5);
        // The first piece not yet given back only goes forward, and ends past the last.
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front(), 0);
        EXPECT_EQ(progress.back(), row.count);
        for (std::size_t k = 1; k < progress.size(); ++k) EXPECT_LE(progress[k - 1], progress[k]);
    }
}

TEST_F(ProcessSpreadTest, AStoppedKilledOrHangingCopyLeavesOnlyWhatNoCopyGotTo) {
    // 12 pieces over 3 copies, taken 4 at a time: blocks 0-3, 4-7 and 8-11.
    struct Row {
        const char* name;
        std::vector<int> stop;   // pieces after which no copy is to start another
        int killedAt;            // the piece at which copies are killed (-1: none)
        std::vector<int> empty;  // with a kill or a hang, the rest of that block
        int hangsAt = -1;        // the piece whose copy hangs, silent (-1: none)
    };
    const Row rows[] = {
        {"the first piece stops", {0}, -1, {}},
        {"two pieces stop", {5, 9}, -1, {}},
        {"the last piece stops", {11}, -1, {}},
        {"a copy killed before its first piece", {}, 4, {4, 5, 6, 7}},
        {"a copy killed part-way", {}, 10, {10, 11}},
        {"a copy killed at its last piece", {}, 3, {3}},
        {"a copy that hangs part-way", {}, -1, {5, 6, 7}, 5},
    };
    for (const Row& row : rows) {
        EndCopiesAt(row.killedAt);
        progress.clear();
        SpreadWork work;
        work.Count = 12;
        work.Copies = 3;
        work.Block = 4;
        // Long enough that no copy at work is taken to hang on a loaded machine.
        if (row.hangsAt >= 0) work.SilenceMs = 2000;
        work.Do = [&row](int t, std::string& result) {
            if (t == row.hangsAt) std::this_thread::sleep_for(std::chrono::seconds(60));
            result = ResultOf(t, RunThreadCount);
            return std::find(row.stop.begin(), row.stop.end(), t) == row.stop.end();
        };
        const auto got = SpreadOverProcesses(work);
        EndCopiesAt(-1);
        const int firstStop = row.stop.empty() ? 12 : *std::min_element(row.stop.begin(), row.stop.end());
        for (int t = 0; t < 12; ++t) {
            const bool empty = std::find(row.empty.begin(), row.empty.end(), t) != row.empty.end();
            // Up to the first stop everything is given but the rest of a killed copy's block; after
            // it, a piece may or may not have been done by then.
            if (t <= firstStop) EXPECT_EQ(!got[static_cast<std::size_t>(t)], empty) << row.name << ", piece " << t;
            if (got[static_cast<std::size_t>(t)])
                EXPECT_EQ(*got[static_cast<std::size_t>(t)], ResultOf(t, 1)) << row.name << ", piece " << t;
        }
        // Every copy was waited for: none is left behind.
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << row.name;
    }
}

// The process the copies work for dies (the user's program is killed): the copies go with it at
// once, instead of working on for nobody.
TEST_F(ProcessSpreadTest, CopiesDieWithTheProcessTheyWorkFor) {
    // This test takes over the copies, whose process is gone, to see how they ended.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const pid_t worker = ::fork();
    ASSERT_GE(worker, 0);
    if (worker == 0) {
        ::close(started[0]);
        SpreadWork work;
        work.Count = 3;
        work.Copies = 3;
        work.Do = [&started](int, std::string&) {
            const char one = 1;
            if (::write(started[1], &one, 1) != 1) ::_exit(2);
            std::this_thread::sleep_for(std::chrono::seconds(60));
            return true;
        };
        SpreadOverProcesses(work);
        ::_exit(0);
    }
    ::close(started[1]);
    char got[3];
    std::size_t read = 0;
    while (read < sizeof got) {
        const ssize_t n = ::read(started[0], got + read, sizeof got - read);
        ASSERT_GT(n, 0);
        read += static_cast<std::size_t>(n);
    }
    ::close(started[0]);
    ASSERT_EQ(::kill(worker, SIGKILL), 0);
    // The worker and its three copies, each ended by a kill, well before their pieces would end.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int ended = 0;
    while (ended < 4 && std::chrono::steady_clock::now() < until) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid > 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "process " << pid;
            ++ended;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_EQ(ended, 4);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace

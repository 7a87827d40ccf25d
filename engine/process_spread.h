// Pieces of work that do not depend on one another but each need the engine's whole state, which is
// process-wide (the tables, counters and run options), spread over copies of this process: each
// copy, made by fork, takes blocks of pieces next to each other as it gets to them, does them in
// order on one thread and sends back what each gave, as bytes. A copy shares nothing with this
// process after the fork, so it may change the tables as a run does; nothing it does outside its
// own memory may matter (it writes no file).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvorine {

struct SpreadWork {
    int Count = 0;   // pieces 0..Count-1
    int Copies = 0;  // at most this many copies
    int Block = 0;   // pieces a copy takes at a time; 0: a few blocks per copy
    // A copy that sends nothing for this long is killed (it is taken to hang) and the rest of its
    // block left undone; far longer than any one piece takes.
    long long SilenceMs = 120000;
    // In a copy: does piece t into result; false: the copies start no piece after it (one already
    // done may still be given).
    std::function<bool(int t, std::string& result)> Do;
    // Here, while the copies work: the first piece not yet given back (Count when all are). Called
    // when that changes, and at least every tenth of a second, so that a window can stay painted.
    std::function<void(int firstOpen)> Progress;
};

// What each piece gave in a copy. A piece is empty when no copy gave it: it comes after a piece that
// stopped, or its copy could not be made or ended without sending it (a crash, a kill: the rest of
// its block goes undone, as when it hangs); the caller does those itself. Returns when every copy has
// ended.
std::vector<std::optional<std::string>> SpreadOverProcesses(const SpreadWork& work);

// For tests: a copy that comes to this piece is killed there, as one the system ends for want of
// memory (-1: none is).
void EndCopiesAt(int piece);

}  // namespace halvorine

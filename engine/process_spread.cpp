#include "engine/process_spread.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/globals.h"

namespace halvorine {

namespace {

// A piece's result on the pipe: its number and length (each 4 bytes, this machine's order), then
// its bytes.
constexpr std::size_t HeaderSize = 8;

int CopiesEndAt = -1;

// What the copies share, in memory mapped for all of them: the next block of pieces to take, and
// the first piece that stopped its copy (none after it is worth doing).
struct Shared {
    std::atomic<int> NextBlock{0};
    std::atomic<int> StoppedAt{0};
};
static_assert(std::atomic<int>::is_always_lock_free, "the copies share the counters without a lock");

bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// The copy's whole life: blocks of pieces next to each other (a run mostly takes over from the run
// before it), taken one after another as the copy gets to them, so that copies made later or
// slowed down take fewer; then out without running anything of this process's exit (no
// destructors, no buffered output written twice, no leak check of memory this process owns).
[[noreturn]] void RunCopy(const SpreadWork& work, int block, Shared& shared, int fd, pid_t parent) {
    // Short of memory, the system is to end a copy before the process the user works in: what a
    // copy leaves undone is done there.
    if (const int adjust = ::open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC); adjust >= 0) {
        WriteAll(adjust, "1000", 4);
        ::close(adjust);
    }
    // A copy outlives no process it works for.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(1);
    // The pool's threads stayed behind in the process copied: this one does all its work.
    RunThreadCount = 1;
    int status = 0;
    try {
        std::string result;
        std::string message;
        for (bool go = true; go;) {
            const long long begin = static_cast<long long>(shared.NextBlock.fetch_add(1)) * block;
            if (begin >= work.Count) break;
            const int end = static_cast<int>(std::min<long long>(begin + block, work.Count));
            for (int t = static_cast<int>(begin); go && t < end; ++t) {
                if (t > shared.StoppedAt.load()) {
                    go = false;
                    break;
                }
                if (t == CopiesEndAt) ::raise(SIGKILL);
                result.clear();
                go = work.Do(t, result);
                if (!go) {
                    int stopped = shared.StoppedAt.load();
                    while (t < stopped && !shared.StoppedAt.compare_exchange_weak(stopped, t)) {}
                }
                const auto number = static_cast<std::uint32_t>(t);
                const auto size = static_cast<std::uint32_t>(result.size());
                message.assign(HeaderSize, '\0');
                std::memcpy(message.data(), &number, 4);
                std::memcpy(message.data() + 4, &size, 4);
                message += result;
                if (!WriteAll(fd, message.data(), message.size())) {
                    status = 1;
                    go = false;
                }
            }
        }
    } catch (...) {
        status = 1;
    }
    ::_exit(status);
}

struct Copy {
    pid_t Pid = -1;
    int Fd = -1;
    std::string Buffer;
    std::chrono::steady_clock::time_point Heard;  // when it last sent something, or was made

    // No longer heard: what it sent is kept, the rest of its block is the caller's.
    void Stop(bool kill) {
        if (kill) ::kill(Pid, SIGKILL);
        ::close(Fd);
        Fd = -1;
    }
};

// Takes the whole messages of copy c out of its buffer; false when one is not of a piece.
bool TakeMessages(Copy& c, std::vector<std::optional<std::string>>& out) {
    std::size_t at = 0;
    while (c.Buffer.size() - at >= HeaderSize) {
        std::uint32_t number = 0;
        std::uint32_t size = 0;
        std::memcpy(&number, c.Buffer.data() + at, 4);
        std::memcpy(&size, c.Buffer.data() + at + 4, 4);
        if (number >= out.size()) return false;
        if (c.Buffer.size() - at - HeaderSize < size) break;
        out[number] = c.Buffer.substr(at + HeaderSize, size);
        at += HeaderSize + size;
    }
    c.Buffer.erase(0, at);
    return true;
}

}  // namespace

void EndCopiesAt(int piece) {
    CopiesEndAt = piece;
}

std::vector<std::optional<std::string>> SpreadOverProcesses(const SpreadWork& work) {
    std::vector<std::optional<std::string>> out(static_cast<std::size_t>(std::max(work.Count, 0)));
    if (work.Count <= 0) return out;
    const int copies = std::clamp(work.Copies, 1, work.Count);
    // A few blocks per copy: enough to even out copies that go at different speeds, few enough
    // that each copy mostly goes from one piece to the next.
    const int block = work.Block > 0 ? work.Block : std::max(1, work.Count / (8 * copies));
    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return out;
    Shared& shared = *new (memory) Shared;
    shared.StoppedAt = work.Count;

    std::vector<Copy> made;
    made.reserve(static_cast<std::size_t>(copies));
    const pid_t self = ::getpid();
    for (int k = 0; k < copies; ++k) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) continue;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            for (const Copy& other : made) ::close(other.Fd);
            RunCopy(work, block, shared, fds[1], self);
        }
        ::close(fds[1]);
        if (pid < 0) {
            // The others take its share; with none made, all is left to the caller.
            ::close(fds[0]);
            continue;
        }
        Copy c;
        c.Pid = pid;
        c.Fd = fds[0];
        c.Heard = std::chrono::steady_clock::now();
        made.push_back(std::move(c));
    }

    using Clock = std::chrono::steady_clock;
    constexpr auto Tick = std::chrono::milliseconds(100);
    const auto silence = std::chrono::milliseconds(work.SilenceMs);
    const int wait = static_cast<int>(std::min<long long>(Tick.count(), std::max<long long>(1, work.SilenceMs)));
    int firstOpen = 0;
    auto shown = Clock::now();
    if (work.Progress) work.Progress(firstOpen);
    std::vector<pollfd> polled;
    std::vector<Copy*> open;
    char chunk[1 << 16];
    for (;;) {
        polled.clear();
        open.clear();
        for (Copy& c : made)
            if (c.Fd >= 0) {
                polled.push_back({c.Fd, POLLIN, 0});
                open.push_back(&c);
            }
        if (polled.empty()) break;
        const int ready = ::poll(polled.data(), polled.size(), wait);
        if (ready < 0 && errno != EINTR) {
            // Nothing more can be heard: what came is kept, the rest is the caller's.
            for (Copy* c : open) c->Stop(true);
            break;
        }
        for (std::size_t k = 0; ready > 0 && k < polled.size(); ++k) {
            if (!(polled[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Copy& c = *open[k];
            const ssize_t got = ::read(c.Fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                c.Stop(false);
                continue;
            }
            c.Heard = Clock::now();
            c.Buffer.append(chunk, static_cast<std::size_t>(got));
            if (!TakeMessages(c, out)) c.Stop(true);
        }
        // A copy that has said nothing for that long is taken to hang (a lock some other thread
        // held when it was made): its block is left to the caller.
        const auto now = Clock::now();
        for (Copy* c : open)
            if (c->Fd >= 0 && now - c->Heard > silence) c->Stop(true);
        const int before = firstOpen;
        while (firstOpen < work.Count && out[static_cast<std::size_t>(firstOpen)]) ++firstOpen;
        if (work.Progress && (firstOpen != before || Clock::now() - shown >= Tick)) {
            work.Progress(firstOpen);
            shown = Clock::now();
        }
    }
    for (const Copy& c : made) {
        int status = 0;
        while (::waitpid(c.Pid, &status, 0) < 0 && errno == EINTR) {}
    }
    shared.~Shared();
    ::munmap(memory, sizeof(Shared));
    return out;
}

}  // namespace halvorine

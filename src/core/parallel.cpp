// Threads (core/parallel.h): how many threads the run takes and why, the
// most any pass of a project can use, the cores other work keeps busy, and
// the barrier at which the routing's threads meet.
#include "core/parallel.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "core/files.h"
#include "core/model.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace tavo {

int work_threads(long long cells, int links) {
    const long long useful = std::max(cells / kCellWork.per_thread, static_cast<long long>(links) / kRoutingLinks.per_thread);
    return static_cast<int>(std::clamp<long long>(useful, 1, std::numeric_limits<int>::max()));
}

// ---- the run's thread count -------------------------------------------------------

namespace {

// A start-up shorter than this tells too little of what the other
// processes do (the system counts core time in hundredths of a second); the
// run then watches the cores for the rest of it before it chooses.
constexpr double kLeastWatch = 0.1;

double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CoreUse core_use_now() {
    CoreUse u;
    u.own_seconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    u.wall_seconds = steady_seconds();
    // The system's core times: the first line sums every core (user, nice,
    // system, idle, I/O wait, interrupts, soft interrupts, stolen), one
    // line per core follows.
    std::ifstream in("/proc/stat");
    std::string line;
    if (!in || !std::getline(in, line) || line.rfind("cpu ", 0) != 0) return u;
    std::istringstream fields(line.substr(4));
    double t[8] = {};
    for (double& v : t)
        if (!(fields >> v)) return u;
    const double idle = t[3] + t[4];
    u.total_ticks = t[0] + t[1] + t[2] + t[3] + t[4] + t[5] + t[6] + t[7];
    u.busy_ticks = u.total_ticks - idle;
    while (std::getline(in, line) && line.rfind("cpu", 0) == 0) ++u.cores_counted;
    u.known = u.cores_counted > 0;
    return u;
}

double cores_busy_elsewhere(const CoreUse& from, const CoreUse& to) {
    if (!from.known || !to.known || from.cores_counted != to.cores_counted) return -1.0;
    const double total = to.total_ticks - from.total_ticks, wall = to.wall_seconds - from.wall_seconds;
    if (!(total > 0.0) || !(wall > 0.0)) return -1.0;
    const double busy = (to.busy_ticks - from.busy_ticks) / total * to.cores_counted;
    const double own = (to.own_seconds - from.own_seconds) / wall;
    return std::max(busy - own, 0.0);
}

ThreadChoice choose_threads(int set, int cores, double busy_elsewhere, int work) {
    ThreadChoice c;
    c.cores = std::max(cores, 1);
    c.work = std::max(work, 1);
    if (set > 0) {
        c.from_environment = true;
        c.threads = set;
        return c;
    }
    // A core that other work keeps busy three quarters of the time is taken;
    // less is the system's own chores, which the run's threads share
    // without harm.
    c.cores_watched = busy_elsewhere >= 0.0;
    const int busy = c.cores_watched ? static_cast<int>(busy_elsewhere + 0.25) : 0;
    c.cores_free = std::clamp(c.cores - busy, 1, c.cores);
    c.threads = std::min(c.cores_free, c.work);
    return c;
}

std::string thread_choice_line(const ThreadChoice& c) {
    std::ostringstream s;
    s << c.threads << (c.threads == 1 ? " thread" : " threads");
    if (c.from_environment) {
        s << ", set by OMP_NUM_THREADS";
        if (c.work < c.threads) s << " (the passes of a project this size use at most " << c.work << ')';
        return s.str();
    }
    const char* work = c.work == 1 ? " thread)" : " threads)";
    if (c.work == 1 || c.cores == 1) {
        // Nothing to share out: the cores were not watched.
        s << ", chosen from the size of the project (work for " << c.work << work << " and the cores (" << c.cores
          << ')';
    } else if (!c.cores_watched) {
        s << ", chosen from the size of the project (work for " << c.work << work << " and the cores (" << c.cores
          << "; what other work keeps busy could not be read)";
    } else {
        s << ", chosen from the cores free (" << c.cores_free << " of " << c.cores
          << ") and the size of the project (work for " << c.work << work;
    }
    return s.str();
}

void choose_run_threads(Model& m, const CoreUse& at_start) {
    const int set = threads_from_environment();
    const int cores = usable_cores();
    const int work = work_threads(static_cast<long long>(m.num_i) * m.num_j, m.nreachcon);
    double busy = -1.0;
    if (set == 0 && std::min(cores, work) > 1) {
        CoreUse now = core_use_now();
        const double watched = now.wall_seconds - at_start.wall_seconds;
        if (now.known && watched < kLeastWatch) {
            std::this_thread::sleep_for(std::chrono::duration<double>(kLeastWatch - watched));
            now = core_use_now();
        }
        busy = cores_busy_elsewhere(at_start, now);
    }
    const ThreadChoice c = choose_threads(set, cores, busy, work);
    m.threads = c.threads;
    say(m, thread_choice_line(c));
}

int threads_from_environment() {
#ifndef _OPENMP
    return 0;  // a serial build has one thread whatever the variable says
#endif
    const char* text = std::getenv("OMP_NUM_THREADS");
    if (text == nullptr) return 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || n < 1 || n > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(n);
}

int usable_cores() {
#ifdef _OPENMP
    return std::max(omp_get_num_procs(), 1);
#else
    return 1;
#endif
}

// ---- waiting for each other ---------------------------------------------------------

namespace {

// How long a waiting thread spins before it starts yielding: several times
// a routing sub-step's share of work on one of eight threads (a few
// microseconds). How long it goes on spinning between yields, before it
// sleeps: about a scheduler time slice's worth, which on idle cores covers
// the longest waits an uneven sub-step makes (a thread woken from sleep
// costs tens of microseconds, more than the sub-step it waited for), and on
// busy cores is what a partner that lost its core costs anyway. Between
// two yields it spins 64 times, a few microseconds at most.
constexpr std::chrono::microseconds kSpinTime{50};
constexpr std::chrono::microseconds kYieldTime{2000};
constexpr int kSpinsBetweenYields = 64;
// Spins between two readings of the clock, which costs more than a spin.
constexpr int kSpinsBetweenClocks = 64;

inline void relax_core() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

void TeamBarrier::wait() {
    const unsigned round = round_.load(std::memory_order_acquire);
    if (arrived_.fetch_add(1, std::memory_order_acq_rel) == team_ - 1) {
        // The last to arrive opens the next round for all, and wakes the
        // threads that sleep, if any: the round is opened before the
        // sleepers are counted, and a sleeper is counted before it looks at
        // the round a last time, so none sleeps through it.
        arrived_.store(0, std::memory_order_relaxed);
        round_.store(round + 1, std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_seq_cst) > 0) round_.notify_all();
        return;
    }
    const auto open = [&] { return round_.load(std::memory_order_acquire) != round; };
    const auto spins_until_open = [&](int spins) {
        for (int k = 0; k < spins; ++k) {
            if (open()) return true;
            relax_core();
        }
        return false;
    };
    const auto start = std::chrono::steady_clock::now();
    do {
        if (spins_until_open(kSpinsBetweenClocks)) return;
    } while (std::chrono::steady_clock::now() - start < kSpinTime);
    do {
        std::this_thread::yield();
        if (spins_until_open(kSpinsBetweenYields)) return;
    } while (std::chrono::steady_clock::now() - start < kYieldTime);
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    while (round_.load(std::memory_order_seq_cst) == round) round_.wait(round, std::memory_order_seq_cst);
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace tavo

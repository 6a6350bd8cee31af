// Threads for the loops whose elements are independent.
//
// A loop runs on the model's threads only when each element writes nothing
// but its own record: results then do not depend on how the elements are
// split. Sums whose result depends on their order are not formed inside such
// a loop; each element writes its own slot and one ordered pass sums the
// slots. With one thread the plain loop runs and no parallel region is
// entered, so a single-threaded run takes exactly the serial code path.
//
// A parallel region costs a few microseconds on idle cores (waking the
// threads and waiting for the last of them), and a scheduler time slice of
// milliseconds when a core is taken by other work. A pass is therefore split
// only when every thread gets a share of elements worth that price.
//
// A pass takes either all of the run's threads or one, never a team of
// another size: the OpenMP runtime ends the threads a smaller team leaves
// over and starts them anew at the next full team, which on idle cores
// cost the large basin's routing a quarter more time than the smaller
// teams spared. A pass runs on all the threads when each of them gets at
// least half of its kind's share, and on one otherwise. The choice depends
// only on the size of the problem and the thread count, never on a clock,
// and no split changes a result.
#pragma once

#include <algorithm>
#include <atomic>
#include <string>

namespace tavo {

struct Model;

// The least elements one thread of a pass takes, by the work an element
// costs on one core (bench/pass_threads measures both the elements and the
// price of a region): each share is 10 to 20 us of work, several times what
// a region costs on idle cores (a few microseconds at eight threads).
struct PassKind {
    int per_thread;
};
// The land balances of a cell, its runoff quality or its aquifer step
// (60 to 80 ns a cell).
inline constexpr PassKind kCellWork{250};
// A few sums or copies per cell, such as the day's totals (5 to 30 ns a
// cell).
inline constexpr PassKind kCellSums{2000};
// Canals, reaches, listed cells and receivers of runoff (40 to 60 ns
// each).
inline constexpr PassKind kListWork{250};
// The links of a routing sub-step (about 30 ns each), whose threads meet
// three times in each of thousands of sub-steps a day.
inline constexpr PassKind kRoutingLinks{64};

// Threads that a pass of `elements` elements runs on, of the `threads` the
// run has: all of them when each gets at least half the kind's share,
// otherwise one.
inline int pass_threads(int threads, long long elements, PassKind kind) {
    return threads > 1 && 2 * (elements / kind.per_thread) >= threads ? threads : 1;
}

// The most threads any pass of a project of `cells` grid cells and `links`
// reach links can use.
int work_threads(long long cells, int links);

// body(k) for k = lo..hi, in contiguous blocks of k, one block a thread,
// on all of `threads` or on one, as pass_threads decides.
template <class F>
inline void parallel_for(int threads, PassKind kind, int lo, int hi, F&& body) {
#ifdef _OPENMP
    const int n = pass_threads(threads, static_cast<long long>(hi) - lo + 1, kind);
    if (n > 1) {
#pragma omp parallel for schedule(static) num_threads(n)
        for (int k = lo; k <= hi; ++k) body(k);
        return;
    }
#else
    (void)threads;
    (void)kind;
#endif
    for (int k = lo; k <= hi; ++k) body(k);
}

// body(j) for every column of an ni x nj grid, in contiguous blocks of
// columns, one block a thread; the kind's share counts cells.
template <class F>
inline void parallel_for_columns(int threads, PassKind kind, int ni, int nj, F&& body) {
    parallel_for(pass_threads(threads, static_cast<long long>(ni) * nj, kind), PassKind{1}, 1, nj, body);
}

// body(i, j) for every cell of an ni x nj grid: the columns in contiguous
// blocks, one block a thread, each column's cells in storage order (i
// within j); the kind's share counts cells. With one thread, the plain
// double loop.
template <class F>
inline void parallel_for_cells(int threads, PassKind kind, int ni, int nj, F&& body) {
    parallel_for_columns(threads, kind, ni, nj, [&](int j) {
        for (int i = 1; i <= ni; ++i) body(i, j);
    });
}

// ---- the run's thread count -------------------------------------------------------

// What the machine's cores had done by a moment: the busy and the total
// time of all cores (in the system's clock ticks), this process's own CPU
// time and the wall clock. Taken twice, it tells how many cores other
// processes kept busy in between.
struct CoreUse {
    bool known = false;          // the system's core times could be read
    double busy_ticks = 0.0;     // every core, not idle and not waiting for I/O
    double total_ticks = 0.0;    // every core, all states
    int cores_counted = 0;       // cores in those sums
    double own_seconds = 0.0;    // this process's CPU time, all its threads
    double wall_seconds = 0.0;   // a steady clock
};
CoreUse core_use_now();

// The cores other processes kept busy between two readings, on average;
// a negative result when it cannot be told.
double cores_busy_elsewhere(const CoreUse& from, const CoreUse& to);

// Why the run has the threads it has.
struct ThreadChoice {
    int threads = 1;
    bool from_environment = false;  // OMP_NUM_THREADS was set
    int cores = 1;                  // cores this process may run on
    bool cores_watched = false;     // what other work does was measured
    int cores_free = 1;             // cores not busy with other work (when watched)
    int work = 1;                   // threads the project's largest pass can use
};

// The run's threads: OMP_NUM_THREADS when it is set; otherwise no more
// than the project's work can use and than the cores that other processes
// left free since `at_start` (a reading taken when the run started), and at
// least one. Sets m.threads and says on the console what it chose and why.
void choose_run_threads(Model& m, const CoreUse& at_start);

// The choice above without the model: `set` is OMP_NUM_THREADS's count (0
// when it is not set), `busy_elsewhere` the cores other processes kept
// busy (negative when not known).
ThreadChoice choose_threads(int set, int cores, double busy_elsewhere, int work);

// The console line that says it.
std::string thread_choice_line(const ThreadChoice& c);

// The count OMP_NUM_THREADS sets (its first value), or 0 when it is not
// set, holds no count, or the build has no OpenMP.
int threads_from_environment();

// The cores this process may run on; 1 in a build without OpenMP.
int usable_cores();

// ---- waiting for each other ---------------------------------------------------------

// Where a fixed team of threads waits until all of them have arrived, many
// times over. A waiting thread spins for some tens of microseconds, then
// spins in short runs between which it yields its core, and sleeps only
// when its partners have not come within a couple of milliseconds. On idle
// cores a partner comes within microseconds, or a few hundred of them when
// the work of a sub-step is uneven, and spinning or yielding meets it
// without the cost of waking a thread (which costs more than a routing
// sub-step's work); when other work holds the cores, a partner waits for a
// scheduler time slice, and a thread that yields hands its core over (to
// that partner, when they share it) instead of holding it, and a thread
// that sleeps leaves it altogether.
class TeamBarrier {
public:
    explicit TeamBarrier(int team) : team_(team) {}
    // A team of another size, set while no thread waits.
    void reset(int team) { team_ = team; }
    void wait();

private:
    int team_;
    std::atomic<int> arrived_{0};
    std::atomic<unsigned> round_{0};
    std::atomic<int> sleepers_{0};  // threads that sleep (or are about to)
};

}  // namespace tavo

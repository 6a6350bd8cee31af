// How many threads a pass and a run take, and the routing's meeting point.
#include "core/parallel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <thread>
#include <vector>


namespace tavo {
namespace {

using ::testing::HasSubstr;

// A pass takes all the run's threads when each gets at least half its
// kind's share, and one otherwise: never a team of another size, whose
// left-over threads the OpenMP runtime would end and start anew.
TEST(PassThreads, AllTheThreadsOrOne) {
    struct Case {
        int threads;
        long long elements;
        int per_thread;
        int expected;
    };
    const Case cases[] = {
        {8, 28, 1000, 1},       // the bundled example's grid: one thread
        {8, 3999, 1000, 1},     // less than half a share each
        {8, 4000, 1000, 8},     // half a share each: all of them
        {8, 18225, 1000, 8},    // more work than threads: the run's count
        {8, 18225, 8000, 1},    // light passes of the same grid: one, not two
        {4, 500, 250, 4},       // a smaller team, half fed
        {3, 250, 250, 1},
        {1, 1000000, 1000, 1},  // one thread stays one
        {0, 1000000, 1000, 1},  // never fewer than one
        {8, 0, 64, 1},          // an empty pass
        {8, 1147, 64, 8},       // the large basin's routing links
        {8, 300, 64, 8},        // a routing network of 300 links: all, not four
    };
    for (const Case& c : cases)
        EXPECT_EQ(pass_threads(c.threads, c.elements, PassKind{c.per_thread}), c.expected)
            << c.threads << " threads, " << c.elements << " elements of " << c.per_thread;
}

// The most threads a project's work can use: its cells or its links,
// whichever feed more threads their full share.
TEST(PassThreads, WorkThreadsCountTheCellsOrTheLinks) {
    EXPECT_EQ(work_threads(28, 4), 1);           // the bundled example
    EXPECT_EQ(work_threads(18225, 1147), 72);    // the large basin: its cells
    EXPECT_EQ(work_threads(100, 640), 10);       // a channel network on a small grid
    EXPECT_EQ(work_threads(0, 0), 1);
}

// Every element of a pass runs once, whatever the split; parallel_for_cells
// takes every cell of the grid once.
TEST(PassThreads, EveryElementOnce) {
    for (int threads : {1, 3, 8}) {
        std::vector<std::atomic<int>> seen(30001);
        parallel_for(threads, PassKind{100}, 1, 30000, [&](int k) { seen[static_cast<std::size_t>(k)] += 1; });
        for (int k = 1; k <= 30000; ++k) ASSERT_EQ(seen[static_cast<std::size_t>(k)].load(), 1) << k;
        std::vector<std::atomic<int>> cells(7 * 300);
        parallel_for_cells(threads, PassKind{10}, 7, 300, [&](int i, int j) {
            cells[static_cast<std::size_t>((j - 1) * 7 + i - 1)] += 1;
        });
        for (const auto& c : cells) ASSERT_EQ(c.load(), 1);
    }
}

// The default: no more threads than the work can use and than the cores
// other work leaves free, at least one; OMP_NUM_THREADS is obeyed.
TEST(RunThreads, DefaultFollowsTheFreeCoresAndTheWork) {
    struct Case {
        int set;
        int cores;
        double busy;
        int work;
        int expected;
        int free;
    };
    const Case cases[] = {
        {0, 8, 0.2, 18, 8, 8},   // an idle machine, a large project
        {0, 8, 0.2, 1, 1, 8},    // an idle machine, a small project
        {0, 8, 8.0, 18, 1, 1},   // every core taken: one thread
        {0, 8, 15.0, 18, 1, 1},  // more work than cores elsewhere: still one
        {0, 8, 2.8, 18, 5, 5},   // part taken; three quarters of a core count whole
        {0, 8, 2.7, 18, 6, 6},
        {0, 8, 0.7, 18, 8, 8},   // the system's chores on an idle machine
        {0, 8, 2.0, 4, 4, 6},    // fewer useful threads than free cores
        {0, 8, -1.0, 18, 8, 8},  // the other work not known: the cores
        {0, 1, 0.0, 18, 1, 1},
        {3, 8, 8.0, 1, 3, 1},    // OMP_NUM_THREADS, whatever the machine does
        {12, 8, 0.0, 18, 12, 1},
    };
    for (const Case& c : cases) {
        const ThreadChoice t = choose_threads(c.set, c.cores, c.busy, c.work);
        EXPECT_EQ(t.threads, c.expected) << c.set << ' ' << c.cores << ' ' << c.busy << ' ' << c.work;
        EXPECT_EQ(t.from_environment, c.set > 0);
        if (c.set == 0) {
            EXPECT_EQ(t.cores_free, c.free) << c.cores << ' ' << c.busy;
        }
    }
}

// OMP_NUM_THREADS counts only when it holds a count (its first value, as
// the runtime reads a list); anything else leaves the choice to the run.
TEST(RunThreads, OnlyACountInTheEnvironmentSetsTheThreads) {
#ifndef _OPENMP
    GTEST_SKIP() << "a build without OpenMP runs on one thread";
#endif
    const char* before = std::getenv("OMP_NUM_THREADS");
    const std::string kept = before ? before : "";
    const std::pair<const char*, int> cases[] = {{"4", 4}, {"4,2", 4}, {"1", 1}, {"0", 0},
                                                 {"-3", 0}, {"", 0},    {"many", 0}};
    for (const auto& [text, expected] : cases) {
        setenv("OMP_NUM_THREADS", text, 1);
        EXPECT_EQ(threads_from_environment(), expected) << '"' << text << '"';
    }
    unsetenv("OMP_NUM_THREADS");
    EXPECT_EQ(threads_from_environment(), 0);
    if (before) setenv("OMP_NUM_THREADS", kept.c_str(), 1);
}

TEST(RunThreads, TheLineSaysHowTheCountWasFound) {
    EXPECT_EQ(thread_choice_line(choose_threads(4, 8, -1.0, 18)), "4 threads, set by OMP_NUM_THREADS");
    EXPECT_EQ(thread_choice_line(choose_threads(8, 8, -1.0, 1)),
              "8 threads, set by OMP_NUM_THREADS (the passes of a project this size use at most 1)");
    EXPECT_EQ(thread_choice_line(choose_threads(0, 8, 5.0, 18)),
              "3 threads, chosen from the cores free (3 of 8) and the size of the project (work for 18 threads)");
    EXPECT_EQ(thread_choice_line(choose_threads(0, 8, -1.0, 1)),
              "1 thread, chosen from the size of the project (work for 1 thread) and the cores (8)");
    EXPECT_THAT(thread_choice_line(choose_threads(0, 8, -1.0, 18)), HasSubstr("could not be read"));
}

// Other processes' share of the cores: the busy core time less this
// process's own, over the wall time between the readings.
TEST(RunThreads, CoresBusyElsewhereLeaveOutTheRunsOwnTime) {
    CoreUse from{.known = true, .busy_ticks = 1000, .total_ticks = 8000, .cores_counted = 8, .own_seconds = 2.0,
                 .wall_seconds = 100.0};
    // One second: 800 ticks over the 8 cores, 500 of them busy, one core of
    // them this process's.
    CoreUse to = from;
    to.busy_ticks += 500;
    to.total_ticks += 800;
    to.own_seconds += 1.0;
    to.wall_seconds += 1.0;
    EXPECT_DOUBLE_EQ(cores_busy_elsewhere(from, to), 4.0);
    // Never below none.
    to.own_seconds = from.own_seconds + 6.0;
    EXPECT_DOUBLE_EQ(cores_busy_elsewhere(from, to), 0.0);
    // Unknown: a reading that failed, no time between them.
    CoreUse unknown = to;
    unknown.known = false;
    EXPECT_LT(cores_busy_elsewhere(from, unknown), 0.0);
    EXPECT_LT(cores_busy_elsewhere(from, from), 0.0);
}

// The routing's meeting point: no thread leaves a round before every
// thread has arrived, over many rounds, also with more threads than cores
// (where waiting threads must give their cores up for the rest to arrive).
TEST(TeamBarrier, NoThreadLeavesBeforeAllArrive) {
    for (int team : {2, 3, 16}) {
        TeamBarrier meet(team);
        std::atomic<int> arrivals{0};
        std::atomic<bool> early{false};
        constexpr int kRounds = 2000;
        std::vector<std::thread> threads;
        for (int t = 0; t < team; ++t)
            threads.emplace_back([&] {
                for (int round = 1; round <= kRounds; ++round) {
                    arrivals.fetch_add(1);
                    meet.wait();
                    if (arrivals.load() < round * team) early = true;
                    meet.wait();  // nobody starts the next round before all checked
                }
            });
        for (std::thread& t : threads) t.join();
        EXPECT_FALSE(early) << team;
        EXPECT_EQ(arrivals.load(), kRounds * team);
    }
}

// A partner that comes late, past the spinning and yielding, finds the
// others asleep: its arrival wakes them, every round, and none leaves
// before it came.
TEST(TeamBarrier, ThreadsThatSleepAreWokenByTheLastToArrive) {
    constexpr int kTeam = 4, kRounds = 20;
    TeamBarrier meet(kTeam);
    std::atomic<int> arrivals{0};
    std::atomic<bool> early{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kTeam; ++t)
        threads.emplace_back([&, t] {
            for (int round = 1; round <= kRounds; ++round) {
                if (t == kTeam - 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                arrivals.fetch_add(1);
                meet.wait();
                if (arrivals.load() < round * kTeam) early = true;
                meet.wait();
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(early);
    EXPECT_EQ(arrivals.load(), kRounds * kTeam);
}

}  // namespace
}  // namespace tavo

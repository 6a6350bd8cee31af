// What a pass over the grid, the canals or the reaches costs an element on
// one core, and what a parallel region costs, on the 135 x 135 benchmark
// grid: the share of a thread (core/parallel.h) follows from the two,
// a share that pays for the region about ten times over on idle cores.
//
//   pass_threads --benchmark_counters_tabular=true
//
// BM_RegionPrice/N: an empty pass split over N threads, one element each;
// its wall time is the price of a region. The passes (argument: the run's
// threads) report the wall time per element; with more than one thread
// they take all of them or one, as the pass's share decides.
// An idle machine gives the figures to read; on a busy one a region costs
// scheduler time slices.
#include <benchmark/benchmark.h>

#include "bench_grid.h"
#include "core/cell_lists.h"
#include "core/parallel.h"
#include "output/output.h"
#include "water/water.h"

namespace tavo {
namespace {

using bench::kSide;

void per_element(benchmark::State& state, double elements) {
    state.counters["s_per_element"] = benchmark::Counter(static_cast<double>(state.iterations()) * elements,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The pass on the benchmark's threads, timed per element.
template <class F>
void time_pass(benchmark::State& state, Model& m, double elements, F&& pass) {
    m.threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        pass();
        benchmark::ClobberMemory();
    }
    per_element(state, elements);
}

void BM_RegionPrice(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) parallel_for(n, PassKind{1}, 1, n, [](int k) { benchmark::DoNotOptimize(k); });
}

// The land balances of every cell through one sub-step (kCellWork).
void BM_LandPass(benchmark::State& state) {
    Model m;
    bench::build_grid(m);
    bench::give_forcing(m);
    m.step_of_day = 1;
    land_step(m, 1);  // the day's values
    m.step_of_day = 2;
    time_pass(state, m, kSide * kSide, [&] { land_step(m, 1); });
}

// The aquifer's explicit step over every cell (kCellWork; its gather and
// scatter are kCellSums).
void BM_AquiferStep(benchmark::State& state) {
    Model m;
    bench::build_aquifer(m);
    time_pass(state, m, kSide * kSide, [&] { grndwater(m, 1); });
}

// The day's totals of every cell added to the run's (kCellSums).
void BM_DayTotals(benchmark::State& state) {
    Model m;
    bench::build_grid(m);
    m.nwq = 5;
    time_pass(state, m, kSide * kSide, [&] { add_day_to_run_totals(m); });
}

// Every canal's exchange with the aquifer under it (kListWork), 6,075
// canals.
void BM_CanalExchanges(benchmark::State& state) {
    Model m;
    bench::build_aquifer(m);
    const double canals = static_cast<double>(ready_cell_lists(m).canals.size());
    time_pass(state, m, canals, [&] { grndwaterdis_cancell(m); });
}

BENCHMARK(BM_RegionPrice)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LandPass)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AquiferStep)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DayTotals)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CanalExchanges)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace tavo

// Speed of the aquifer on a 135 x 135 grid: the ten explicit steps of a day,
// and a day of sub-step exchanges with canals, reaches and reservoirs (48
// calls of each routine) on a grid where every third cell holds a canal,
// every fifth lies on one of 1,000 reaches and every seventh on one of 20
// reservoirs.
#include <benchmark/benchmark.h>

#include "bench_grid.h"
#include "core/model.h"
#include "water/water.h"

namespace tavo {
namespace {

using bench::build_aquifer;

void BM_AquiferDay(benchmark::State& state) {
    Model m;
    build_aquifer(m);
    for (auto _ : state) {
        grndwater(m, m.gw_steps);
        benchmark::DoNotOptimize(m.cell_state.data());
        benchmark::ClobberMemory();
    }
    state.counters["days"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AquiferExchangesOfADay(benchmark::State& state) {
    Model m;
    build_aquifer(m);
    for (auto _ : state) {
        for (int s = 1; s <= m.steps_per_day; ++s) {
            reset_step_inflows(m);
            grndwaterdis_cancell(m);
            grndwaterdis_reaches(m);
            grndwaterdis_ressta(m);
        }
        benchmark::DoNotOptimize(m.cell_state.data());
        benchmark::ClobberMemory();
    }
    state.counters["days"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_AquiferDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AquiferExchangesOfADay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavo

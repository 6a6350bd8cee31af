// Speed of the land pass of the sub-step (land_step: rain, potential
// evaporation and irrigation per cell, the pervious and impervious balances
// and their blending) on a full 135 x 135 grid, in cell-steps per second:
// one cell-step is one active cell through one half-hour sub-step. The pass
// runs on one thread, as it does with OMP_NUM_THREADS=1; pass_threads
// times it on several.
#include <benchmark/benchmark.h>

#include "bench_grid.h"

namespace tavo {
namespace {

using bench::build_grid;
using bench::kSide;

// A day of 48 steps: rain in the morning (0.05 in to 0.3 in per step),
// dry otherwise.
float rain_of_step(int step) {
    if (step >= 12 && step < 20) return 0.05f * static_cast<float>(step - 11) * 0.75f;
    return 0.0f;
}

void run_land(benchmark::State& state, bool wet_only) {
    Model m;
    build_grid(m);
    bench::give_forcing(m);
    int step = 0;
    for (auto _ : state) {
        // The steps of a day in turn: its first gathers the day's values.
        step = step % m.steps_per_day + 1;
        const int hour = (step + 1) / 2;
        // An hour's rain falls in its two sub-steps.
        m.rain_hourly(1, hour) = 2.0f * (wet_only ? 0.2f : rain_of_step(step));
        m.step_of_day = step;
        land_step(m, hour);
        benchmark::DoNotOptimize(m.cell_state.data());
        benchmark::ClobberMemory();
    }
    state.counters["cell_steps"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSide * kSide,
                                                      benchmark::Counter::kIsRate);
}

// Days of rain and dry weather, the usual mix.
void BM_LandBalanceDay(benchmark::State& state) { run_land(state, false); }
// Rain in every step: every cell routes surface water.
void BM_LandBalanceRain(benchmark::State& state) { run_land(state, true); }

BENCHMARK(BM_LandBalanceDay);
BENCHMARK(BM_LandBalanceRain);

}  // namespace
}  // namespace tavo

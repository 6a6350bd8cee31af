// Speed of one simulated day of the sub-step cycle on a 135 x 135 grid:
// rain and evaporation per cell, irrigation, both land balances, blending,
// the per-step resets and every routine the cycle calls. Reported in days
// per second and cell-steps per second.
#include <benchmark/benchmark.h>

#include "bench_grid.h"
#include "core/model.h"
#include "run/tavo_main.h"

namespace tavo {
namespace {

void BM_DayOfSubSteps(benchmark::State& state) {
    Model m;
    bench::build_grid(m);
    bench::give_forcing(m);
    for (int h = 6; h <= 10; ++h) m.rain_hourly(1, h) = 0.1f * static_cast<float>(h - 5);
    for (int j = 1; j <= bench::kSide; ++j)
        for (int i = 1; i <= bench::kSide; ++i) m.cell_par(i, j).area = 250000.0f;
    const int n = static_cast<int>(m.steps_per_hour);
    for (auto _ : state) {
        reset_day_totals(m);
        once_a_day(m);
        m.step_of_day = 0;
        for (int h = 1; h <= 24; ++h)
            for (int s = 1; s <= n; ++s) substep(m, h, s);
        benchmark::DoNotOptimize(m.cell_state.data());
        benchmark::ClobberMemory();
    }
    state.counters["days"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cell_steps"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 48.0 * bench::kSide * bench::kSide, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DayOfSubSteps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavo

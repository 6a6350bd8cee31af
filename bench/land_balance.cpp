// Speed of the land balance (pervious and impervious parts) on a full
// 135 x 135 grid, in cell-steps per second: one cell-step is one active cell
// through one half-hour sub-step.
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
    const float pet = 0.25f / 48.0f;
    int step = 0;
    float last_rain = -1.0f;
    for (auto _ : state) {
        step = step % 48 + 1;
        // The balances leave their inputs alone: set them when they change.
        const float rain = wet_only ? 0.2f : rain_of_step(step);
        if (rain != last_rain) {
            for (int j = 1; j <= kSide; ++j)
                for (int i = 1; i <= kSide; ++i) {
                    cell_step_type& st = m.cell_step(i, j);
                    st.supply = rain;
                    st.pet_step = pet;
                    st.supply_imp = rain;
                    st.pet_imp = pet;
                }
            last_rain = rain;
        }
        pw_v3(m);
        imperv(m);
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

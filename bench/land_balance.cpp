// Speed of the land balance (pervious and impervious parts) on a full
// 135 x 135 grid, in cell-steps per second: one cell-step is one active cell
// through one half-hour sub-step.
#include <benchmark/benchmark.h>

#include "core/init_numerics.h"
#include "core/model.h"
#include "water/water.h"

namespace tavo {
namespace {

constexpr int kSide = 135;

// Every cell active, with parameters that vary across the grid so that the
// cells take different branches: a fifth route by table, some have a high
// water table, the impervious share runs from 0 to 0.45.
void build_grid(Model& m) {
    m.num_i = kSide;
    m.num_j = kSide;
    m.cell.allocate(kSide, kSide);
    init_timesteps(m);
    for (int j = 1; j <= kSide; ++j) {
        for (int i = 1; i <= kSide; ++i) {
            cell_type& c = m.cell(i, j);
            const int k = (i * 7 + j * 13) % 10;
            c.active = true;
            c.icept_cap = 0.1f;
            c.uz_nominal = 0.3f + 0.05f * static_cast<float>(k);
            c.lz_nominal = 3.0f + 0.5f * static_cast<float>(k);
            c.infil_index = 0.01f + 0.01f * static_cast<float>(k % 4);
            c.infil_ratio = 2.0f;
            c.infil_exp = 2.0f;
            c.ifw_index = 2.0f;
            c.ifw_recess = k % 3 == 0 ? 0.2f : 0.1f;
            c.lz_et_par = 0.1f * static_cast<float>(k);
            c.ovl_n = 0.1f + 0.02f * static_cast<float>(k);
            c.ovl_n_imp = 0.05f;
            c.ovl_len = 5000.0f;
            c.ovl_slope = 0.005f + 0.002f * static_cast<float>(k);
            c.fimp = 0.05f * static_cast<float>(k % 10);
            c.ret_cap = 0.05f;
            if (k == 3) {
                c.ovl_opt = 3;
                c.ovl_tab_n = 5;
                const float x[5] = {0.0f, 0.1f, 0.3f, 0.6f, 1.2f};
                const float y[5] = {0.0f, 0.01f, 0.06f, 0.2f, 0.5f};
                for (int p = 1; p <= 5; ++p) {
                    c.ovl_tab_x(p) = x[p - 1];
                    c.ovl_tab_y(p) = y[p - 1];
                }
            }
        }
    }
    init_pw(m);
    for (int j = 1; j <= kSide; ++j)
        for (int i = 1; i <= kSide; ++i) m.cell(i, j).high_wt = (i + j) % 17 == 0;
}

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
            cell_type* cells = m.cell.data();
            for (int k = 0; k < kSide * kSide; ++k) {
                cells[k].supply = rain;
                cells[k].pet_step = pet;
                cells[k].supply_imp = rain;
                cells[k].pet_imp = pet;
            }
            last_rain = rain;
        }
        pw_v3(m);
        imperv(m);
        benchmark::DoNotOptimize(m.cell.data());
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

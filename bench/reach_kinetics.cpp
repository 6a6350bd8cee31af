// Speed of the advanced kinetics: a day of 48 half-hour steps on 1,000
// single-layer or two-layer reaches, each with its own parameters, and on
// the canals of a 135 x 135 grid, under the day's light curve.
#include <benchmark/benchmark.h>

#include "bench_grid.h"
#include "core/model.h"
#include "core/units.h"
#include "quality/quality.h"

namespace tavo {
namespace {

// Parameters of the reaches and canals, varied by s about 1.
void set_block(wq_par_type& p, float s) {
    // Only the mineralization, nitrification, CBOD decay and phytoplankton growth rates scale with
    // s; every other parameter is the same for each reach and canal.
    p.phyt_n_to_c() = 0.176f;
    p.on_mineral_rate() = 0.02f * s;
    p.on_mineral_theta() = 1.08f;
    p.nitrif_rate() = 0.1f * s;
    p.nitrif_do_half_sat() = 2.0f;
    p.denitrif_rate() = 0.09f;
    p.denitrif_theta() = 1.045f;
    p.denitrif_do_half_sat() = 0.1f;
    p.phyt_n_org_frac() = 0.5f;
    p.on_settling() = 0.001f;
    p.phyt_o2_to_c() = 2.67f;
    p.cbod_decay_rate() = 0.2f * s;
    p.cbod_decay_theta() = 1.047f;
    p.cbod_do_half_sat() = 0.5f;
    p.sod_theta() = 1.08f;
    p.sod_rate() = 0.2f;
    p.reaeration_rate() = 0.5f;
    // The chained assignment gives both settling rates the same 0.002.
    p.cbod_settling() = p.ip_settling() = 0.002f;
    p.ke_background() = 0.3f;
    p.ke_phyt() = 0.02f;
    p.phyt_growth_rate() = 2.0f * s;
    p.phyt_growth_theta() = 1.066f;
    p.light_half_sat() = 250.0f;
    p.n_half_sat() = 0.025f;
    p.p_half_sat() = 0.001f;
    p.phyt_resp_rate() = 0.1f;
    p.phyt_resp_theta() = 1.08f;
    p.phyt_settling() = 0.1f;
    p.phyt_death_rate() = 0.02f;
    p.phyt_p_to_c() = 0.024f;
    p.op_mineral_rate() = 0.03f;
    p.op_mineral_theta() = 1.08f;
    p.mineral_phyt_half_sat() = 1.0f;
    p.phyt_p_org_frac() = 0.5f;
    p.op_settling() = 0.001f;
    p.lower_layer_frac() = 0.5f;
}

// Starting concentrations in mg/l, one per constituent; constituents count from 1, so constituent
// k reads entry k - 1, scaled by kConcPerMgL.
constexpr float kStartMg[8] = {0.2f, 0.5f, 0.05f, 1.0f, 3.0f, 8.0f, 0.6f, 0.08f};

void build_reaches(Model& m, bool layers = false) {
    // The mode flags and counts are set before allocate_reaches and init_advanced are called.
    m.advanced_wq = true;
    m.multiple_layers = layers;
    m.nwq = 8;
    m.nreach = 1000;
    allocate_reaches(m, m.nreach);
    init_advanced(m);
    m.solar_radiation = 400.0f;
    m.air_temperature = 24.0f;
    for (int r = 1; r <= m.nreach; ++r) {
        // s runs from 1.000 to 1.096 in steps of 0.001, and reaches 97 apart share it; for reach
        // 100, 100 % 97 = 3 gives s = 1.003.
        const float s = 1.0f + 0.001f * static_cast<float>(r % 97);
        set_block(m.reach_wq(r).wq_par, s);
        m.reach_par(r).layer_exchange = 0.05f * s;
        reach_state_type& rs = m.reach_state(r);
        // Depths run from 2.00 to 4.99 ft; reach 1000 gets 1000 % 300 = 100, so 3.0 ft.
        rs.depth = 2.0 + 0.01 * (r % 300);
        for (int k = 1; k <= 8; ++k) {
            rs.conc(k) = kStartMg[k - 1] * kConcPerMgL;
            // The lower layer starts at half the upper layer's concentrations.
            rs.conc_lower(k) = 0.5f * kStartMg[k - 1] * kConcPerMgL;
        }
    }
}

void BM_ReachKineticsOfADay(benchmark::State& state) {
    Model m;
    build_reaches(m);
    // Reach state is not reset between iterations, so each day starts from the concentrations the
    // previous day left.
    for (auto _ : state) {
        for (m.step_of_day = 1; m.step_of_day <= kStepsPerDay; ++m.step_of_day) advancedwq(m);
        benchmark::DoNotOptimize(m.reach_state.data());
        benchmark::ClobberMemory();
    }
    // The count is iterations × kStepsPerDay × 1,000 reaches, reported per second.
    const double steps = static_cast<double>(state.iterations()) * kStepsPerDay * m.nreach;
    state.counters["reach_steps"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    state.counters["days"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ReachKineticsOfADay)->Unit(benchmark::kMillisecond);

void BM_TwoLayerReachKineticsOfADay(benchmark::State& state) {
    Model m;
    // Passing true sets multiple_layers, and the day runs advancedllwq in place of advancedwq.
    build_reaches(m, true);
    for (auto _ : state) {
        for (m.step_of_day = 1; m.step_of_day <= kStepsPerDay; ++m.step_of_day) advancedllwq(m);
        benchmark::DoNotOptimize(m.reach_state.data());
        benchmark::ClobberMemory();
    }
    const double steps = static_cast<double>(state.iterations()) * kStepsPerDay * m.nreach;
    state.counters["reach_steps"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TwoLayerReachKineticsOfADay)->Unit(benchmark::kMillisecond);

// Every cell of the grid holds a canal 1 to 3 ft deep.
void BM_CanalKineticsOfADay(benchmark::State& state) {
    Model m;
    bench::build_grid(m);
    m.advanced_wq = true;
    m.nwq = 8;
    init_advanced(m);
    m.solar_radiation = 400.0f;
    m.air_temperature = 24.0f;
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i) {
            m.cell_par(i, j).canal_flag = true;
            // The scale comes from (i + j) % 97, so cells on the same anti-diagonal share their
            // parameters.
            set_block(m.cell_wq(i, j).wq_par, 1.0f + 0.001f * static_cast<float>((i + j) % 97));
            // Canals run without reaeration.
            m.cell_wq(i, j).wq_par.reaeration_rate() = 0.0f;
            cell_state_type& cs = m.cell_state(i, j);
            // Depths run from 1.00 to 2.99 ft; cell (1, 1) gets (7 + 1) % 200 = 8, so 1.08 ft.
            cs.SW_depth = 1.0 + 0.01 * ((i * 7 + j) % 200);
            for (int k = 1; k <= 8; ++k) cs.canal_conc(k) = kStartMg[k - 1] * kConcPerMgL;
        }
    for (auto _ : state) {
        for (m.step_of_day = 1; m.step_of_day <= kStepsPerDay; ++m.step_of_day) advancedwq_canals(m);
        benchmark::DoNotOptimize(m.cell_state.data());
        benchmark::ClobberMemory();
    }
    // Every cell counts as one canal, so a day is 135 × 135 = 18,225 cells times kStepsPerDay
    // steps.
    const double steps = static_cast<double>(state.iterations()) * kStepsPerDay * m.num_i * m.num_j;
    state.counters["canal_steps"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CanalKineticsOfADay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavo

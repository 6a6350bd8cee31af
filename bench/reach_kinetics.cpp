// Speed of the advanced kinetics of single-layer reaches: a day of 48
// half-hour steps on 1,000 reaches, each with its own parameters, under the
// day's light curve.
#include <benchmark/benchmark.h>

#include "core/model.h"
#include "core/units.h"
#include "quality/quality.h"

namespace tavo {
namespace {

void build_reaches(Model& m) {
    m.advanced_wq = true;
    m.nwq = 8;
    m.nreach = 1000;
    allocate_reaches(m, m.nreach);
    init_advanced(m);
    m.solar_radiation = 400.0f;
    m.air_temperature = 24.0f;
    const float mg[8] = {0.2f, 0.5f, 0.05f, 1.0f, 3.0f, 8.0f, 0.6f, 0.08f};
    for (int r = 1; r <= m.nreach; ++r) {
        const float s = 1.0f + 0.001f * static_cast<float>(r % 97);
        wq_par_type& p = m.reach_wq(r).wq_par;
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
        reach_state_type& rs = m.reach_state(r);
        rs.depth = 2.0 + 0.01 * (r % 300);
        for (int k = 1; k <= 8; ++k) rs.conc(k) = mg[k - 1] * kConcPerMgL;
    }
}

void BM_ReachKineticsOfADay(benchmark::State& state) {
    Model m;
    build_reaches(m);
    for (auto _ : state) {
        for (m.step_of_day = 1; m.step_of_day <= kStepsPerDay; ++m.step_of_day) advancedwq(m);
        benchmark::DoNotOptimize(m.reach_state.data());
        benchmark::ClobberMemory();
    }
    const double steps = static_cast<double>(state.iterations()) * kStepsPerDay * m.nreach;
    state.counters["reach_steps"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    state.counters["days"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ReachKineticsOfADay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavo

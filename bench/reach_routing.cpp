// Speed of the reach routing on a generated network of 1,023 reaches: a
// branching tree of channels that widen downstream towards the outfall, with
// cross links that close loops, every reach fed by a steady inflow. One
// iteration is one 1,800-s step. Reported in steps per second and in link
// sub-steps per second (one link through one routing sub-step), without
// water quality and with the five basic constituents.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/init_numerics.h"
#include "core/model.h"
#include "input/input.h"
#include "water/water.h"

namespace tavo {
namespace {

constexpr int kReaches = 1023;  // ten levels of a binary tree

int level_of(int r) {
    int level = 0;
    while (r > 1) {
        r /= 2;
        ++level;
    }
    return level;
}

void build_network(Model& m, bool quality) {
    init_timesteps(m);
    m.grav = 32.2f;
    m.reach_min_depth = 4.0f;
    if (quality) {
        m.basic_wq = m.transport_simulated = true;
        m.nwq = 5;
    }
    m.nreach = kReaches;
    allocate_reaches(m, kReaches);
    for (int r = 1; r <= kReaches; ++r) {
        reach_par_type& p = m.reach_par(r);
        const int level = level_of(r);
        p.length = 800.0f + 100.0f * static_cast<float>(r % 13);
        p.width = 12.0f + 90.0f / static_cast<float>(level + 1);
        p.bottom_elev = -8.0f + 0.25f * static_cast<float>(level);
        p.friction = 0.03f;
        m.reach_state(r).depth = 8.0 - p.bottom_elev;
        for (int k = 1; k <= m.nwq; ++k) m.reach_state(r).conc(k) = static_cast<float>(k * (r % 7));
    }
    // Each reach drains to its parent in the tree, the first to the outfall;
    // every tenth reach also joins its neighbour on the same level.
    int cross = 0;
    for (int r = 2; r <= kReaches; ++r)
        if (r % 10 == 0 && level_of(r) == level_of(r + 1)) ++cross;
    m.nreachcon = kReaches + cross;
    allocate_links(m, m.nreachcon);
    int l = 0;
    for (int r = 1; r <= kReaches; ++r) {
        m.reachcon(++l).from_reach = r;
        m.reachcon(l).to_reach = r / 2;
    }
    for (int r = 2; r <= kReaches; ++r)
        if (r % 10 == 0 && level_of(r) == level_of(r + 1)) {
            m.reachcon(++l).from_reach = r;
            m.reachcon(l).to_reach = r + 1;
        }
    init_reach_segments(m);
}

// The inflows that land, canals and the aquifer bring in a step: 1 cfs a
// reach, at 2 mg/l of every constituent.
void add_inflows(Model& m) {
    reset_step_inflows(m);
    for (int r = 1; r <= m.nreach; ++r) {
        reach_step_type& st = m.reach_step(r);
        st.lateral_in = m.dt_seconds;
        for (int k = 1; k <= m.nwq; ++k) st.mass_in(k) = m.dt_seconds * 56.6f;
    }
}

void run(benchmark::State& state, bool quality) {
    Model m;
    build_network(m, quality);
    // Let the first surge down to the outfall pass.
    for (int s = 0; s < 96; ++s) {
        add_inflows(m);
        reach_routing(m);
    }
    double substeps = 0.0;
    m.max_wq_substeps = 1;
    for (auto _ : state) {
        add_inflows(m);
        reach_routing(m);
        substeps += m.routing.substeps;
        benchmark::DoNotOptimize(m.reach_state.data());
        benchmark::ClobberMemory();
    }
    state.counters["steps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["link_substeps"] = benchmark::Counter(substeps * m.nreachcon, benchmark::Counter::kIsRate);
    state.counters["dt_sub"] = m.dt_sub_last;
    if (quality) state.counters["wq_substeps"] = m.max_wq_substeps;
}

void BM_ReachRouting(benchmark::State& state) { run(state, false); }
void BM_ReachRoutingBasicQuality(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_ReachRouting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReachRoutingBasicQuality)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavo

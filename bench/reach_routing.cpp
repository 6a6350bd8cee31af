// Speed of the reach routing on a generated network of 1,023 reaches: a
// branching tree of channels that widen downstream towards the outfall, with
// cross links that close loops, every reach fed by a steady inflow. One
// iteration is one 1,800-s step. Reported in steps per second and in link
// sub-steps per second (one link through one routing sub-step), without
// water quality, with the five basic constituents, and with structures on
// most links (the pumps writing their line of every sub-step to the pump
// log once a step); the first also with the sub-steps on the run's threads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/init_numerics.h"
#include "core/model.h"
#include "core/parallel.h"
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

// A scratch project folder: hanging the structures writes their check file.
std::string scratch_project() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavo_bench_reach_routing";
    std::filesystem::create_directories(dir / "output");
    return dir.string() + "/";
}

// Structures on the links of the lower levels of the tree (link r drains
// reach r): a weir on every link from the leaves (512), a culvert on every
// link of level 8 (256), a gate on every link of level 7 (128), and on the
// 16 links of level 4 a weir beside a pump that lifts 10 cfs while its
// reach stands high.
void add_structures(Model& m) {
    auto links_of_level = [&](int level) {
        std::vector<int> r;
        for (int k = 1 << level; k < 2 << level; ++k) r.push_back(k);
        return r;
    };
    const std::vector<int> leaves = links_of_level(9), level8 = links_of_level(8), level7 = links_of_level(7),
                           level4 = links_of_level(4);
    m.nweirs = static_cast<int>(leaves.size() + level4.size());
    m.weir.allocate(m.nweirs);
    int n = 0;
    for (const std::vector<int>* links : {&leaves, &level4})
        for (int r : *links) {
            weir_type& w = m.weir(++n);
            w.from_reach = r;
            w.to_reach = r / 2;
            w.weir_coef = 3.0f;
            w.crest_length = links == &leaves ? 10.0f : 20.0f;
            w.crest_elev.fill(7.0f);
        }
    m.nculverts = static_cast<int>(level8.size());
    m.culvert.allocate(m.nculverts);
    n = 0;
    for (int r : level8) {
        culvert_type& c = m.culvert(++n);
        c.from_reach = r;
        c.to_reach = r / 2;
        c.invert_elev = m.reach_par(r).bottom_elev;
        c.culvert_height = 6.0f;
        c.culvert_coef = 0.5f;
    }
    m.ngates = static_cast<int>(level7.size());
    m.gate.allocate(m.ngates);
    n = 0;
    for (int r : level7) {
        gate_type& g = m.gate(++n);
        g.from_reach = r;
        g.to_reach = r / 2;
        g.gate_width = 2.0f;
        g.sill_elev = m.reach_par(r).bottom_elev;
        g.open_rate = g.close_rate = 0.01f;
        g.max_opening = 1.0f;
        g.open_above.fill(7.5f);
        g.open_tail_below.fill(100.0f);
        g.close_below.fill(7.0f);
    }
    m.npumps = static_cast<int>(level4.size());
    m.pump.allocate(m.npumps);
    n = 0;
    for (int r : level4) {
        pump_type& p = m.pump(++n);
        p.from_reach = r;
        p.to_reach = r / 2;
        p.rate_out = 10.0f;
        p.out_to_max.fill(9.0f);
        p.out_from_min.fill(7.9f);
        p.in_from_max.fill(-100.0f);
    }
}

void build_network(Model& m, bool quality, bool structures = false) {
    init_timesteps(m);
    m.project_dir = scratch_project();
    m.month = 1;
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
    if (structures) add_structures(m);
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

void run(benchmark::State& state, bool quality, bool structures = false, int threads = 1) {
    std::ofstream console(scratch_project() + "console.txt");
    Model m{tavo_behaviours(), console};
    build_network(m, quality, structures);
    m.threads = threads;
    m.project_dir = scratch_project();
    std::filesystem::create_directories(m.project_dir + "output");
    open_pump_log(m);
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
void BM_ReachRoutingWithStructures(benchmark::State& state) { run(state, false, true); }
// The sub-steps on the run's threads (OMP_NUM_THREADS, else every core),
// on the network without structures: one thread runs all the structures,
// so a network of structures on most links gains little from threads.
void BM_ReachRoutingOnThreads(benchmark::State& state) {
    const int set = threads_from_environment();
    run(state, false, false, set > 0 ? set : usable_cores());
}

BENCHMARK(BM_ReachRouting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReachRoutingBasicQuality)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReachRoutingWithStructures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReachRoutingOnThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavo

// Speed of the cell routing of one sub-step on a 135 x 135 grid with 1,000
// reaches and five constituents, as the run takes it: the surface routing
// (runoff to canals, reaches and reservoirs with the day's loads, from the
// runoff volumes the land pass leaves in its slots), and the canal outlets.
// Reported in cell-steps per second.
#include <benchmark/benchmark.h>

#include "bench_grid.h"

namespace tavo {
namespace {

using bench::kSide;

// Every fifth column holds canals draining to reaches, every seventh row of
// the others reach cells, a corner reservoir cells; the rest drain over land
// to the canal of their row.
void build_network(Model& m) {
    allocate_grid(m, kSide, kSide);
    init_timesteps(m);
    m.basic_wq = true;
    m.nwq = 5;
    m.can_min_depth = 0.25f;
    m.res_min_depth = 0.1f;
    const int nreach = 1000;
    allocate_reaches(m, nreach);
    m.nreach = nreach;
    allocate_reservoirs(m, 4);
    m.nres = 4;
    for (int n = 1; n <= 4; ++n) m.resmap[n] = n;
    for (int r = 1; r <= nreach; ++r) {
        m.reach_par(r).bottom_elev = 10.0f;
        m.reach_state(r).depth = 5.0;
    }
    for (int j = 1; j <= kSide; ++j) {
        for (int i = 1; i <= kSide; ++i) {
            cell_par_type& p = m.cell_par(i, j);
            cell_state_type& s = m.cell_state(i, j);
            cell_step_type& st = m.cell_step(i, j);
            p.active = true;
            p.area = 250000.0f;
            p.elev = 20.0f;
            const int reach = 1 + (i * kSide + j) % nreach;
            if (j % 5 == 0) {
                p.feature = i % 9 == 0 ? 'R' : 'C';
                p.to_reach = reach;
                p.Bot_elev = 14.0f;
                p.can_wid = 10.0f;
                p.can_len = 500.0f;
                p.can_qmax = 0.5f;
                p.can_open_depth = 1.0f;
                p.can_close_depth = 0.5f;
                p.irrigated = i % 4 == 0;
                s.SW_depth = 0.2 + 0.01 * (i % 150);
            } else if (i > 120 && j > 120) {
                p.feature = 'T';
                p.to_res = 1 + (i + j) % 4;
            } else if (i % 7 == 0) {
                p.feature = 'G';
                p.to_reach = reach;
            } else {
                p.feature = 'F';
                p.to_row = i;
                p.to_col = (j / 5 + 1) * 5 <= kSide ? (j / 5 + 1) * 5 : 5;
            }
            st.surf_out = 0.0004f + 0.00001f * static_cast<float>((i + j) % 10);
            st.ifw_out = 0.0001f;
            for (int k = 1; k <= m.nwq; ++k) st.runoff_conc(k) = 0.5f * static_cast<float>(k);
            // The runoff volume of the step, where the land pass leaves it.
            m.land_runoff_vol.data()[land_slot(m, i, j)] = step_runoff_volume(st, p.area);
        }
    }
}

void BM_CellRouting(benchmark::State& state) {
    Model m;
    build_network(m);
    for (auto _ : state) {
        reset_step_inflows(m);
        surface_water_routing(m);
        cell_to_reach(m);
        cell_to_res(m);
        benchmark::DoNotOptimize(m.reach_step.data());
        benchmark::ClobberMemory();
    }
    state.counters["cell_steps"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSide * kSide,
                                                      benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CellRouting)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavo

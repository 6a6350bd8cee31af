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

void build_aquifer(Model& m) {
    bench::build_grid(m);
    m.kx_face.allocate(bench::kSide, bench::kSide);
    m.ky_face.allocate(bench::kSide, bench::kSide);
    m.can_min_depth = 0.25f;
    m.reach_min_depth = 4.0f;
    m.res_min_depth = 0.1f;
    m.basic_wq = true;
    m.nwq = 5;
    m.nreach = 1000;
    allocate_reaches(m, m.nreach);
    for (int r = 1; r <= m.nreach; ++r) {
        m.reach_par(r).bottom_elev = 5.0f;
        m.reach_par(r).width = 30.0f;
        m.reach_par(r).length = 1000.0f;
        m.reach_par(r).bed_leakance = 0.01f;
        m.reach_state(r).depth = 6.0;
    }
    m.nres = 20;
    allocate_reservoirs(m, m.nres);
    for (int n = 1; n <= m.nres; ++n) {
        m.resmap[100 + n] = n;
        m.res_par(n).bottom_elev = 8.0f;
        m.res_par(n).area = 1.0e6f;
        m.res_par(n).bed_leakance = 0.5f;
        m.res_state(n).depth = 2.0f;
    }
    int count = 0;
    for (int j = 1; j <= bench::kSide; ++j)
        for (int i = 1; i <= bench::kSide; ++i) {
            cell_par_type& cp = m.cell_par(i, j);
            cell_state_type& cs = m.cell_state(i, j);
            ++count;
            cp.area = 250000.0f;
            cp.alt_area = 250000.0f;
            cp.dxi = cp.dxj = 500.0f;
            cp.porosity = 0.2f;
            cp.aq_bot = -40.0f;
            cp.elev = 20.0f;
            cs.gwhgt = 10.0 + 0.01 * ((i * 7 + j * 3) % 50);
            if (count % 3 == 0) {
                cp.feature = count % 5 == 0 ? 'R' : 'C';
                cp.Bot_elev = 9.0f;
                cp.can_wid = 20.0f;
                cp.can_len = 500.0f;
                cp.can_leak = 0.05f;
                cs.SW_depth = 1.0 + 0.1 * (count % 7);
            } else if (count % 5 == 0) {
                cp.feature = 'G';
            } else if (count % 7 == 0) {
                cp.feature = 'T';
            }
            cp.to_reach = 1 + count % m.nreach;
            cp.to_res = 101 + count % m.nres;
            if (i > 1) m.kx_face(i, j) = 25.0f;
            if (j < bench::kSide) m.ky_face(i, j) = 25.0f;
            m.cell_day(i, j).rech = 0.001;
        }
}

void BM_AquiferDay(benchmark::State& state) {
    Model m;
    build_aquifer(m);
    for (auto _ : state) {
        grndwater_steps(m, m.gw_steps);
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

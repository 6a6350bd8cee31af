// The 135 x 135 grid the benchmarks run on.
#pragma once

#include "core/init_numerics.h"
#include "core/model.h"
#include "water/water.h"

namespace tavo::bench {

constexpr int kSide = 135;

// Every cell active, with parameters that vary across the grid so that the
// cells take different branches: a fifth route by table, some have a high
// water table, the impervious share runs from 0 to 0.45.
inline void build_grid(Model& m) {
    allocate_grid(m, kSide, kSide);
    init_timesteps(m);
    for (int j = 1; j <= kSide; ++j) {
        for (int i = 1; i <= kSide; ++i) {
            cell_par_type& cp = m.cell_par(i, j);
            cell_land_type& cl = m.cell_land(i, j);
            const int k = (i * 7 + j * 13) % 10;
            cp.active = true;
            cl.icept_cap = 0.1f;
            cl.uz_nominal = 0.3f + 0.05f * static_cast<float>(k);
            cl.lz_nominal = 3.0f + 0.5f * static_cast<float>(k);
            cl.infil_index = 0.01f + 0.01f * static_cast<float>(k % 4);
            cl.infil_ratio = 2.0f;
            cl.infil_exp = 2.0f;
            cl.ifw_index = 2.0f;
            cl.ifw_recess = k % 3 == 0 ? 0.2f : 0.1f;
            cl.lz_et_par = 0.1f * static_cast<float>(k);
            cl.ovl_n = 0.1f + 0.02f * static_cast<float>(k);
            cl.ovl_n_imp = 0.05f;
            cl.ovl_len = 5000.0f;
            cl.ovl_slope = 0.005f + 0.002f * static_cast<float>(k);
            cp.fimp = 0.05f * static_cast<float>(k % 10);
            cl.ret_cap = 0.05f;
            if (k == 3) {
                cl.ovl_opt = 3;
                cl.ovl_tab_n = 5;
                const float x[5] = {0.0f, 0.1f, 0.3f, 0.6f, 1.2f};
                const float y[5] = {0.0f, 0.01f, 0.06f, 0.2f, 0.5f};
                for (int p = 1; p <= 5; ++p) {
                    cl.ovl_tab_x(p) = x[p - 1];
                    cl.ovl_tab_y(p) = y[p - 1];
                }
            }
        }
    }
    init_pw(m);
    for (int j = 1; j <= kSide; ++j)
        for (int i = 1; i <= kSide; ++i) m.cell_state(i, j).high_wt = (i + j) % 17 == 0;
}

// Every cell of the grid reads rain gauge 1 and a potential evaporation
// coefficient of 1 in every month; the day's evaporation is 0.25 in, in
// July. The caller sets the hourly rain of the gauge.
inline void give_forcing(Model& m) {
    m.num_rainfall_ids = 1;
    m.rain_hourly.allocate(1, 24);
    m.rain_daily.allocate(1);
    m.month = 7;
    m.evap = 0.25f;
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i) {
            m.cell_par(i, j).icolrf = 1;
            m.cell_land(i, j).pet_coef.fill(1.0f);
        }
}

// The grid above with an aquifer under it: every third cell holds a canal,
// every fifth lies on one of 1,000 reaches and every seventh on one of 20
// reservoirs.
inline void build_aquifer(Model& m) {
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

}  // namespace tavo::bench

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

}  // namespace tavo::bench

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

}  // namespace tavo::bench

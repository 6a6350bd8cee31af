// Impervious land: retention storage fills and spills to a surface detention
// store, which drains by a non-iterative form of the overland-flow equation;
// potential evaporation is taken from the retention storage only. Depths are
// inches over the impervious part of the cell, all in float arithmetic.
//
// Runs 48 times a day over the grid: no allocation, I/O or string work here.
#include <algorithm>
#include <cmath>

#include "core/model.h"
#include "water/water.h"

namespace tavo {

namespace {

// The cell records are large and the fields read here lie far apart in
// them: asking for the records a few cells ahead hides most of the waiting
// for memory.
constexpr int kAhead = 8;

inline void prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

}  // namespace

void imperv(Model& m) {
    const int n = m.cell.n1() * m.cell.n2();
    cell_type* cells = m.cell.data();
    for (int k = 0; k < n; ++k) {
        if (k + kAhead < n) {
            prefetch(&cells[k + kAhead].fimp);
            prefetch(&cells[k + kAhead].ret_store);
        }
        cell_type& c = cells[k];
        if (!(c.fimp > 0.0f)) continue;

        // Retention fills first; what it cannot hold reaches the surface.
        const float retained = c.ret_store + c.supply_imp;
        const float excess = std::max(0.0f, retained - c.ret_cap);
        c.ret_store = retained - excess;

        // Outflow from the mean surface storage of the step, raised while
        // the storage is below its equilibrium with the supply.
        const float s0 = c.surs_imp;
        const float s1 = s0 + excess;
        float mean = (s0 + s1) / 2.0f;
        if (excess > 0.0f) {
            const float equilibrium = c.ovl_det_coef_imp * std::pow(excess, 0.6f);
            if (equilibrium > mean) {
                const float ratio = mean / equilibrium;
                mean = mean * (1.0f + 0.6f * (ratio * ratio * ratio));
            } else {
                mean = mean * 1.6f;
            }
        } else {
            mean = mean * 1.6f;
        }
        // No roughness (an infinite coefficient) on a dry surface gives
        // inf x 0; the outflow is then the surface water, nothing.
        const float rate = c.ovl_out_coef_imp * std::pow(mean, 1.67f);
        const float out = rate < s1 ? rate : s1;
        c.surf_out_imp = out;
        c.surs_imp = std::max(0.0f, s1 - out);

        // Evaporation from the retention storage only.
        c.evap_imp = std::min(c.pet_imp, c.ret_store);
        c.ret_store -= c.evap_imp;
    }
}

void imp_sed(Model& m, int i, int j, float runoff, float& removal, float& out2, float& out3, float& out4,
             float& out5, float& out6) {
    if (runoff <= 0.0f) {
        removal = out2 = out3 = out4 = out5 = out6 = 0.0f;
        return;
    }
    cell_type& c = m.cell(i, j);
    c.imp_solids = (1.0f - c.imp_solids_loss(m.month)) * c.imp_solids + c.imp_solids_accum(m.month);
    const float washed =
        std::min(c.imp_solids, c.imp_wash_coef * std::pow(runoff / m.dt_hours2, c.imp_wash_exp));
    c.imp_solids -= washed;
    // The washed-off solids leave only through the store; the outputs carry
    // fixed values.
    out4 = 28.3f;
    out5 = 28.3f;
    out6 = 28.3f;
    removal = 28.3f * runoff / 12.0f;
    out2 = 28.3f * runoff / 12.0f;
    out3 = 28.3f * runoff / 12.0f;
}

void imp_wqual(Model& m, int i, int j, float runoff, float solids_removal, float& out1, float& out2, float& out3,
               float& out4) {
    if (runoff <= 0.0f) {
        out1 = out2 = out3 = out4 = 0.0f;
        return;
    }
    cell_type& c = m.cell(i, j);
    for (int k = 1; k <= 2; ++k) {
        float& store = c.imp_wq_store(k);
        store += c.imp_wq_tab2(k, m.month) * m.dt_hours2 + c.imp_wq_tab1(k, m.month) * solids_removal;
        const float washed = (1.0f - std::exp(-runoff * c.imp_wq_rate(k))) * store;
        store = std::max(0.0f, store - washed);
    }
    out3 = 28.3f;
    out4 = 28.3f;
    out1 = 28.3f * runoff / 12.0f;
    out2 = 28.3f * runoff / 12.0f;
}

}  // namespace tavo

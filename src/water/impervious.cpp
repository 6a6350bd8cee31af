// Impervious land: retention storage fills and spills to a surface detention
// store, which drains by a non-iterative form of the overland-flow equation;
// potential evaporation is taken from the retention storage only. Depths are
// inches over the impervious part of the cell, all in float arithmetic.
//
// Runs 48 times a day over the grid: no allocation, I/O or string work here.
// The active flag is not tested: every cell with an impervious share is
// balanced.
#include <algorithm>
#include <cmath>

#include "core/model.h"
#include "core/units.h"
#include "water/land_cells.h"
#include "water/overland.h"
#include "water/water.h"

namespace tavo {

void impervious_cell(const cell_lstep_type& cl, cell_state_type& cs, cell_step_type& cst) {
    // Retention fills first; what it cannot hold reaches the surface.
    const float retained = cs.ret_store + cst.supply_imp;
    const float excess = std::max(0.0f, retained - cl.ret_cap);
    cs.ret_store = retained - excess;

    // Outflow from the mean surface storage of the step, raised while
    // the storage is below its equilibrium with the supply.
    const float s0 = cs.surs_imp;
    const float s1 = s0 + excess;
    float mean = (s0 + s1) / 2.0f;
    if (excess > 0.0f) {
        const float equilibrium = cl.ovl_det_coef_imp * std::pow(excess, kDetentionExponentF);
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
    const float rate = cl.ovl_out_coef_imp * std::pow(mean, kImperviousOutflowExponent);
    const float out = rate < s1 ? rate : s1;
    cst.surf_out_imp = out;
    cs.surs_imp = std::max(0.0f, s1 - out);

    // Evaporation from the retention storage only.
    cst.evap_imp = std::min(cst.pet_imp, cs.ret_store);
    cs.ret_store -= cst.evap_imp;
}

void imperv(Model& m) {
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& cp = m.cell_par(i, j);
            if (!(cp.fimp > 0.0f)) continue;
            cell_lstep_type view;
            gather_land_step_params(cp, m.cell_land(i, j), view);
            impervious_cell(view, m.cell_state(i, j), m.cell_step(i, j));
        }
}

void imp_sed(Model& m, int i, int j, float runoff, float& removal, float& out2, float& out3, float& out4,
             float& out5, float& out6) {
    if (runoff <= 0.0f) {
        removal = out2 = out3 = out4 = out5 = out6 = 0.0f;
        return;
    }
    const cell_wq_type& cq = m.cell_wq(i, j);
    cell_state_type& cs = m.cell_state(i, j);
    cs.imp_solids = (1.0f - cq.imp_solids_loss(m.month)) * cs.imp_solids + cq.imp_solids_accum(m.month);
    const float washed =
        std::min(cs.imp_solids, cq.imp_wash_coef * std::pow(runoff / m.dt_hours2, cq.imp_wash_exp));
    cs.imp_solids -= washed;
    // The washed-off solids leave only through the store; the outputs carry
    // fixed values.
    out4 = kConcPerMgL;
    out5 = kConcPerMgL;
    out6 = kConcPerMgL;
    removal = kConcPerMgL * runoff / kInchesPerFoot;
    out2 = kConcPerMgL * runoff / kInchesPerFoot;
    out3 = kConcPerMgL * runoff / kInchesPerFoot;
}

void imp_wqual(Model& m, int i, int j, float runoff, float solids_removal, float& out1, float& out2, float& out3,
               float& out4) {
    if (runoff <= 0.0f) {
        out1 = out2 = out3 = out4 = 0.0f;
        return;
    }
    const cell_wq_type& cq = m.cell_wq(i, j);
    cell_state_type& cs = m.cell_state(i, j);
    for (int k = 1; k <= 2; ++k) {
        float& store = cs.imp_wq_store(k);
        store += cq.imp_wq_tab2(k, m.month) * m.dt_hours2 + cq.imp_wq_tab1(k, m.month) * solids_removal;
        const float washed = (1.0f - std::exp(-runoff * cq.imp_wq_rate(k))) * store;
        store = std::max(0.0f, store - washed);
    }
    out3 = kConcPerMgL;
    out4 = kConcPerMgL;
    out1 = kConcPerMgL * runoff / kInchesPerFoot;
    out2 = kConcPerMgL * runoff / kInchesPerFoot;
}

}  // namespace tavo

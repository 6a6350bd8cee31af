// Impervious land: the balance of the impervious part of a cell in one
// sub-step. Retention storage fills and spills to a surface detention store,
// which drains by a non-iterative form of the overland-flow equation;
// potential evaporation is taken from the retention storage only. Depths are
// inches over the impervious part of the cell, all in float arithmetic.
//
// The land pass (land_step.cpp) runs it 48 times a day on every cell with an
// impervious share, active or not: no allocation, I/O or string work here.
#include <algorithm>
#include <cmath>

#include "core/model.h"
#include "water/land_cells.h"
#include "water/overland.h"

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

}  // namespace tavo

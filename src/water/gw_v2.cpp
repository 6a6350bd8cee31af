#include "core/model.h"
#include "core/units.h"
#include "water/water.h"

namespace tavo {

void assemble_recharge(Model& m) {
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active) continue;
            cell_day_type& d = m.cell_day(i, j);
            const cell_irr_type& ir = m.cell_irr(i, j);
            d.gw_pmp += p.rech_pump;
            m.cell_tot(i, j).tot_gw_pmp += p.rech_pump;
            // The day's net vertical inflow to the aquifer, feet over the
            // cell: the groundwater share of the irrigation application
            // raises the head, the irrigation water drawn from the aquifer
            // lowers it.
            const float applied = ir.app_gw / (kInchesPerFoot * m.gw_day);
            const float drawn = ir.irr_gw_vol / (m.gw_day * p.area);
            d.rech = d.rech + d.rech_drain + d.rech_can + d.rech_reach + d.rech_res + p.rech_pump +
                     static_cast<double>(applied) - static_cast<double>(drawn);
        }
    }
}

void grndwater(Model&) {}
void grndwaterdis_cancell(Model&) {}
void grndwaterdis_reaches(Model&) {}
void grndwaterdis_ressta(Model&) {}

}  // namespace tavo

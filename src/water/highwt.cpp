// The high water table. A cell's water table has risen into its soil column
// when the head reaches the depth below the land that the soil water
// (upper plus lower zone) would fill at the aquifer's porosity; the pervious
// balance then keeps the upper zone from percolating and sends all
// infiltration to the lower zone.
#include "core/model.h"
#include "core/units.h"
#include "water/water.h"

namespace tavo {

void highwatertable(Model& m) {
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            cell_state_type& s = m.cell_state(i, j);
            s.high_wt = false;
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active) continue;
            const float soil_bottom = p.elev - (s.uzs + s.lzs) / p.porosity / kInchesPerFoot;
            s.high_wt = s.gwhgt >= static_cast<double>(soil_bottom);
        }
    }
}

}  // namespace tavo

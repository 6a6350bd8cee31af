#include "core/model.h"
#include "output/output.h"

namespace tavo {

void init_cell_water_budgets(Model&) {}

void add_day_to_run_totals(Model& m) {
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            if (!m.cell_par(i, j).active) continue;
            const cell_day_type& d = m.cell_day(i, j);
            cell_tot_type& t = m.cell_tot(i, j);
            t.tot_rain += d.rain;
            t.tot_runoff += d.surf_runoff;
            t.tot_ifwo += d.interflow;
            t.tot_infil += d.percolation;
            t.tot_et += d.ET;
            t.tot_irr += d.irrigation;
            for (int k = 1; k <= m.nwq; ++k) t.tot_load(k) += d.runoff_load(k);
        }
    }
}

}  // namespace tavo

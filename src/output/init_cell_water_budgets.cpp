// The budgets' start: each active cell's storages as the run begins (after
// a hot start, those of the resumed state) and run totals of zero; and the
// day-end addition of the day totals to the run totals.
#include <algorithm>

#include "core/model.h"
#include "core/parallel.h"
#include "output/output.h"

namespace tavo {

void take_storage_snapshot(const cell_par_type& cp, const cell_state_type& cs, cell_tot_type& t, int k) {
    // Land storages in inches over the whole cell: the pervious stores
    // cover 1 - fimp of it, the impervious ones fimp.
    const float f = cp.fimp;
    const float pervious = 1.0f - f;
    t.st_surf(k) = cs.surs_imp * f + cs.surs * pervious;
    t.st_lzs(k) = cs.lzs * pervious;
    t.st_uzs(k) = cs.uzs * pervious;
    t.st_icept(k) = cs.ret_store * f + cs.icept * pervious;
    t.st_gwhgt(k) = static_cast<float>(cs.gwhgt);
    t.st_ifws(k) = cs.ifws * pervious;
}

void init_cell_water_budgets(Model& m) {
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& cp = m.cell_par(i, j);
            if (!cp.active) continue;
            cell_step_type& st = m.cell_step(i, j);
            for (int k = 1; k <= m.nwq; ++k) st.step_load(k) = 0.0f;

            // Run totals from zero; the end snapshots are taken by the
            // budget writer.
            cell_tot_type& t = m.cell_tot(i, j);
            t = cell_tot_type{};
            take_storage_snapshot(cp, m.cell_state(i, j), t, 1);
        }
    }
}

void add_day_to_run_totals(Model& m) {
    // Each cell adds to its own totals.
    parallel_for_cells(m.threads, kCellSums, m.num_i, m.num_j, [&m](int i, int j) {
        if (!m.cell_par(i, j).active) return;
        const cell_day_type& d = m.cell_day(i, j);
        cell_tot_type& t = m.cell_tot(i, j);
        t.tot_rain += d.rain;
        t.tot_runoff += d.surf_runoff;
        t.tot_ifwo += d.interflow;
        t.tot_infil += d.percolation;
        t.tot_et += d.ET;
        t.tot_irr += d.irrigation;
        for (int k = 1; k <= m.nwq; ++k) t.tot_load(k) += d.runoff_load(k);
    });
    // The run totals hold the days up to the day counter's (1 also for a
    // day run outside the day loop, whose counter stays 0).
    m.ndays_real = static_cast<float>(std::max(m.day_counter, 1));
}

}  // namespace tavo

// Surface routing: every sub-step the runoff of each active cell (surface
// outflow plus interflow, already in feet over the whole cell) goes to the
// receiver that its flow path resolved at start-up, with the runoff
// concentrations of the step:
//   - a reservoir (to_res), as an inflow rate of the step;
//   - a reach (to_reach), as lateral inflow volume and mass of the step,
//     entering both layers of a two-layer reach;
//   - a canal cell (to_row, to_col), whose depth it raises and whose
//     concentrations it mixes by volume.
// Canal cells take their own runoff into their own canal after the runoff
// of every other cell of the step.
//
// Reach inflows and canal concentrations are single-precision sums whose
// results depend on the order of the cells: both passes walk j outer, i
// inner, and no other order may be used.
#include "core/model.h"
#include "core/parallel.h"
#include "water/water.h"

namespace tavo {

namespace {

// Runoff volume of the step, cu ft.
float runoff_volume(const cell_par_type& p, const cell_step_type& s) { return (s.surf_out + s.ifw_out) * p.area; }

// Runoff of volume v from a cell with step values s into the canal of cell (i, j).
void runoff_to_canal(Model& m, int i, int j, const cell_step_type& s, float v) {
    const cell_par_type& c = m.cell_par(i, j);
    const float rise = add_to_canal(m.cell_state(i, j), c.can_wid * c.can_len, v, s.runoff_conc, m.nwq);
    m.cell_day(i, j).SW_inputs += rise;
    m.basin_flux(4) += v;
}

}  // namespace

void surface_water_routing(Model& m) {
    const int nwq = m.nwq;
    const float dt = m.dt_seconds;

    // Cells without a canal.
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active || !drains_over_land(p)) continue;
            const cell_step_type& s = m.cell_step(i, j);
            const float v = runoff_volume(p, s);
            if (v == 0.0f) continue;  // nothing moves, nothing mixes
            if (p.to_res > 0) {
                add_res_inflow(m.res_step(m.resmap.at(p.to_res)), v / dt, s.runoff_conc, nwq);
            } else if (p.to_reach != 0) {
                reach_step_type& rs = m.reach_step(p.to_reach);
                rs.lateral_in += v;
                m.basin_flux(1) += v;
                for (int k = 1; k <= nwq; ++k) rs.mass_in(k) += s.runoff_conc(k) * v;
                if (m.multiple_layers)
                    for (int k = 1; k <= nwq; ++k) rs.mass_in_lower(k) += s.runoff_conc(k) * v;
            } else if (p.to_row > 0 && p.to_col > 0 && takes_runoff(m.cell_par(p.to_row, p.to_col))) {
                runoff_to_canal(m, p.to_row, p.to_col, s, v);
            }
            // Otherwise the path ends nowhere: start-up warned that this
            // cell's runoff leaves the basin.
        }
    }

    // Canal cells take their own runoff.
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active || !holds_canal(p)) continue;
            const cell_step_type& s = m.cell_step(i, j);
            const float v = runoff_volume(p, s);
            if (v != 0.0f) runoff_to_canal(m, i, j, s, v);
        }
    }
}

void calc_daily_wq_loads(Model& m) {
    // Each cell adds to its own day load only: the columns run on the
    // model's threads.
    const int nwq = m.nwq;
    parallel_for(m.threads, 1, m.num_j, [&](int j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active) continue;
            const cell_step_type& s = m.cell_step(i, j);
            const float v = runoff_volume(p, s);
            if (v == 0.0f) continue;  // a dry step adds nothing
            cell_day_type& d = m.cell_day(i, j);
            for (int k = 1; k <= nwq; ++k) d.runoff_load(k) += s.runoff_conc(k) * v;
        }
    });
}

}  // namespace tavo

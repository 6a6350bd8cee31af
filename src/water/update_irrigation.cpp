// Irrigation. Once a day, before the sub-steps, every irrigated cell whose
// soil water (upper plus lower zone) has fallen below its threshold gets a
// day's irrigation: the deficit times the cell's factor, applied at the
// cell's rate in whole sub-steps from the first of the day. The water comes
// from the cell's canal, from the aquifer and from an external source in the
// cell's shares, and goes above the canopy, to the surface, the upper zone,
// the lower zone and the aquifer in the cell's application shares. Shares
// that add to less than the whole lose the rest on the way: that water is
// withdrawn, never applied, and booked as leaving the basin.
//
// The rate is a depth over the pervious part of the cell: the stores of the
// land balance (per unit of pervious area) receive their shares of the rate
// in each irrigated sub-step, and the day's depth over the whole cell is
// (1 - fimp) times the rate times the steps. The canal gives only what it
// holds above its minimum depth; what it cannot give comes from the
// external source.
#include <algorithm>
#include <string>

#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "core/units.h"
#include "water/water.h"

namespace tavo {

namespace {

// An unapplied share of the irrigation water below this is the rounding of
// shares written in percent.
constexpr float kUnappliedShareNoticed = 1.0e-5f;

// Whole sub-steps needed to apply `demand` at `rate` (rounded up), at most
// `max_steps`; 0 without a positive demand.
int irrigation_steps(float demand, float rate, int max_steps) {
    const float q = demand / rate;
    if (!(q > 0.0f)) return 0;
    if (q >= static_cast<float>(max_steps)) return max_steps;
    int n = static_cast<int>(q);
    if (static_cast<float>(n) < q) n += 1;
    return n;
}

// The day's irrigation of one cell from its parameters and soil water.
void irrigate_cell(const cell_par_type& p, const cell_state_type& s, int steps_per_day, cell_irr_type& ir,
                   cell_tot_type& tot) {
    const float soil = s.uzs + s.lzs;
    ir.irr_nsteps = 0;
    ir.irr_depth = 0.0f;
    ir.irr_vol = 0.0f;
    // A cell without a positive rate cannot be irrigated.
    if (p.irr_rate > 0.0f && p.irr_thresh > soil) {
        const float demand = std::max(p.irr_thresh - soil, 0.0f) * p.irr_factor;
        ir.irr_nsteps = irrigation_steps(demand, p.irr_rate, steps_per_day);
        // Applied over the pervious part only, in whole steps.
        ir.irr_depth = (1.0f - p.fimp) * p.irr_rate * static_cast<float>(ir.irr_nsteps);
        ir.irr_vol = ir.irr_depth / kInchesPerFoot * p.area;
    }

    // Sources. A cell without a canal takes the canal share from outside.
    ir.irr_ext_vol = (1.0f - p.src_frac_can - p.src_frac_gw) * ir.irr_vol;
    ir.irr_ext_all = ir.irr_ext_vol;
    ir.irr_can_step = ir.irr_nsteps > 0 ? ir.irr_vol * p.src_frac_can / static_cast<float>(ir.irr_nsteps) : 0.0f;
    if (!holds_canal(p)) ir.irr_ext_all += ir.irr_vol * p.src_frac_can;
    ir.irr_gw_vol = ir.irr_vol * p.src_frac_gw;
    ir.Cann_irr = 0.0f;

    // Stores: the land-balance stores take their shares of the rate in
    // every irrigated step; the aquifer its share of the day's depth. A
    // cell without pervious land has no stores to take it.
    const float rate = ir.irr_nsteps > 0 && p.fimp < 1.0f ? p.irr_rate : 0.0f;
    ir.app_step_spr = p.app_frac_spr * rate;
    ir.app_step_surf = p.app_frac_surf * rate;
    ir.app_step_uz = p.app_frac_uz * rate;
    ir.app_step_lz = p.app_frac_lz * rate;
    ir.app_gw = p.app_frac_gw * ir.irr_depth;
    // Shares that add to less than the whole leave the rest of the water
    // withdrawn and never applied: it leaves the basin on the way.
    const float applied = (1.0f - p.fimp) * static_cast<float>(ir.irr_nsteps) *
                              (ir.app_step_spr + ir.app_step_surf + ir.app_step_uz + ir.app_step_lz) +
                          ir.app_gw;
    ir.irr_lost = (ir.irr_depth - applied) / kInchesPerFoot * p.area;
    tot.tot_irr_lost += static_cast<double>(ir.irr_lost);

    // The day's sources and their run totals, inches over the cell. The
    // canal share is booked as the canal gives it, through the sub-steps.
    ir.irr_can_day = 0.0f;
    ir.irr_gw_day = kInchesPerFoot * ir.irr_gw_vol / p.area;
    ir.irr_ext_day = kInchesPerFoot * ir.irr_ext_all / p.area;
    tot.irr_gw_sum += ir.irr_gw_day;
    tot.irr_ext_sum += ir.irr_ext_day;
}

}  // namespace

void check_irrigation_shares(Model& m) {
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active || !p.irrigated) continue;
            const float applied = p.app_frac_spr + p.app_frac_surf + p.app_frac_uz + p.app_frac_lz + p.app_frac_gw;
            const float lost = 1.0f - applied;
            if (!(lost > kUnappliedShareNoticed)) continue;
            say(m, "warning: irrigated cell (" + std::to_string(i) + ", " + std::to_string(j) + ") applies " +
                       std::string(trim(fmt_f(100.0 * applied, 8, 2))) + " % of the water it withdraws: " +
                       std::string(trim(fmt_f(100.0 * lost, 8, 2))) +
                       " % is withdrawn and never applied, and leaves the basin");
        }
    }
}

void irrigation(Model& m) {
    // The basin's demand and external water of the day, cu ft; summed in
    // double precision in storage order.
    double demand = 0.0, external = 0.0;
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active || !p.irrigated) continue;
            cell_irr_type& ir = m.cell_irr(i, j);
            irrigate_cell(p, m.cell_state(i, j), m.steps_per_day, ir, m.cell_tot(i, j));
            demand += ir.irr_vol;
            external += ir.irr_ext_all;
        }
    }
    m.irr_dem = demand;
    m.irr_ext += external;
}

void get_irr_surfacewater_canals(Model& m) {
    // The basin's external water is a sum in storage order.
    for (const listed_cell& at : ready_cell_lists(m).irrigated_canals) {
        const int i = at.i, j = at.j;
        const cell_par_type& p = m.cell_par(i, j);
        cell_irr_type& ir = m.cell_irr(i, j);
        if (m.step_of_day > ir.irr_nsteps) continue;
        cell_state_type& s = m.cell_state(i, j);
        // The canal gives what it holds above its minimum depth.
        const float plan = p.can_wid * p.can_len;
        const float wanted = ir.irr_can_step;
        const double available = std::max(s.SW_depth - static_cast<double>(m.can_min_depth), 0.0) * plan;
        float given = wanted;
        if (!(available > static_cast<double>(wanted))) {
            given = static_cast<float>(available);
            // The shortfall comes from the external source.
            const float short_of = wanted - given;
            ir.irr_ext_all += short_of;
            const float inches = kInchesPerFoot * short_of / p.area;
            ir.irr_ext_day += inches;
            m.cell_tot(i, j).irr_ext_sum += inches;
            m.irr_ext += short_of;
        }
        if (given > 0.0f) {
            // The water takes the canal's constituents to the land,
            // which keeps none of them.
            cell_day_type& d = m.cell_day(i, j);
            for (int k = 1; k <= m.nwq; ++k) d.can_irr_load(k) += s.canal_conc(k) * given;
            s.SW_depth -= static_cast<double>(given) / plan;
            ir.Cann_irr += given;
            const float inches = kInchesPerFoot * given / p.area;
            ir.irr_can_day += inches;
            m.cell_tot(i, j).irr_can_sum += inches;
        }
    }
}

}  // namespace tavo

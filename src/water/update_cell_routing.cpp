// Canal outlets. Every canal cell drains through a pumped or gated outlet
// of fixed capacity into the reach or reservoir at the end of its flow path.
// The outlet opens when the canal rises above its opening depth and closes
// when it falls below its closing depth; between the two it keeps its state.
// An open outlet releases the canal water above the minimum canal depth, at
// most its capacity in one step; when the canal surface comes within 0.25 ft
// of the land, the capacity widens to take a tenth of the water above that
// level each step (flood relief). An irrigated canal that has fallen below
// the minimum depth pumps water back from its reach or reservoir instead.
//
// Volumes are booked on both sides: the canal's depth and day terms (feet of
// canal depth), and the receiver's inflows of the step. Several canals may
// feed one reach or reservoir, so the cells are visited in the fixed order
// j outer, i inner.
#include <algorithm>

#include "core/model.h"
#include "core/parallel.h"
#include "water/water.h"

namespace tavo {

namespace {

// Canal surface within this height of the land brings flood relief, ft.
constexpr float kFloodFreeboard = 0.25f;
// Share of the water above that level that flood relief lets go per step.
constexpr float kFloodReliefShare = 0.1f;

// Updates the outlet state of a canal of plan area a and depth d (ft) and
// returns the rate its outlet may release (cfs): the canal water above the
// minimum depth, at most the outlet capacity; 0 while the outlet is closed.
float outlet_release(const Model& m, const cell_par_type& p, cell_state_type& s, float a, float d) {
    // Hysteresis; when both hold, closing wins.
    if (d > p.can_open_depth) s.can_outlet_open = true;
    if (d < p.can_close_depth) s.can_outlet_open = false;

    float cap = p.can_qmax;
    const float surface = p.Bot_elev + d;
    const float relief_level = p.elev - kFloodFreeboard;
    if (m.canal_flood_relief && surface > relief_level)
        cap = std::max(cap, kFloodReliefShare * a * (surface - relief_level) / m.dt_seconds);

    if (!s.can_outlet_open) return 0.0f;
    const float above_min = std::max(d, m.can_min_depth) - m.can_min_depth;
    return std::min(a * above_min / m.dt_seconds, cap);
}

// An irrigated canal below the minimum depth pumps from its receiver.
bool pumps_back(const Model& m, const cell_par_type& p, const cell_state_type& s) {
    return p.irrigated && s.SW_depth < m.can_min_depth;
}

}  // namespace

bool has_canal_outlet(const cell_par_type& p) { return drains_to_reach(p) || drains_to_res(p); }

void cell_to_reach(Model& m) {
    const float dt = m.dt_seconds;
    const int nwq = m.nwq;
    cell_lists_type& l = ready_cell_lists(m);
    const reach_groups_type& g = l.reach_outlets;
    // The canals of one reach take their turns in storage order (a pump
    // takes no more than the ones before it left in the reach); reaches
    // are independent of each other. Each canal's flow goes to its slot
    // for the day totals, summed in storage order afterwards.
    parallel_for(m.threads, kListWork, 1, g.reaches(), [&](int r) {
        reach_step_type& rs = m.reach_step(r);
        const reach_state_type& rc = m.reach_state(r);
        for (int k = g.first(r); k < g.first(r + 1); ++k) {
            const listed_cell& at = g.cells[static_cast<std::size_t>(k)];
            const auto place = static_cast<std::size_t>(g.place[static_cast<std::size_t>(k)]);
            const cell_par_type& p = m.cell_par(at.i, at.j);
            cell_state_type& s = m.cell_state(at.i, at.j);
            const float a = p.can_wid * p.can_len;
            float q = outlet_release(m, p, s, a, static_cast<float>(s.SW_depth));
            const bool pumped = pumps_back(m, p, s);
            if (pumped) {
                const reach_par_type& rp = m.reach_par(r);
                const bool stage_ok = rp.bottom_elev + rc.depth >= rp.pump_min_stage;
                // The pump takes no more than the reach holds above its
                // minimum depth, less what the step has already taken out
                // of it (other canals, the aquifer).
                const float room = static_cast<float>(reach_room(m, r));
                q = stage_ok ? -std::min(p.can_qmax, room / dt) : 0.0f;
            }
            l.outlet_flow[place] = q;
            l.outlet_pumped[place] = pumped;
            if (q == 0.0f) continue;

            const float v = q * dt;
            cell_day_type& d = m.cell_day(at.i, at.j);
            if (q > 0.0f) {
                // Release: the canal concentrations do not change.
                s.SW_depth -= v / a;
                d.Disch_pump += v / a;
                rs.lateral_in += v;
                for (int c = 1; c <= nwq; ++c) rs.mass_in(c) += s.canal_conc(c) * v;
                if (m.multiple_layers)
                    for (int c = 1; c <= nwq; ++c) rs.mass_in_lower(c) += s.canal_conc(c) * v;
            } else {
                // Back-pumping brings the reach water into the canal; the
                // reach loses it from both layers at their own
                // concentrations.
                const float pumped_in = -v;
                d.Reach_inputs -=
                    add_to_canal(s, a, pumped_in, [&m, r](int c) { return reach_water_conc(m, r, c); }, nwq);
                rs.lateral_out += pumped_in;
                draw_from_reach(m, r, pumped_in);
            }
        }
    });
    // The day totals of the water pumped back and of the canal water sent
    // to the reaches, in storage order.
    for (std::size_t k = 0; k < l.outlet_flow.size(); ++k) {
        const float q = l.outlet_flow[k];
        if (l.outlet_pumped[k]) m.irr_pcan -= q * dt;
        if (q != 0.0f) m.basin_flux(2) += q * dt;
    }
}

namespace {

// One canal cell with an outlet to a reservoir, as a pass over them finds
// it: the reservoir's index, the canal's plan area and the rate its outlet
// may release (0 while it is closed).
struct ResCanal {
    int i, j;
    const cell_par_type& p;
    cell_state_type& s;
    int n;
    float a;
    float q;
};

// Visits every canal cell with an outlet to a reservoir, in storage order,
// after its outlet rule. The rule depends on the canal's depth only, so a
// second pass that changes no depth before a cell finds its outlet as the
// first did.
template <class F>
void for_each_res_canal(Model& m, F&& f) {
    for (const listed_cell& at : ready_cell_lists(m).res_outlets) {
        const cell_par_type& p = m.cell_par(at.i, at.j);
        cell_state_type& s = m.cell_state(at.i, at.j);
        const float a = p.can_wid * p.can_len;
        const float q = outlet_release(m, p, s, a, static_cast<float>(s.SW_depth));
        // A reservoir id that names no reservoir stops the run here.
        const int n = at.to > 0 ? at.to : m.resmap.at(p.to_res);
        f(ResCanal{at.i, at.j, p, s, n, a, q});
    }
}

// An irrigated canal pumps from its reservoir only while the reservoir
// stands at its minimum depth or above.
bool pumps_from_res(const Model& m, const ResCanal& c) {
    return pumps_back(m, c.p, c.s) && m.res_state(c.n).depth >= m.res_min_depth;
}

}  // namespace

void cell_to_res(Model& m) {
    const float dt = m.dt_seconds;
    const int nwq = m.nwq;
    // The reservoir's side first: the releases that enter it and what the
    // irrigated canals that have run low ask of it.
    bool demand = false;
    for_each_res_canal(m, [&](const ResCanal& c) {
        res_step_type& rs = m.res_step(c.n);
        if (pumps_back(m, c.p, c.s)) {
            if (pumps_from_res(m, c) && c.p.can_qmax > 0.0f) {
                rs.pump_demand += c.p.can_qmax;
                demand = true;
            }
        } else if (c.q > 0.0f) {
            add_res_inflow(rs, c.q, c.s.canal_conc, nwq);
        }
    });
    // Several canals may pump from one reservoir, which also feeds its
    // outlets: together they take no more than it holds, each canal the
    // same share of what it asks, at the concentration of the water drawn.
    if (demand) plan_res_outflows(m);

    // Then the canals' side.
    for_each_res_canal(m, [&](const ResCanal& c) {
        cell_day_type& d = m.cell_day(c.i, c.j);
        if (pumps_back(m, c.p, c.s)) {
            if (!pumps_from_res(m, c)) return;
            res_step_type& rs = m.res_step(c.n);
            const float rate = c.p.can_qmax * rs.outflow_scale;
            if (!(rate > 0.0f)) return;
            d.Reach_inputs -= add_to_canal(c.s, c.a, rate * dt, rs.out_conc, nwq);
            rs.pumped += rate;
            m.irr_res += rate * dt;
        } else if (c.q > 0.0f) {
            // Release: the canal concentrations do not change.
            const float v = c.q * dt;
            c.s.SW_depth -= v / c.a;
            d.Disch_pump += v / c.a;
        }
    });
}

void record_max_canal_depth(Model& m) {
    // Each cell writes only its own record.
    parallel_for_cells(m.threads, kCellSums, m.num_i, m.num_j, [&m](int i, int j) {
        if (!m.cell_par(i, j).active) return;
        cell_state_type& s = m.cell_state(i, j);
        if (static_cast<double>(s.max_can_depth) < s.SW_depth) s.max_can_depth = static_cast<float>(s.SW_depth);
    });
}

}  // namespace tavo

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

// A canal cell with an outlet to a reach.
bool drains_to_reach(const cell_par_type& p) {
    return p.active && (p.feature == 'C' || p.feature == 'R') && p.to_res == 0 && p.to_reach > 0;
}

// A canal cell with an outlet to a reservoir.
bool drains_to_res(const cell_par_type& p) { return p.active && (p.feature == 'C' || p.feature == 'S') && p.to_res > 0; }

}  // namespace

bool has_canal_outlet(const cell_par_type& p) { return drains_to_reach(p) || drains_to_res(p); }

void cell_to_reach(Model& m) {
    const float dt = m.dt_seconds;
    const int nwq = m.nwq;
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!drains_to_reach(p)) continue;
            cell_state_type& s = m.cell_state(i, j);
            const int r = p.to_reach;
            const float a = p.can_wid * p.can_len;
            float q = outlet_release(m, p, s, a, static_cast<float>(s.SW_depth));
            if (pumps_back(m, p, s)) {
                const reach_par_type& rp = m.reach_par(r);
                const bool stage_ok = rp.bottom_elev + m.reach_state(r).depth >= rp.pump_min_stage;
                q = stage_ok ? -p.can_qmax : 0.0f;
                m.irr_pcan -= q * dt;
            }
            if (q == 0.0f) continue;

            const float v = q * dt;
            m.basin_flux(2) += v;
            cell_day_type& d = m.cell_day(i, j);
            reach_step_type& rs = m.reach_step(r);
            if (q > 0.0f) {
                // Release: the canal concentrations do not change.
                s.SW_depth -= v / a;
                d.Disch_pump += v / a;
                rs.lateral_in += v;
                for (int k = 1; k <= nwq; ++k) rs.mass_in(k) += s.canal_conc(k) * v;
                if (m.multiple_layers)
                    for (int k = 1; k <= nwq; ++k) rs.mass_in_lower(k) += s.canal_conc(k) * v;
            } else {
                // Back-pumping brings the reach water into the canal; the
                // reach loses it from both layers at their own
                // concentrations.
                const float pumped = -v;
                const reach_state_type& rc = m.reach_state(r);
                d.Reach_inputs -= add_to_canal(s, a, pumped, rc.conc, nwq);
                rs.lateral_out += pumped;
                for (int k = 1; k <= nwq; ++k) rs.mass_in(k) -= rc.conc(k) * pumped;
                if (m.multiple_layers)
                    for (int k = 1; k <= nwq; ++k) rs.mass_in_lower(k) -= rc.conc_lower(k) * pumped;
            }
        }
    }
}

void cell_to_res(Model& m) {
    const float dt = m.dt_seconds;
    const int nwq = m.nwq;
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!drains_to_res(p)) continue;
            cell_state_type& s = m.cell_state(i, j);
            const int n = m.resmap.at(p.to_res);
            const float a = p.can_wid * p.can_len;
            float q = outlet_release(m, p, s, a, static_cast<float>(s.SW_depth));
            if (pumps_back(m, p, s)) q = m.res_state(n).depth >= m.res_min_depth ? -p.can_qmax : 0.0f;
            if (q == 0.0f) continue;

            cell_day_type& d = m.cell_day(i, j);
            res_step_type& rs = m.res_step(n);
            if (q > 0.0f) {
                const float v = q * dt;
                s.SW_depth -= v / a;
                d.Disch_pump += v / a;
                rs.qin += q;
                for (int k = 1; k <= nwq; ++k) rs.mass_in_rate(k) += s.canal_conc(k) * q;
            } else {
                // Back-pumping draws the reservoir's bottom layer, as every
                // reservoir outlet does.
                const float rate = -q;
                const res_state_type& rc = m.res_state(n);
                const auto bottom = [&rc](int k) { return rc.conc(5, k); };
                d.Reach_inputs -= add_to_canal(s, a, rate * dt, bottom, nwq);
                rs.qout += rate;
                for (int k = 1; k <= nwq; ++k) rs.mass_out_rate(k) += rate * rc.conc(5, k);
                m.irr_res += rate * dt;
            }
        }
    }
}

void record_max_canal_depth(Model& m) {
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            if (!m.cell_par(i, j).active) continue;
            cell_state_type& s = m.cell_state(i, j);
            if (static_cast<double>(s.max_can_depth) < s.SW_depth) s.max_can_depth = static_cast<float>(s.SW_depth);
        }
    }
}

}  // namespace tavo

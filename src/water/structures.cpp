// Flows of the structures between reaches for one routing sub-step: weirs,
// pumps, culverts and gates, from the reach stages at the start of the
// sub-step and the settings of the current month.
//
// A structure's own flow runs from its from-reach to its to-reach (negative
// the other way); the flow it keeps is turned into the orientation of the
// link that carries it by its direction (+1 along the link, -1 against).
// Reach 0, the outfall, stands at 0 ft. Nothing limits a structure to the
// water its from-reach holds: a reach drained below its bed stops the run
// at the end of the step.
#include <algorithm>
#include <cmath>

#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "water/water.h"

namespace tavo {

namespace {

// Discharge coefficient of a gate opening: Q = 2.356 x opening x width x
// sqrt(2 g head).
constexpr float kGateCoef = 2.356f;
// A gate passes full flow up to 2,000 cfs and a quarter of any flow above.
constexpr float kGateSoftCap = 2000.0f;
constexpr float kGateAboveCap = 0.25f;

// The stored flow of a structure: its own flow q in the orientation of its
// link.
float along_link(int direction, float q) { return static_cast<float>(direction) * q; }

}  // namespace

// A sharp-crested weir: Q = coef x length x |dH|^1.5, dH the difference of
// the heads above the crest on either side, so water flows back over the
// crest when only the downstream side stands above it.
void structure_weir(Model& m) {
    const int month = m.month;
    for (int k = 1; k <= m.nweirs; ++k) {
        weir_type& w = m.weir(k);
        const float h_up = reach_stage(m, w.from_reach);
        const float h_dn = w.outfall ? w.tailwater : reach_stage(m, w.to_reach);
        const float crest = w.crest_elev(month);
        const float dh = std::max(h_up - crest, 0.0f) - std::max(h_dn - crest, 0.0f);
        const float a = std::fabs(dh);
        float q = w.weir_coef * w.crest_length * a * std::sqrt(a);
        if (dh < 0.0f) q = -q;
        w.flow = along_link(w.direction, q);
    }
}

// A pump runs in either or both ways in a sub-step, each way on its own
// pair of monthly levels: in (to-reach into from-reach) while the from-reach
// stands below its level and the to-reach above its own (any outfall level
// will do); out (from-reach into to-reach) while the to-reach stands below
// its level and the from-reach above its own. Every pump records each
// sub-step (pumping in, flow, from and to stages) for the pump log.
void structure_pump(Model& m) {
    const int month = m.month;
    for (int k = 1; k <= m.npumps; ++k) {
        pump_type& p = m.pump(k);
        const float h_f = reach_stage(m, p.from_reach);
        const float h_t = p.outfall ? 0.0f : reach_stage(m, p.to_reach);
        p.pump_on_in = h_f < p.in_from_max(month) && (p.outfall || h_t > p.in_to_min(month));
        p.pump_on_out = h_t < p.out_to_max(month) && h_f > p.out_from_min(month);
        float q = 0.0f;
        if (p.pump_on_in) q = q - p.rate_in;
        if (p.pump_on_out) q = q + p.rate_out;
        p.flow = along_link(p.direction, q);
        m.pump_records.push_back({p.pump_on_in, p.flow, h_f, h_t});
    }
}

void open_pump_log(Model& m) {
    bool fresh = false;
    m.pump_log = open_series_output(m, project_file(m, "output/pump_log.txt"), fresh);
    // Room for a step of sub-steps of 10 s before the list has to grow.
    m.pump_records.reserve(static_cast<std::size_t>(m.npumps) * 180);
}

void write_pump_log(Model& m) {
    if (m.pump_records.empty()) return;
    if (m.pump_log.is_open()) {
        std::string& text = m.pump_log_text;
        text.clear();
        ListLine line;
        for (const pump_record_type& r : m.pump_records) {
            line.clear();
            line << r.pump_on_in << r.flow << r.h_f << r.h_t;
            text += line.str();
            text += '\n';
        }
        m.pump_log << text;
    }
    m.pump_records.clear();
}

// A culvert barrel from invert to top runs as an orifice on the difference
// of the two end levels, each taken no lower than the invert:
//   Q = sign(dH) x coef x y x sqrt(2 g |dH|),
//   dH = max(h1, invert) - max(h2, invert),
//   y  = max(0.5 x (min(max(h1, invert), top) + min(max(h2, invert), top)) - invert, 0),
// y being the mean depth of water in the barrel and coef the discharge
// coefficient times the barrel width. An outfall culvert (h2 far below the
// invert) runs on half its upstream depth in the barrel.
void structure_culvert(Model& m) {
    const float two_g = 2.0f * m.grav;
    for (int k = 1; k <= m.nculverts; ++k) {
        culvert_type& c = m.culvert(k);
        const float h1 = reach_stage(m, c.from_reach);
        const float h2 = c.outfall ? c.tailwater : reach_stage(m, c.to_reach);
        const float invert = c.invert_elev;
        const float top = invert + c.culvert_height;
        const float e1 = std::max(h1, invert);
        const float e2 = std::max(h2, invert);
        const float y = std::max(0.5f * (std::min(e1, top) + std::min(e2, top)) - invert, 0.0f);
        const float dh = e1 - e2;
        float q = c.culvert_coef * y * std::sqrt(two_g * std::fabs(dh));
        if (dh < 0.0f) q = -q;
        c.flow = along_link(c.direction, q);
    }
}

// A sluice gate moves towards open, at its opening speed up to its largest
// opening, while the upstream level stands above the month's opening level
// and the downstream level below the month's tail level; otherwise towards
// shut, at its closing speed, while the upstream level is below the
// month's closing level; else it stays. It passes water on the difference
// of the levels above its sill on either side, flowing back when the
// downstream side stands higher.
void structure_gate(Model& m) {
    const int month = m.month;
    const float dt = m.dt_sub;
    const float two_g = 2.0f * m.grav;
    for (int k = 1; k <= m.ngates; ++k) {
        gate_type& g = m.gate(k);
        const float h_up = reach_stage(m, g.from_reach);
        const float h_dn = g.has_bc_file ? g.tailwater : reach_stage(m, g.to_reach);
        if (h_up > g.open_above(month) && h_dn < g.open_tail_below(month))
            g.opening = std::min(g.opening + dt * g.open_rate, g.max_opening);
        else if (h_up < g.close_below(month))
            g.opening = std::max(g.opening - dt * g.close_rate, 0.0f);
        const float dh = std::max(h_up, g.sill_elev) - std::max(h_dn, g.sill_elev);
        float q = kGateCoef * g.opening * g.gate_width * std::sqrt(two_g * std::fabs(dh));
        if (q > kGateSoftCap) q = kGateSoftCap + kGateAboveCap * (q - kGateSoftCap);
        if (dh < 0.0f) q = -q;
        g.flow = along_link(g.direction, q);
    }
}

}  // namespace tavo

// Reservoirs and storage areas over one sub-step: the outlets set the step's
// flows and book them on the reaches and reservoirs they feed; the routing
// then moves the water surface, passes the water down the five layers and
// lets the reservoir's own settling, decay or nutrient conversions act.
//
// Water enters at the top layer (1) and every outlet draws the bottom layer
// (5), at its concentration of the start of the step.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/model.h"
#include "core/units.h"
#include "water/water.h"

namespace tavo {

namespace {

constexpr int kLayers = 5;
constexpr float kLayersF = 5.0f;

// A step that moves more water through a layer than this many times what
// the layer holds at the end of the step is not resolved layer by layer.
constexpr int kMaxMixingParts = 1000;

// A reservoir left with less than this depth of water, ft, has run dry. At
// such depths single precision drops a small outflow from the depth while
// its mass is still charged, and the concentrations of the few cubic feet
// left would run away to infinity.
constexpr float kResDryDepth = 1.0e-6f;

// Flow over a spill crest or through a transfer: coefficient x width x
// head^exponent, and nothing without head (whatever the exponent).
float crest_flow(float coef, float width, float head, float exponent) {
    if (head <= 0.0f) return 0.0f;
    return coef * width * std::pow(head, exponent);
}

// The flows of a reservoir's present outlets from its depth at the start of
// the step, before any limit by the water it holds. The exchange is signed
// (negative when the reach stands higher); the others are never negative.
struct OutletFlows {
    float diversion = 0.0f;
    float weir = 0.0f;
    float emergency = 0.0f;
    float transfer = 0.0f;
    float release = 0.0f;
    float exchange = 0.0f;

    // What the outlets take out of the reservoir and what they bring in.
    double drawn() const {
        return static_cast<double>(weir) + emergency + transfer + release + std::max(exchange, 0.0f);
    }
    double brought() const { return static_cast<double>(diversion) + std::max(-exchange, 0.0f); }
    void scale_outflows(float f) {
        weir *= f;
        emergency *= f;
        transfer *= f;
        release *= f;
        if (exchange > 0.0f) exchange *= f;
    }
};

OutletFlows outlet_flows(const Model& m, int n) {
    const res_par_type& rp = m.res_par(n);
    const float h = m.res_state(n).depth;
    const float z = rp.bottom_elev + h;
    OutletFlows q;
    if (const res_outlet_type& o = rp.outlet(res_outlet::diversion); o.outlet_on)
        q.diversion = o.par(2) * std::max(std::fabs(m.link_flow(o.link).flow) - o.par(3), 0.0f);
    if (const res_outlet_type& o = rp.outlet(res_outlet::weir_outflow); o.outlet_on)
        q.weir = crest_flow(o.par(2), o.par(3), z - o.level(m.month), o.par(1));
    if (const res_outlet_type& o = rp.outlet(res_outlet::emergency_discharge); o.outlet_on)
        q.emergency = crest_flow(o.par(2), o.par(3), z - o.level(m.month), o.par(1));
    // The transfer's threshold is a depth, not an elevation.
    if (const res_outlet_type& o = rp.outlet(res_outlet::transfer); o.outlet_on)
        q.transfer = crest_flow(o.par(2), o.par(3), h - o.par(1), o.par(4));
    // The release runs only while the receiving reach stands below its
    // threshold stage.
    if (const res_outlet_type& o = rp.outlet(res_outlet::low_flow_release); o.outlet_on)
        if (reach_stage(m, o.reach_no) < o.par(1)) q.release = o.par(2);
    if (const res_outlet_type& o = rp.outlet(res_outlet::exchange); o.outlet_on) {
        const int r = o.reach_no;
        q.exchange = static_cast<float>((static_cast<double>(z) - m.reach_state(r).depth -
                                         static_cast<double>(m.reach_par(r).bottom_elev)) *
                                        static_cast<double>(o.par(2)));
    }
    return q;
}

// The share of its outlets' outflows that reservoir n can supply: what it
// holds at the start of the step and what enters it in the step (other than
// transfers from other reservoirs) against what leaves.
float outflow_scale(const Model& m, int n, const OutletFlows& q) {
    const double drawn = m.dt_seconds * q.drawn();
    if (drawn <= 0.0) return 1.0f;
    const res_step_type& st = m.res_step(n);
    const double held = static_cast<double>(m.res_par(n).area) * m.res_state(n).depth +
                        m.dt_seconds * (st.qin + q.brought() - st.qout);
    if (drawn <= held) return 1.0f;
    return held > 0.0 ? static_cast<float>(held / drawn) : 0.0f;
}

// Water and mass that reservoir n sends into reach r at the bottom layer's
// concentration (a negative q brings water back, at the same
// concentration). The outfall takes it out of the system.
void into_reach(Model& m, int n, int r, float q) {
    if (r == 0) return;
    const float dt = m.dt_seconds;
    const Fixed2<float, 5, 8>& c = m.res_state(n).conc;
    reach_step_type& rt = m.reach_step(r);
    rt.lateral_in += dt * q;
    for (int k = 1; k <= m.nwq; ++k) rt.mass_in(k) += dt * q * c(kLayers, k);
    if (m.multiple_layers)
        for (int k = 1; k <= m.nwq; ++k) rt.mass_in_lower(k) += dt * q * c(kLayers, k);
}

// An outflow of reservoir n at its bottom layer's concentration.
void out_of_reservoir(Model& m, int n, float q) {
    res_step_type& st = m.res_step(n);
    const Fixed2<float, 5, 8>& c = m.res_state(n).conc;
    st.qout += q;
    for (int k = 1; k <= m.nwq; ++k) st.mass_out_rate(k) += q * c(kLayers, k);
}

void divert_from_reach(Model& m, int n, int r, float q) {
    res_step_type& st = m.res_step(n);
    st.qin += q;
    const float dt = m.dt_seconds;
    const reach_state_type& rs = m.reach_state(r);
    if (!m.multiple_layers) {
        for (int k = 1; k <= m.nwq; ++k) st.mass_in_rate(k) += q * rs.conc(k);
    } else {
        // The diversion takes both layers of the reach in their proportion.
        const float f = m.reach_wq(r).wq_par.lower_layer_frac();
        for (int k = 1; k <= m.nwq; ++k)
            st.mass_in_rate(k) += q * ((1.0f - f) * rs.conc(k) + f * rs.conc_lower(k));
    }
    if (r == 0) return;
    reach_step_type& rt = m.reach_step(r);
    rt.lateral_in -= dt * q;
    for (int k = 1; k <= m.nwq; ++k) rt.mass_in(k) -= dt * q * rs.conc(k);
    if (m.multiple_layers)
        for (int k = 1; k <= m.nwq; ++k) rt.mass_in_lower(k) -= dt * q * rs.conc_lower(k);
}

// The outlets of reservoir n act in their fixed order: diversion, weir,
// emergency discharge, transfer, low-flow release, exchange with a reach.
void book_outlets(Model& m, int n) {
    OutletFlows q = outlet_flows(m, n);
    q.scale_outflows(m.res_step(n).outflow_scale);
    const float dt = m.dt_seconds;
    const Fixed1<res_outlet_type, 6>& o = m.res_par(n).outlet;

    if (o(res_outlet::diversion).outlet_on) divert_from_reach(m, n, o(res_outlet::diversion).reach_no, q.diversion);
    if (o(res_outlet::weir_outflow).outlet_on) {
        out_of_reservoir(m, n, q.weir);
        into_reach(m, n, o(res_outlet::weir_outflow).reach_no, q.weir);
    }
    if (o(res_outlet::emergency_discharge).outlet_on) {
        // Out of the modelled system: no reach receives it.
        out_of_reservoir(m, n, q.emergency);
        res_day_type& d = m.res_day(n);
        d.emergency_outflow += dt * q.emergency;
        for (int k = 1; k <= m.nwq; ++k) d.emergency_load(k) += dt * q.emergency * m.res_state(n).conc(kLayers, k);
    }
    if (o(res_outlet::transfer).outlet_on) {
        out_of_reservoir(m, n, q.transfer);
        res_step_type& to = m.res_step(o(res_outlet::transfer).target_res);
        to.qin += q.transfer;
        for (int k = 1; k <= m.nwq; ++k) to.mass_in_rate(k) += q.transfer * m.res_state(n).conc(kLayers, k);
    }
    if (o(res_outlet::low_flow_release).outlet_on) {
        out_of_reservoir(m, n, q.release);
        into_reach(m, n, o(res_outlet::low_flow_release).reach_no, q.release);
    }
    if (o(res_outlet::exchange).outlet_on) {
        out_of_reservoir(m, n, q.exchange);
        into_reach(m, n, o(res_outlet::exchange).reach_no, q.exchange);
    }
}

// Layer flows of a step (cfs): F(0) into layer 1 from above, F(j) from layer
// j to layer j + 1, F(5) out of the bottom. Each layer takes one fifth of
// the change of storage and passes the rest down.
using LayerFlows = std::array<float, kLayers + 1>;

// The concentrations c(1..5) of one WQ variable k after `dt` seconds in which
// each layer goes from volume v0 to v1, by the explicit balance of each
// layer against the old concentrations.
void mix_part(const res_step_type& st, int k, const LayerFlows& F, float v0, float v1, float dt,
              std::array<float, kLayers + 1>& c) {
    std::array<float, kLayers + 1> n{};
    n[1] = (v0 * c[1] + dt * (st.mass_in_rate(k) - F[1] * c[1] - st.side_mass_rate(1, k))) / v1;
    for (int j = 2; j <= kLayers - 1; ++j)
        n[j] = (v0 * c[j] + dt * (F[j - 1] * c[j - 1] - F[j] * c[j] - st.side_mass_rate(j, k))) / v1;
    n[kLayers] = (v0 * c[kLayers] + dt * (F[kLayers - 1] * c[kLayers - 1] - st.mass_out_rate(k) -
                                          st.side_mass_rate(kLayers, k))) /
                 v1;
    c = n;
}

// How many equal parts the step needs so that no part moves more water out
// of a layer than the layer holds at the start of that part; 0 when no
// count up to kMaxMixingParts does (a layer filling from empty, or one
// drained to almost nothing).
int mixing_parts(const LayerFlows& F, float v0, float v1, float dt) {
    double through = 0.0;  // the most water leaving a layer, by its bottom or its top
    for (int j = 1; j <= kLayers; ++j)
        through = std::max(through, static_cast<double>(std::max(F[j], 0.0f)) + std::max(-F[j - 1], 0.0f));
    through *= dt;
    if (through <= v0) return 1;
    // The layers shrink or grow linearly over the step: the tightest part
    // is the last one when they shrink and the first one when they grow.
    double need = 0.0;
    if (v1 < v0)
        need = (through - (static_cast<double>(v0) - v1)) / v1;
    else if (v0 > 0.0f)
        need = through / v0;
    else
        return 0;
    if (!(need <= kMaxMixingParts)) return 0;
    return std::max(1, static_cast<int>(std::ceil(need)));
}

// The layers of a step that cannot be resolved, mixed into one: the mass
// balance of the whole reservoir, held within the concentrations that
// entered it or that it held (the outlets charged their outflow at the old
// bottom concentration, which may be more than the column holds).
void mix_whole(const res_step_type& st, int k, float v0, float v1, float dt, std::array<float, kLayers + 1>& c) {
    double mass = 0.0, side = 0.0, side_gain = 0.0;
    double top = 0.0;
    for (int j = 1; j <= kLayers; ++j) {
        mass += static_cast<double>(v0) * c[j];
        side += st.side_mass_rate(j, k);
        side_gain -= std::min(st.side_mass_rate(j, k), 0.0f);
        top = std::max(top, static_cast<double>(c[j]));
    }
    if (st.qin > 0.0f) top = std::max(top, (st.mass_in_rate(k) + side_gain) / st.qin);
    mass += static_cast<double>(dt) * (st.mass_in_rate(k) - st.mass_out_rate(k) - side);
    const double mean = std::clamp(mass / (kLayersF * static_cast<double>(v1)), 0.0, top);
    for (int j = 1; j <= kLayers; ++j) c[j] = static_cast<float>(mean);
}

// Moves every WQ variable of reservoir n through its layers over the step
// from depth h0 to h1 > 0. When the explicit balance would move more water
// out of a layer than it holds, the step is taken in equal parts that each
// keep within that limit, the layer volumes changing linearly.
void mix_layers(Model& m, int n, const LayerFlows& F, float h0, float h1) {
    const float area = m.res_par(n).area;
    const float dt = m.dt_seconds;
    const float v0 = area * h0 / kLayersF;
    const float v1 = area * h1 / kLayersF;
    const res_step_type& st = m.res_step(n);
    Fixed2<float, 5, 8>& conc = m.res_state(n).conc;
    const int parts = mixing_parts(F, v0, v1, dt);
    const float dh = h1 - h0;
    for (int k = 1; k <= m.nwq; ++k) {
        std::array<float, kLayers + 1> c{};
        for (int j = 1; j <= kLayers; ++j) c[j] = conc(j, k);
        if (parts == 0) {
            mix_whole(st, k, v0, v1, dt, c);
        } else if (parts == 1) {
            mix_part(st, k, F, v0, v1, dt, c);
        } else {
            const float dt_part = dt / static_cast<float>(parts);
            float vs = v0;
            for (int i = 1; i <= parts; ++i) {
                const float he = i == parts ? h1 : h0 + dh * static_cast<float>(i) / static_cast<float>(parts);
                const float ve = area * he / kLayersF;
                mix_part(st, k, F, vs, ve, dt_part, c);
                vs = ve;
            }
        }
        for (int j = 1; j <= kLayers; ++j) conc(j, k) = c[j];
    }
}

// Basic mode: variables 1 to 3 settle out of every layer, 4 and 5 decay
// (implicitly, so never below 0).
void settle_and_decay(Model& m, int n, float h1) {
    const res_par_type& rp = m.res_par(n);
    const float dt = m.dt_seconds;
    const float s = std::min(dt * rp.settling_vel / h1, 1.0f);
    const float d4 = 1.0f + dt * rp.decay_rate(1);
    const float d5 = 1.0f + dt * rp.decay_rate(2);
    Fixed2<float, 5, 8>& c = m.res_state(n).conc;
    for (int l = 1; l <= kLayers; ++l) {
        for (int k = 1; k <= 3; ++k) c(l, k) = c(l, k) * (1.0f - s);
        c(l, 4) = c(l, 4) / d4;
        c(l, 5) = c(l, 5) / d5;
    }
}

// Advanced mode: the shared nutrient conversions, from the values after
// mixing. Phytoplankton, CBOD and dissolved oxygen change only by mixing.
void convert_nutrients(Model& m, int n) {
    constexpr int kNH3 = 1, kNitr = 2, kIP = 3, kON = 7, kOP = 8;
    const Fixed1<float, 5>& r = m.res_kinetics;
    Fixed2<float, 5, 8>& c = m.res_state(n).conc;
    for (int l = 1; l <= kLayers; ++l) {
        const float nh3 = c(l, kNH3), nitr = c(l, kNitr), ip = c(l, kIP), on = c(l, kON), op = c(l, kOP);
        c(l, kNH3) = nh3 * r(3) * (1.0f - r(4));
        c(l, kNitr) = nitr * r(3) * (1.0f - r(5));
        c(l, kON) = r(3) * (on + r(4) * nh3 + r(5) * nitr);
        c(l, kOP) = op * r(1) * (1.0f - r(2));
        c(l, kIP) = r(1) * (ip + r(2) * op);
    }
}


}  // namespace

void res_sta_exchanges(Model& m) {
    // Each reservoir's outlets are limited by its own water before any of
    // them is booked, so transfers between reservoirs do not depend on the
    // order of the reservoirs.
    for (int n = 1; n <= m.nres; ++n) m.res_step(n).outflow_scale = outflow_scale(m, n, outlet_flows(m, n));
    for (int n = 1; n <= m.nres; ++n) book_outlets(m, n);

    const float dt = m.dt_seconds;
    for (int n = 1; n <= m.nres; ++n) {
        const res_step_type& st = m.res_step(n);
        res_day_type& d = m.res_day(n);
        d.flowin += dt * st.qin;
        d.flowout += dt * st.qout;
        for (int k = 1; k <= m.nwq; ++k) {
            d.load_in(k) += dt * st.mass_in_rate(k);
            d.load_out(k) += dt * st.mass_out_rate(k);
        }
    }
}

void res_sta_routing(Model& m) {
    const float dt = m.dt_seconds;
    for (int n = 1; n <= m.nres; ++n) {
        const float area = m.res_par(n).area;
        const res_step_type& st = m.res_step(n);
        res_state_type& rs = m.res_state(n);
        const float h0 = rs.depth;
        const float rise = (st.qin - st.qout) / area;
        const float h1 = h0 + dt * rise;
        // A reservoir run dry keeps no water to mix or settle; its
        // concentrations stay until water returns.
        if (!(h1 >= kResDryDepth)) {
            rs.depth = 0.0f;
            continue;
        }
        rs.depth = h1;

        LayerFlows F{};
        F[0] = st.qin;
        for (int j = 1; j <= kLayers; ++j) F[j] = F[j - 1] - area * rise / kLayersF;
        mix_layers(m, n, F, h0, h1);

        if (m.advanced_wq)
            convert_nutrients(m, n);
        else if (m.basic_wq)
            settle_and_decay(m, n, h1);
    }
}

}  // namespace tavo

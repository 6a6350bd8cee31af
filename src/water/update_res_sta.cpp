// Reservoirs and storage areas over one sub-step: the outlets set the step's
// flows and book them on the reaches and reservoirs they feed; the routing
// then moves the water surface, passes the water down the five layers and
// lets the reservoir's own settling, decay or nutrient conversions act.
//
// The water column is a stack of five layers of equal thickness. Over a
// step the aquifer exchange enters or leaves every layer in equal shares;
// the inflow (canal releases, diversions, water from a higher reach, then
// transfers from other reservoirs, then the rain) enters at the top; the
// outlets and back-pumping draw the bottom; evaporation takes water and
// leaves its mass. The stack then settles into five new layers of equal
// thickness. While no layer passes on more water than it holds this is the
// explicit layer-by-layer balance; beyond, it is its exact continuation:
// the outflow takes the bottom layer, then the one above, and so on, and
// carries the mass those layers hold, never more.
//
// The outflow of a step is limited to the water the reservoir holds and
// receives in the step (other than from transfers, so that no order of the
// reservoirs matters), and its concentration is known before any of it is
// booked: the transfers and the rain lie above everything the outflow can
// reach. What its intakes receive is settled when the outflow is planned,
// and the booking moves exactly the planned water: reservoirs that draw on
// one reach take their turns, each planning with what the ones before it
// left.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/model.h"
#include "core/units.h"
#include "water/water.h"

namespace tavo {

namespace {

constexpr int kLayers = 5;
constexpr double kLayersD = 5.0;

// Flow over a spill crest or through a transfer: coefficient x width x
// head^exponent, and nothing without head (whatever the exponent).
float crest_flow(float coef, float width, float head, float exponent) {
    if (head <= 0.0f) return 0.0f;
    return coef * width * std::pow(head, exponent);
}

// What a reservoir's outlets take out of it and what they bring in.
double drawn(const res_outlet_flows& q) {
    return static_cast<double>(q.weir) + q.emergency + q.transfer + q.release + std::max(q.exchange, 0.0f);
}
double brought(const res_outlet_flows& q) { return static_cast<double>(q.diversion) + std::max(-q.exchange, 0.0f); }
void scale_outflows(res_outlet_flows& q, float f) {
    q.weir *= f;
    q.emergency *= f;
    q.transfer *= f;
    q.release *= f;
    if (q.exchange > 0.0f) q.exchange *= f;
}

// An intake of q cfs from reach r takes no more than the reach can still
// give above its minimum depth (after the aquifer, the canals and the
// intakes planned before it), and commits what it takes to the reach's
// intake of the step, so that every later intake plans with what is left.
// The outfall is outside water and sets no limit.
void commit_intake(Model& m, int r, float& q) {
    if (r <= 0 || !(q > 0.0f)) return;
    const float dt = m.dt_seconds;
    const double room = reach_room(m, r);
    if (static_cast<double>(dt * q) > room) q = static_cast<float>(room / dt);
    m.reach_step(r).intake += dt * q;
}

// The flows of reservoir n's present outlets from its depth at the start of
// the step, its intakes (the diversion, then the exchange when the reach
// stands higher) limited and committed; its outflows are not yet limited
// by the water it holds.
res_outlet_flows outlet_flows(Model& m, int n) {
    const res_par_type& rp = m.res_par(n);
    const float h = m.res_state(n).depth;
    const float z = rp.bottom_elev + h;
    res_outlet_flows q;
    if (const res_outlet_type& o = rp.outlet(res_outlet::diversion); o.outlet_on) {
        q.diversion = o.par(2) * std::max(std::fabs(m.link_flow(o.link).flow) - o.par(3), 0.0f);
        commit_intake(m, o.reach_no, q.diversion);
    }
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
        float in = -q.exchange;
        commit_intake(m, r, in);
        if (q.exchange < 0.0f) q.exchange = -in;
    }
    return q;
}

// ---- the water column of a step ----------------------------------------------

// The column of reservoir n over the step as parcels from the top: the
// rain, the transfers from other reservoirs, the other inflow at the top,
// then layers 1 to 5 after the aquifer exchange. Volumes in cu ft; the
// masses of one WQ variable are filled by masses().
constexpr int kRain = 0, kTransfer = 1, kTop = 2, kLayer1 = 3;
constexpr int kParcels = kLayer1 + kLayers;
using Parcels = std::array<double, kParcels>;

// Volume of each layer at the start of the step, cu ft.
double layer_volume(const Model& m, int n) {
    return static_cast<double>(m.res_par(n).area) * m.res_state(n).depth / kLayersD;
}

// Parcel volumes of reservoir n; `top` is the inflow at the top (cfs).
Parcels volumes(const Model& m, int n, double top) {
    const res_step_type& st = m.res_step(n);
    const double dt = m.dt_seconds;
    Parcels v{};
    v[kRain] = static_cast<double>(st.rain) * m.res_par(n).area;
    v[kTransfer] = dt * st.transfer_in;
    v[kTop] = dt * top;
    const double layer =
        std::max(layer_volume(m, n) + dt * (static_cast<double>(st.gw_in) - st.gw_out) / kLayersD, 0.0);
    for (int j = 0; j < kLayers; ++j) v[kLayer1 + j] = layer;
    return v;
}

// Parcel masses of WQ variable k; `top` is the mass rate entering at the
// top. Each layer keeps what it held less what it lost to the aquifer, plus
// what it gained from it. The rain is clean water, but aerated: it brings
// the oxygen of the surface layer it joins.
Parcels masses(const Model& m, int n, int k, double top) {
    const res_step_type& st = m.res_step(n);
    const double dt = m.dt_seconds;
    const double v0 = layer_volume(m, n);
    Parcels s{};
    if (k == oxygen_variable(m))
        s[kRain] = static_cast<double>(st.rain) * m.res_par(n).area * m.res_state(n).conc(1, k);
    s[kTransfer] = dt * st.transfer_mass_in(k);
    s[kTop] = dt * top;
    for (int j = 1; j <= kLayers; ++j)
        s[kLayer1 + j - 1] = std::max(v0 * m.res_state(n).conc(j, k) - dt * st.side_mass_rate(j, k), 0.0);
    return s;
}

// Takes the volume `out` from the bottom of the stack: the parcels keep what
// is left of them, each at its own concentration. Returns the mass taken.
double take_bottom(Parcels& vol, Parcels& mass, double out) {
    double taken = 0.0;
    for (int p = kParcels - 1; p >= 0 && out > 0.0; --p) {
        if (vol[p] <= 0.0) continue;
        const double part = std::min(out, vol[p]);
        const double m_part = mass[p] * (part / vol[p]);
        taken += m_part;
        mass[p] -= m_part;
        vol[p] -= part;
        out -= part;
    }
    return taken;
}

// Cuts the stack from the top into five layers of equal volume and returns
// the mass of each.
std::array<double, kLayers> cut_layers(const Parcels& vol, const Parcels& mass) {
    double total = 0.0;
    for (double v : vol) total += v;
    const double slice = total / kLayersD;
    std::array<double, kLayers> layer{};
    int j = 0;
    double room = slice;
    for (int p = 0; p < kParcels; ++p) {
        double left = vol[p];
        if (left <= 0.0) continue;
        const double c = mass[p] / vol[p];
        while (left > 0.0) {
            const double part = j == kLayers - 1 ? left : std::min(left, room);
            layer[j] += c * part;
            left -= part;
            room -= part;
            if (room <= 0.0 && j < kLayers - 1) {
                ++j;
                room = slice;
            }
        }
    }
    return layer;
}

// ---- outflow limit and concentration -----------------------------------------

// Limits what is asked of reservoir n in the step (its outlets' outflows and
// the canals' back-pumping) to the water it holds after the aquifer
// exchange and receives at the top (other than from transfers), and sets the
// concentration of the outflow: the mean of the water at the bottom of the
// column that it takes.
void plan_outflow(Model& m, int n, const res_outlet_flows& q) {
    res_step_type& st = m.res_step(n);
    const double dt = m.dt_seconds;
    // The diversion and water from a higher reach enter at the top with
    // the canal releases.
    const double top_flow = static_cast<double>(st.top_in) + brought(q);
    const Parcels vol = volumes(m, n, top_flow);
    double held = 0.0;
    for (int p = kTop; p < kParcels; ++p) held += vol[p];
    const double asked = dt * (drawn(q) + st.pump_demand);
    double share = 1.0;
    if (asked > held) share = held > 0.0 ? held / asked : 0.0;
    // Rounded down: the scaled outflows never exceed the water held.
    float f = static_cast<float>(share);
    if (static_cast<double>(f) > share) f = std::nextafter(f, 0.0f);
    st.outflow_scale = f;

    const double out = asked * f;
    for (int k = 1; k <= m.nwq; ++k) {
        double top_mass = st.top_mass_in(k);
        if (q.diversion > 0.0f) {
            const int r = m.res_par(n).outlet(res_outlet::diversion).reach_no;
            top_mass += static_cast<double>(q.diversion) * reach_water_conc(m, r, k);
        }
        if (q.exchange < 0.0f) {
            const int r = m.res_par(n).outlet(res_outlet::exchange).reach_no;
            top_mass -= static_cast<double>(q.exchange) * reach_water_conc(m, r, k);
        }
        if (out > 0.0) {
            Parcels v = vol;
            Parcels s = masses(m, n, k, top_mass);
            st.out_conc(k) = static_cast<float>(take_bottom(v, s, out) / out);
        } else {
            st.out_conc(k) = m.res_state(n).conc(kLayers, k);
        }
    }
}

// ---- booking ------------------------------------------------------------------

// Water and mass that reservoir n sends into reach r at its outflow
// concentration. The outfall takes it out of the basin.
void into_reach(Model& m, int n, int r, float q) {
    const float dt = m.dt_seconds;
    const Fixed1<float, 8>& c = m.res_step(n).out_conc;
    if (r == 0) {
        res_day_type& d = m.res_day(n);
        d.outfall_flow += dt * q;
        for (int k = 1; k <= m.nwq; ++k) d.outfall_load(k) += dt * q * c(k);
        return;
    }
    reach_step_type& rt = m.reach_step(r);
    rt.lateral_in += dt * q;
    for (int k = 1; k <= m.nwq; ++k) rt.mass_in(k) += dt * q * c(k);
    if (m.multiple_layers)
        for (int k = 1; k <= m.nwq; ++k) rt.mass_in_lower(k) += dt * q * c(k);
}

// An outflow of reservoir n through its bottom.
void out_of_reservoir(Model& m, int n, float q) {
    res_step_type& st = m.res_step(n);
    st.qout += q;
    st.bottom_out += q;
    for (int k = 1; k <= m.nwq; ++k) st.mass_out_rate(k) += q * st.out_conc(k);
}

// Reach water that enters reservoir n at its top (a diversion, or an
// exchange from a higher reach): the reach loses it from both layers at
// their own concentrations.
void divert_from_reach(Model& m, int n, int r, float q) {
    const float dt = m.dt_seconds;
    add_res_inflow(m.res_step(n), q, [&](int k) { return reach_water_conc(m, r, k); }, m.nwq);
    if (r == 0) {
        // Water from the outfall enters the basin, without mass.
        m.res_day(n).outfall_flow -= dt * q;
        return;
    }
    m.reach_step(r).lateral_in -= dt * q;
    draw_from_reach(m, r, dt * q);
}

// The outlets of reservoir n act in their fixed order: diversion, weir,
// emergency discharge, transfer, low-flow release, exchange with a reach.
void book_outlets(Model& m, int n) {
    res_outlet_flows q = m.res_step(n).outlet_q;
    scale_outflows(q, m.res_step(n).outflow_scale);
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
        for (int k = 1; k <= m.nwq; ++k) d.emergency_load(k) += dt * q.emergency * m.res_step(n).out_conc(k);
    }
    if (o(res_outlet::transfer).outlet_on) {
        out_of_reservoir(m, n, q.transfer);
        const Fixed1<float, 8>& c = m.res_step(n).out_conc;
        res_step_type& to = m.res_step(o(res_outlet::transfer).target_res);
        to.qin += q.transfer;
        to.transfer_in += q.transfer;
        for (int k = 1; k <= m.nwq; ++k) {
            to.mass_in_rate(k) += q.transfer * c(k);
            to.transfer_mass_in(k) += q.transfer * c(k);
        }
    }
    if (o(res_outlet::low_flow_release).outlet_on) {
        out_of_reservoir(m, n, q.release);
        into_reach(m, n, o(res_outlet::low_flow_release).reach_no, q.release);
    }
    if (o(res_outlet::exchange).outlet_on) {
        const int r = o(res_outlet::exchange).reach_no;
        if (q.exchange >= 0.0f) {
            out_of_reservoir(m, n, q.exchange);
            into_reach(m, n, r, q.exchange);
        } else {
            // A higher reach feeds the reservoir with its own water.
            divert_from_reach(m, n, r, -q.exchange);
        }
    }
    // The canals' back-pumping, already in the canals, leaves the bottom
    // with the outlets.
    const float pumped = m.res_step(n).pumped;
    if (pumped > 0.0f) out_of_reservoir(m, n, pumped);
}

// ---- routing ------------------------------------------------------------------

// Moves the water and every WQ variable of reservoir n through the step.
// Returns false when no water is left, in which case the concentrations
// stay as they were until water returns.
bool route_column(Model& m, int n) {
    const double area = m.res_par(n).area;
    const res_step_type& st = m.res_step(n);
    res_state_type& rs = m.res_state(n);
    const double dt = m.dt_seconds;

    // The column of the start of the step, from which the outflow takes its
    // water.
    const Parcels vol = volumes(m, n, st.top_in);
    std::array<Parcels, 8> mass{};
    for (int k = 1; k <= m.nwq; ++k) mass[k - 1] = masses(m, n, k, st.top_mass_in(k));
    double total = 0.0;
    for (double v : vol) total += v;
    const double out = dt * st.bottom_out;
    const double left = std::max(total - out, 0.0);
    const double kept = std::max(left - static_cast<double>(st.evap) * area, 0.0);

    // The water surface: rain and evaporation, then the net inflow of the
    // step. The outflows were limited to the water there and evaporation to
    // what they leave, so only rounding can take the depth below 0.
    const float lifted = rs.depth + st.rain - st.evap;
    const float rise = (st.qin - st.qout) / m.res_par(n).area;
    const float h1 = lifted + m.dt_seconds * rise;
    rs.depth = h1 > 0.0f ? h1 : 0.0f;
    const bool dry = !(kept > 0.0) || rs.depth == 0.0f;
    // Evaporation leaves the mass in the water that stays. The bookings of
    // the outflow's mass differ from what the cut takes only by their
    // rounding, which would be all a nearly empty reservoir keeps: the cut
    // holds. The layers hold the cut's mass in the water the depth keeps;
    // where that depth has rounded away from the water kept, they take no
    // more than the largest concentration mixed (raised by evaporation).
    // Water that evaporates to the last drop leaves its mass on the bed.
    // Dissolved oxygen leaves with the water that evaporates: its layers
    // keep the concentrations the cut gives them, and the oxygen given off
    // is booked with what the kinetics move.
    const double layer = area * rs.depth / kLayersD;
    const double concentrated = dry ? 1.0 : left / kept;
    const int oxygen = oxygen_variable(m);
    for (int k = 1; k <= m.nwq; ++k) {
        Parcels v = vol;
        Parcels& s = mass[k - 1];
        double top = 0.0;
        for (int p = 0; p < kParcels; ++p)
            if (v[p] > 0.0) top = std::max(top, s[p] / v[p]);
        // The oxygen the rain brings is taken up from the air.
        const double taken_up = s[kRain];
        take_bottom(v, s, out);
        const std::array<double, kLayers> layer_mass = cut_layers(v, s);
        if (dry) {
            double residue = 0.0;
            for (double x : layer_mass) residue += x;
            kinetic_moves_type& day = m.res_day(n).kinetics;
            day.settled(k) += residue;
            day.added(k) += taken_up;
            continue;
        }
        if (k == oxygen) {
            const double cut = left / kLayersD;
            double given_off = 0.0;
            for (int j = 1; j <= kLayers; ++j) {
                rs.conc(j, k) = static_cast<float>(std::min(layer_mass[j - 1] / cut, top));
                given_off += layer_mass[j - 1] - static_cast<double>(rs.conc(j, k)) * layer;
            }
            kinetic_moves_type& day = m.res_day(n).kinetics;
            book_given_off(day, k, given_off);
            day.added(k) += taken_up;
            continue;
        }
        for (int j = 1; j <= kLayers; ++j)
            rs.conc(j, k) = static_cast<float>(std::min(layer_mass[j - 1] / layer, top * concentrated));
    }
    return !dry;
}

// Basic mode: variables 1 to 3 settle out of every layer, 4 and 5 decay
// (implicitly, so never below 0). What settles and decays in layers of
// `layer` cu ft is booked in `day`.
void settle_and_decay(Model& m, int n, float h1, double layer, kinetic_moves_type& day) {
    const res_par_type& rp = m.res_par(n);
    const float dt = m.dt_seconds;
    const float s = std::min(dt * rp.settling_vel / h1, 1.0f);
    const float d4 = 1.0f + dt * rp.decay_rate(1);
    const float d5 = 1.0f + dt * rp.decay_rate(2);
    // The share of a layer's mass that decays in the step.
    const double decays4 = 1.0 - 1.0 / static_cast<double>(d4);
    const double decays5 = 1.0 - 1.0 / static_cast<double>(d5);
    Fixed2<float, 5, 8>& c = m.res_state(n).conc;
    for (int l = 1; l <= kLayers; ++l) {
        for (int k = 1; k <= 3; ++k) {
            day.settled(k) += layer * s * c(l, k);
            c(l, k) = c(l, k) * (1.0f - s);
        }
        day.removed(4) += layer * decays4 * c(l, 4);
        day.removed(5) += layer * decays5 * c(l, 5);
        c(l, 4) = c(l, 4) / d4;
        c(l, 5) = c(l, 5) / d5;
    }
}

// Advanced mode: the shared nutrient conversions, from the values after
// mixing, in layers of `layer` cu ft. Phytoplankton, CBOD and dissolved
// oxygen change only by mixing. What the kept shares (r1 of phosphorus, r3
// of nitrogen) do not keep is removed; the ammonia and nitrate turned
// organic (shares r4, r5 of what is kept) and the organic phosphorus
// turned inorganic (r2) are removed from the one and added to the other.
void convert_nutrients(Model& m, int n, double layer, kinetic_moves_type& day) {
    constexpr int kNH3 = 1, kNitr = 2, kIP = 3, kON = 7, kOP = 8;
    const Fixed1<float, 5>& r = m.res_kinetics;
    const double p_lost = 1.0 - static_cast<double>(r(1)), n_lost = 1.0 - static_cast<double>(r(3));
    const double to_ip = static_cast<double>(r(1)) * r(2);
    const double nh3_to_on = static_cast<double>(r(3)) * r(4), nitr_to_on = static_cast<double>(r(3)) * r(5);
    Fixed2<float, 5, 8>& c = m.res_state(n).conc;
    for (int l = 1; l <= kLayers; ++l) {
        const float nh3 = c(l, kNH3), nitr = c(l, kNitr), ip = c(l, kIP), on = c(l, kON), op = c(l, kOP);
        c(l, kNH3) = nh3 * r(3) * (1.0f - r(4));
        c(l, kNitr) = nitr * r(3) * (1.0f - r(5));
        c(l, kON) = r(3) * (on + r(4) * nh3 + r(5) * nitr);
        c(l, kOP) = op * r(1) * (1.0f - r(2));
        c(l, kIP) = r(1) * (ip + r(2) * op);
        const double turned_on_nh3 = layer * nh3_to_on * nh3, turned_on_nitr = layer * nitr_to_on * nitr;
        const double turned_ip = layer * to_ip * op;
        day.removed(kNH3) += layer * n_lost * nh3 + turned_on_nh3;
        day.removed(kNitr) += layer * n_lost * nitr + turned_on_nitr;
        day.removed(kON) += layer * n_lost * on;
        day.added(kON) += turned_on_nh3 + turned_on_nitr;
        day.removed(kOP) += layer * p_lost * op + turned_ip;
        day.removed(kIP) += layer * p_lost * ip;
        day.added(kIP) += turned_ip;
    }
}

}  // namespace

void plan_res_outflows(Model& m) {
    // The plan is made afresh from the state of the start of the step: the
    // intakes it committed last time are released first.
    for (int n = 1; n <= m.nres; ++n)
        for (const int kind : {res_outlet::diversion, res_outlet::exchange})
            if (const res_outlet_type& o = m.res_par(n).outlet(kind); o.outlet_on && o.reach_no > 0)
                m.reach_step(o.reach_no).intake = 0.0f;
    // Each reservoir plans its outflows with the water its intakes will
    // actually receive, the reservoirs in turn on a reach they share.
    for (int n = 1; n <= m.nres; ++n) {
        m.res_step(n).outlet_q = outlet_flows(m, n);
        plan_outflow(m, n, m.res_step(n).outlet_q);
    }
}

void res_sta_exchanges(Model& m) {
    // Each reservoir's outflows are limited by its own water before any of
    // them is booked, so transfers between reservoirs do not depend on the
    // order of the reservoirs. The canal outlets planned the same limit from
    // the same water when they pumped back from the reservoirs. The booking
    // moves the flows of the plan.
    plan_res_outflows(m);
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
            float side = 0.0f;
            for (int l = 1; l <= kLayers; ++l) side += st.side_mass_rate(l, k);
            d.gw_load(k) -= dt * side;
        }
    }
}

void res_sta_routing(Model& m) {
    for (int n = 1; n <= m.nres; ++n) {
        if (!route_column(m, n)) continue;
        const double layer = static_cast<double>(m.res_par(n).area) * m.res_state(n).depth / kLayersD;
        if (m.advanced_wq)
            convert_nutrients(m, n, layer, m.res_day(n).kinetics);
        else if (m.basic_wq)
            settle_and_decay(m, n, m.res_state(n).depth, layer, m.res_day(n).kinetics);
    }
}

}  // namespace tavo

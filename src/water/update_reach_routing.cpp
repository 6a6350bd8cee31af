// Reach routing: the channel network over one 1,800-s step.
//
// The hydraulics run in routing sub-steps of 40/2^n s, each as long as the
// fastest gravity wave and the fastest water of any link allow. A link is a
// rectangular channel between the mid-points of its two reaches; its flow
// follows an explicit momentum balance (stage slope against Manning
// friction), or the summed flow of its structures. Water-level boundaries
// are links to an outside water body of fixed level. Constituents follow
// afterwards with the step's mean flows, in as many equal transport
// sub-steps as keep every link from carrying more than a reach holds.
//
// The sub-steps work on the compact scratch arrays of routing_work_type.
// Every pass over links or reaches writes only its own element: a reach
// gathers the depth or mass changes of the links and boundaries that touch
// it, in link order and then boundary order, which gives the sums that
// walking the links in order would give.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "core/parallel.h"
#include "core/utility_routines.h"
#include "water/water.h"

namespace tavo {

namespace {

// The friction term of the momentum balance: 1.68 g (n / 1.49)^2 v |v| /
// R^0.333.
constexpr float kFrictionFactor = 1.68f;
constexpr float kRadiusExponent = 0.333f;
// Added under the root of the wave celerity.
constexpr float kCelerityFloor = 1.0e-6f;
// Slower water sets no velocity limit, ft/s.
constexpr float kStillWater = 1.0e-4f;
// The routing sub-step is never shorter than dt_max / 2^16.
constexpr float kMaxHalvings = 65536.0f;
// Added to a flow that divides a volume into a residence time.
constexpr float kNoFlow = 1.0e-20f;
constexpr int kMaxTransportSubsteps = 10000;

// Slot of the from-end and the to-end of link l, and of boundary b.
int from_slot(int l) { return 2 * l - 1; }
int to_slot(int l) { return 2 * l; }
int bc_slot(const Model& m, int b) { return 2 * m.nreachcon + b; }

// ---- start of the step ----------------------------------------------------------

// The day's point sources join the step's external inflows, in every run:
// the water enters whether or not constituents are simulated. A source
// brings its own concentrations; a withdrawal takes the reach's, and no more
// water than the reach holds above its minimum depth after the step's other
// takers and the withdrawals before it: from a reach below that depth it
// takes nothing. What a withdrawal could not take is booked as its
// shortfall.
void add_point_sources(Model& m) {
    routing_work_type& w = m.routing;
    const bool lower = lower_layer_carried(m);
    const float dt = m.dt_seconds;
    for (int n = 1; n <= m.nreachps; ++n) {
        reachps_type& ps = m.reachps(n);
        ps.step_take = 0.0f;
        const int r = ps.reach_no;
        float q = ps.ps_flow;
        const bool source = q > 0.0f;
        reach_step_type& st = m.reach_step(r);
        if (source) {
            ps.ps_added += static_cast<double>(dt * q);
            ps.tot_ps_added += static_cast<double>(dt * q);
        } else if (q < 0.0f) {
            const float wanted = -(dt * q);
            float take = wanted;
            const double room = reach_room(m, r) - static_cast<double>(w.withdrawn(r));
            if (static_cast<double>(take) > room) take = static_cast<float>(std::max(room, 0.0));
            if (take < wanted) {
                ps.ps_short += static_cast<double>(wanted - take);
                ps.tot_ps_short += static_cast<double>(wanted - take);
            }
            if (!(take > 0.0f)) continue;
            if (take < wanted) q = -take / dt;
            ps.step_take = take;
            w.withdrawn(r) += take;
        }
        st.lateral_in += dt * q;
        if (!source) {
            draw_from_reach(m, r, -(dt * q));
            continue;
        }
        for (int k = 1; k <= m.nwq; ++k) st.mass_in(k) += dt * q * ps.ps_conc(k);
        for (int k = 1; k <= m.nwq; ++k) ps.ps_load_added(k) += dt * q * ps.ps_conc(k);
        if (lower)
            for (int k = 1; k <= m.nwq; ++k) st.mass_in_lower(k) += dt * q * ps.ps_conc(k);
    }
}

// The step's external volumes and masses become rates.
void inflow_rates(Model& m) {
    const bool lower = lower_layer_carried(m);
    const float dt = m.dt_seconds;
    for (int r = 1; r <= m.nreach; ++r) {
        reach_step_type& st = m.reach_step(r);
        st.lateral_in = (st.lateral_in - st.lateral_out) / dt;
        for (int k = 1; k <= m.nwq; ++k) st.mass_in(k) = st.mass_in(k) / dt;
        if (lower)
            for (int k = 1; k <= m.nwq; ++k) st.mass_in_lower(k) = st.mass_in_lower(k) / dt;
    }
}

template <class T>
void size_to(Array1<T>& a, int lo, int hi) {
    if (a.lo() != lo || a.hi() != hi) a.allocate(lo, hi);
}

// The net external inflow of reach r as a depth change over dt_max; the
// trial depth's over its own length is computed afresh.
void set_rise(Model& m, int r) {
    routing_work_type& w = m.routing;
    w.rise_max(r) = m.dt_max * w.lateral(r) / w.area(r);
    w.rise_dt(r) = std::numeric_limits<float>::quiet_NaN();
}

// The scratch arrays of the step: sized on the first call, the withdrawals
// of the step cleared.
void size_work(Model& m) {
    routing_work_type& w = m.routing;
    const int nr = m.nreach, nl = m.nreachcon, nb = m.ntrans;
    const int slots = 2 * nl + nb;
    size_to(w.depth, 0, nr);
    size_to(w.lateral, 0, nr);
    size_to(w.area, 0, nr);
    size_to(w.withdrawn, 0, nr);
    size_to(w.floor, 0, nr);
    size_to(w.lateral0, 0, nr);
    size_to(w.cut, 0, nr);
    size_to(w.rise_max, 0, nr);
    size_to(w.rise, 0, nr);
    size_to(w.rise_dt, 0, nr);
    size_to(w.first, 0, nr + 1);
    size_to(w.ends, 1, slots);
    size_to(w.link, 1, nl);
    size_to(w.bc, 1, nb);
    size_to(w.dz, 1, slots);
    size_to(w.limits, 0, std::max(m.threads, 1));
    size_to(w.flux, 1, slots);
    size_to(w.flux_lower, 1, slots);
    size_to(w.transport_volume, 0, nr);
    size_to(w.start_mass, 0, nr);
    size_to(w.start_mass_lower, 0, nr);
    size_to(w.outflow, 0, nr);
    for (int r = 0; r <= nr; ++r) w.withdrawn(r) = 0.0f;
}

// The scratch arrays of the step: geometry of links and boundaries, the
// reaches' depths, inflow rates and areas, and the ends of every reach.
void prepare_work(Model& m) {
    routing_work_type& w = m.routing;
    const int nr = m.nreach, nl = m.nreachcon, nb = m.ntrans;

    // The outfall keeps depth 0 and takes no inflow of its own.
    w.depth(0) = 0.0;
    w.lateral(0) = 0.0f;
    w.area(0) = m.reach_par.empty() ? 1.0f : m.reach_par(0).area;  // a model may have no network at all
    for (int r = 1; r <= nr; ++r) {
        const float lateral = m.reach_step(r).lateral_in;
        w.depth(r) = m.reach_state(r).depth;
        w.lateral(r) = lateral;
        w.area(r) = m.reach_par(r).area;
        // Without its withdrawals the net rate may not be cut: the other
        // takers' water is already in the aquifer, a canal or a reservoir.
        // (With no withdrawal this is the net rate itself, or 0.)
        w.floor(r) = std::min(lateral + w.withdrawn(r) / m.dt_seconds, 0.0f);
        w.lateral0(r) = lateral;
        w.cut(r) = 0.0;
    }
    for (int r = 0; r <= nr; ++r) set_rise(m, r);

    const float friction_factor = kFrictionFactor * m.grav;
    for (int l = 1; l <= nl; ++l) {
        const reachcon_type& c = m.reachcon(l);
        const reach_par_type& pf = m.reach_par(c.from_reach);
        const reach_par_type& pt = m.reach_par(c.to_reach);
        link_geom_type& g = w.link(l);
        g.from = c.from_reach;
        g.to = c.to_reach;
        g.width = 0.5f * (pf.width + pt.width);
        g.mean_length = 0.5f * (pf.length + pt.length);
        g.half_length = 0.5f * g.mean_length;
        g.half_length_sq = static_cast<double>(g.half_length) * g.half_length;
        g.dx = pf.dx;
        g.friction = friction_factor * pf.friction;
        g.area_from = pf.area;
        g.area_to = pt.area;
        g.bottom_from = pf.bottom_elev;
        g.bottom_to = pt.bottom_elev;
        g.structures = c.has_structures;
    }
    for (int b = 1; b <= nb; ++b) {
        const trans_type& t = m.trans(b);
        const reach_par_type& p = m.reach_par(t.seg);
        bc_geom_type& g = w.bc(b);
        g.seg = t.seg;
        g.level = t.bc_level;
        g.width = p.width;
        g.length = p.length;
        g.half_length = 0.5f * p.length;
        g.half_length_sq = static_cast<double>(g.half_length) * g.half_length;
        g.dx = p.dx;
        g.friction = friction_factor * p.friction;
        g.area = p.area;
        g.bottom = p.bottom_elev;
    }

    // Ends of every reach, in link order, then boundary order (the outfall
    // gathers nothing). first(r) counts, then runs along as the fill cursor,
    // then is moved back to the start of the reach's ends.
    for (int r = 0; r <= nr + 1; ++r) w.first(r) = 0;
    for (int l = 1; l <= nl; ++l) {
        if (w.link(l).from > 0) w.first(w.link(l).from) += 1;
        if (w.link(l).to > 0) w.first(w.link(l).to) += 1;
    }
    for (int b = 1; b <= nb; ++b) w.first(w.bc(b).seg) += 1;
    int next = 1;
    for (int r = 1; r <= nr; ++r) {
        const int count = w.first(r);
        w.first(r) = next;
        next += count;
    }
    w.first(nr + 1) = next;
    for (int l = 1; l <= nl; ++l) {
        const link_geom_type& g = w.link(l);
        if (g.from > 0) w.ends(w.first(g.from)++) = from_slot(l);
        if (g.to > 0) w.ends(w.first(g.to)++) = to_slot(l);
    }
    for (int b = 1; b <= nb; ++b) w.ends(w.first(w.bc(b).seg)++) = bc_slot(m, b);
    for (int r = nr; r >= 2; --r) w.first(r) = w.first(r - 1);
    if (nr >= 1) w.first(1) = 1;

    int with_structures = 0;
    for (int l = 1; l <= nl; ++l) with_structures += w.link(l).structures ? 1 : 0;
    size_to(w.structure_links, 1, with_structures);
    size_to(w.plain_links, 1, nl - with_structures);
    size_to(w.terms, 1, nl - with_structures);
    size_to(w.power, 1, nl - with_structures);
    size_to(w.wet, 1, nl - with_structures);
    int k = 0, p = 0;
    for (int l = 1; l <= nl; ++l) {
        if (w.link(l).structures)
            w.structure_links(++k) = l;
        else
            w.plain_links(++p) = l;
    }
}

// ---- what the stops of the routing say -------------------------------------------

std::string reach_name(int r) { return r == 0 ? "the outfall" : "reach " + std::to_string(r); }

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
    std::string s;
    for (std::size_t k = 0; k < items.size(); ++k)
        s += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
    return s;
}

// "bed 1 ft, 2000 ft long, 40 ft wide".
std::string reach_geometry(const Model& m, int r) {
    const reach_par_type& p = m.reach_par(r);
    return "bed " + approx(p.bottom_elev) + " ft, " + approx(p.length) + " ft long, " + approx(p.width) + " ft wide";
}

// "link 3 (reach 3 to the outfall, an open channel)", or "(..., carrying
// weir 1 and pump 2)".
std::string link_name(const Model& m, int l) {
    const reachcon_type& c = m.reachcon(l);
    std::string s = "link " + std::to_string(l) + " (" + reach_name(c.from_reach) + " to " + reach_name(c.to_reach);
    if (!c.has_structures) return s + ", an open channel)";
    std::vector<std::string> carried;
    auto add = [&](const char* kind, int count, const Array1<int>& list) {
        for (int k = 1; k <= count; ++k) carried.push_back(std::string(kind) + " " + std::to_string(list(k)));
    };
    add("weir", c.weir_count, c.weir_list);
    add("culvert", c.culvert_count, c.culvert_list);
    add("gate", c.gate_count, c.gate_list);
    add("pump", c.pump_count, c.pump_list);
    return s + ", carrying " + listed(carried) + ")";
}

// "reach 3: bed 1 ft, 2000 ft long, 40 ft wide, depth 0.0002 ft".
std::string reach_facts(const Model& m, int r, double depth) {
    return "reach " + std::to_string(r) + ": " + reach_geometry(m, r) + ", depth " + approx(depth) + " ft";
}

// The routing sub-step about to be taken, for the message of a stop.
std::string substep_when(const Model& m) {
    const routing_work_type& w = m.routing;
    const std::string sub =
        "in routing sub-step " + std::to_string(w.substeps + 1) + ", " + approx(w.elapsed) + " s into ";
    if (m.step_of_day <= 0) return sub + "the step, " + when_text(m);
    const double start = static_cast<double>(m.step_of_day - 1) * m.dt_seconds;
    return sub + step_text(m) + " (at " + time_of_day_text(start + w.elapsed) + ")";
}

// What lets a shallow link run whose flow swings wider and wider: its
// friction brakes it too hard for the routing sub-step.
std::string shallow_advice() {
    return "The flow of a shallow link swings wider every routing sub-step when its friction is strong for its "
           "depth: to let it run, give its reaches more depth where they settle (beds further below the level "
           "they drain to), or a structure on the link; see docs/routing.md";
}

// The other cure of a reach that drains dry.
constexpr const char* kHoldAbove =
    "a structure that stops above its bed (a weir crest or culvert invert above it, or a gate or pump that "
    "stops above it)";

// What lets a link or boundary that drains reach `drained` toward `level`,
// not above its bed, run: the reach holds water only above the level it
// drains to.
std::string drain_advice(const Model& m, int drained, const std::string& toward, float level) {
    const float bed = m.reach_par(drained).bottom_elev;
    return "It drains reach " + std::to_string(drained) + " toward " + toward + " (" + approx(level) +
           " ft), which is not above the reach's bed at " + approx(bed) +
           " ft, and nothing stops it at the bed: to let it run, give reach " + std::to_string(drained) +
           " a bed at least its minimum depth of " + approx(m.reach_min_depth) + " ft below " + approx(level) +
           " ft, or " + kHoldAbove + "; see docs/routing.md";
}

// The link or boundary end of reach r that moved the most water out of it
// in the step (sign -1) or into it (sign +1): a link number, or minus a
// boundary number, 0 for none; and the volume. The flows of the links and
// boundaries still hold the volumes of the step.
struct Exchange {
    int who = 0;
    double volume = 0.0;
};
Exchange largest_exchange(const Model& m, int r, int sign) {
    const routing_work_type& w = m.routing;
    Exchange x;
    for (int e = w.first(r); e < w.first(r + 1); ++e) {
        const int slot = w.ends(e);
        double into = 0.0;  // volume into reach r through this end
        int id = 0;
        if (slot > 2 * m.nreachcon) {
            id = -(slot - 2 * m.nreachcon);
            into = -static_cast<double>(m.trans(-id).step_bc_flow);
        } else {
            id = (slot + 1) / 2;
            const double v = m.link_flow(id).step_flow;
            into = slot == from_slot(id) ? -v : v;
        }
        if (sign * into > x.volume) x = {id, sign * into};
    }
    return x;
}

std::string exchange_name(const Model& m, int who) {
    if (who > 0) return link_name(m, who);
    return "water-level boundary " + std::to_string(-who);
}

// The levels the structures of link l stop at this month: "culvert 1's
// invert stands at -4 ft", and so on; empty for an open link.
std::string structure_levels(const Model& m, int l) {
    const reachcon_type& c = m.reachcon(l);
    std::vector<std::string> levels;
    auto add = [&](const char* kind, int s, const char* what, float level) {
        levels.push_back(std::string(kind) + " " + std::to_string(s) + "'s " + what + " stands at " + approx(level) +
                         " ft");
    };
    for (int k = 1; k <= c.weir_count; ++k) {
        const weir_type& s = m.weir(c.weir_list(k));
        if (!s.outfall) add("weir", c.weir_list(k), "crest", s.crest_elev(m.month));
    }
    for (int k = 1; k <= c.culvert_count; ++k)
        add("culvert", c.culvert_list(k), "invert", m.culvert(c.culvert_list(k)).invert_elev);
    for (int k = 1; k <= c.gate_count; ++k) add("gate", c.gate_list(k), "sill", m.gate(c.gate_list(k)).sill_elev);
    for (int k = 1; k <= c.pump_count; ++k)
        add("pump", c.pump_list(k), "lowest level for pumping out", m.pump(c.pump_list(k)).out_from_min(m.month));
    return listed(levels);
}

// The level the link or boundary `who` draws reach r toward: the stage of
// the link's other reach, the outfall's 0 ft, the boundary's level.
std::string drawn_toward(const Model& m, int r, int who) {
    if (who < 0) return "its level of " + approx(m.trans(-who).bc_level) + " ft";
    const reachcon_type& c = m.reachcon(who);
    const int other = c.from_reach == r ? c.to_reach : c.from_reach;
    if (other == 0) return "the outfall's 0 ft";
    return "the stage of reach " + std::to_string(other) + " (" + approx(reach_stage(m, other)) + " ft)";
}

// ---- routing sub-step ------------------------------------------------------------

[[noreturn]] void stop_for_short_substep(Model& m, int link, int boundary, float limit, bool by_wave) {
    const routing_work_type& w = m.routing;
    say(m, "instability in reach network");
    std::string element, ends, advice, length = "its mean length";
    float h = 0.0f, q = 0.0f, width = 0.0f, half_length = 0.0f;
    if (link > 0) {
        const link_geom_type& g = w.link(link);
        say(m, ListLine() << "link" << link << "from reach" << g.from << "to reach" << g.to
                          << "allows a routing sub-step of" << limit << "s only");
        element = link_name(m, link);
        h = static_cast<float>(0.5 * (w.depth(g.from) + w.depth(g.to)) + w.rise_max(g.from));
        q = m.link_flow(link).flow;
        width = g.width;
        half_length = g.half_length;
        for (int r : {g.from, g.to})
            if (r > 0) ends += "; " + reach_facts(m, r, w.depth(r));
        if (g.from == 0 || g.to == 0) ends += "; the outfall stands at 0 ft";
        // A reach whose bed does not lie below the level at the link's other
        // end drains dry through it; otherwise the link is shallow for its
        // friction.
        advice = shallow_advice();
        for (const auto& [r, other] : {std::pair{g.from, g.to}, std::pair{g.to, g.from}}) {
            if (r == 0) continue;
            const float level = other == 0 ? 0.0f : static_cast<float>(m.reach_par(other).bottom_elev + w.depth(other));
            if (m.reach_par(r).bottom_elev < level) continue;
            advice = drain_advice(m, r, other == 0 ? "the outfall" : "the stage of reach " + std::to_string(other), level);
            break;
        }
    } else {
        const bc_geom_type& g = w.bc(boundary);
        say(m, ListLine() << "boundary" << boundary << "on reach" << g.seg << "allows a routing sub-step of" << limit
                          << "s only");
        element = "water-level boundary " + std::to_string(boundary) + " (on reach " + std::to_string(g.seg) + ")";
        h = static_cast<float>(0.5 * (w.depth(g.seg) + (g.level - g.bottom)) + w.rise_max(g.seg));
        q = m.trans(boundary).bc_flow;
        width = g.width;
        half_length = g.half_length;
        ends = "; " + reach_facts(m, g.seg, w.depth(g.seg)) + "; the boundary's level " + approx(g.level) + " ft";
        length = "the reach's length";
        advice = g.bottom < g.level ? shallow_advice() : drain_advice(m, g.seg, "the boundary's level", g.level);
    }
    std::string why;
    if (by_wave) {
        why = "a gravity wave crosses " + length + " of " + approx(half_length * 2.0f) + " ft in " +
              approx(2.0f * limit) + " s at a mean depth of " + approx(h) + " ft";
        advice = "Lengthen its reaches: the routing sub-step is at most half the time a wave needs to cross "
                 "their mean length; see docs/routing.md";
    } else {
        why = "its water moves at " + approx(q / (width * h)) + " ft/s (" + approx(q) + " cfs over a mean depth of " +
              approx(h) + " ft), crossing " + length + " of " + approx(half_length * 2.0f) + " ft in " +
              approx(2.0f * limit) + " s";
    }
    const std::string text = "unstable reach network: " + element + " needs a routing sub-step below " +
                             shortest(m.dt_max / kMaxHalvings) + " s " + substep_when(m) + ": " + why + ends +
                             ". " + advice;
    throw StopRun(text);
}

// The limits of the routing sub-step: half the time a gravity wave, and half
// the time the water itself, needs to travel a link's mean length. Each
// limit keeps the first link or boundary that set its shortest time.
//
// A link whose times are plainly longer than the shortest so far is passed
// without a root or a division: where (L/2)^2 exceeds wave^2 g h, or |L/2 x
// width h| exceeds the velocity time x |flow|, by a relative margin of
// 2^-20 (computed in double, where these products of floats are exact or
// within 2^-52), the rounded times cannot come down to the shortest, let
// alone below it; the comparisons fail for a value that is not a number,
// which then takes the full path.
constexpr double kLimitMargin = 1.0 + 0x1p-20;

void start_limits(routing_limits_type& lim, float dt) {
    lim.wave = dt;
    lim.velocity = dt;
    lim.wave_who = 0;
    lim.velocity_who = 0;
    lim.wave_sq_bound = static_cast<double>(dt) * dt * kLimitMargin;
    lim.velocity_bound = static_cast<double>(dt) * kLimitMargin;
}

void add_limit(routing_limits_type& lim, float grav, float h, float width, float half_length,
               double half_length_sq, float flow, int who) {
    const float gh = grav * h + kCelerityFloor;
    if (gh > 0.0f && !(half_length_sq > lim.wave_sq_bound * gh)) {
        const float t = std::fabs(half_length / std::sqrt(gh));
        if (t < lim.wave) {
            lim.wave = t;
            lim.wave_who = who;
            lim.wave_sq_bound = static_cast<double>(t) * t * kLimitMargin;
        }
    }
    const float a = width * h;
    if (!(std::fabs(static_cast<double>(half_length) * a) > lim.velocity_bound * std::fabs(flow))) {
        const float v = flow / a;
        if (std::fabs(v) > kStillWater) {
            // A dry link with a flow gives no limit (0), not an endless halving.
            const float t = std::fabs(half_length / v);
            if (t > 0.0f && t < lim.velocity) {
                lim.velocity = t;
                lim.velocity_who = who;
                lim.velocity_bound = static_cast<double>(t) * kLimitMargin;
            }
        }
    }
}

// The limits of links lo..hi, from the state at the start of the sub-step.
void link_limits(const Model& m, routing_limits_type& limits, int lo, int hi) {
    const routing_work_type& w = m.routing;
    routing_limits_type lim = limits;
    for (int l = lo; l <= hi; ++l) {
        const link_geom_type& g = w.link(l);
        const float h = static_cast<float>(0.5 * (w.depth(g.from) + w.depth(g.to)) + w.rise_max(g.from));
        add_limit(lim, m.grav, h, g.width, g.half_length, g.half_length_sq, m.link_flow(l).flow, l);
    }
    limits = lim;
}

void boundary_limits(const Model& m, routing_limits_type& lim) {
    const routing_work_type& w = m.routing;
    for (int b = 1; b <= m.ntrans; ++b) {
        const bc_geom_type& g = w.bc(b);
        const float h = static_cast<float>(0.5 * (w.depth(g.seg) + (g.level - g.bottom)) + w.rise_max(g.seg));
        add_limit(lim, m.grav, h, g.width, g.half_length, g.half_length_sq, m.trans(b).bc_flow, -b);
    }
}

// Limits found over a later run of links or boundaries join those found
// before them: a time equal to the shortest so far does not displace it.
// Only the threaded routing gathers limits from several threads.
[[maybe_unused]] void merge_limits(routing_limits_type& lim, const routing_limits_type& later) {
    if (later.wave < lim.wave) {
        lim.wave = later.wave;
        lim.wave_who = later.wave_who;
    }
    if (later.velocity < lim.velocity) {
        lim.velocity = later.velocity;
        lim.velocity_who = later.velocity_who;
    }
}

// The routing sub-step: the largest dt_max / 2^n within both limits; false
// when even dt_max / 2^16 is not.
bool substep_within(const Model& m, const routing_limits_type& lim, float& dt_sub) {
    const float limit = lim.wave <= lim.velocity ? lim.wave : lim.velocity;
    const float shortest_substep = m.dt_max / kMaxHalvings;
    dt_sub = m.dt_max;
    while (dt_sub > limit) {
        dt_sub = 0.5f * dt_sub;
        if (dt_sub < shortest_substep) return false;
    }
    return true;
}

[[noreturn]] void stop_for_limits(Model& m, const routing_limits_type& lim) {
    const bool by_wave = lim.wave <= lim.velocity;
    const float limit = by_wave ? lim.wave : lim.velocity;
    const int who = by_wave ? lim.wave_who : lim.velocity_who;
    stop_for_short_substep(m, who > 0 ? who : 0, who < 0 ? -who : 0, limit, by_wave);
}

float substep_length(Model& m) {
    routing_limits_type lim;
    start_limits(lim, m.dt_max);
    link_limits(m, lim, 1, m.nreachcon);
    boundary_limits(m, lim);
    float dt_sub = 0.0f;
    if (!substep_within(m, lim, dt_sub)) stop_for_limits(m, lim);
    return dt_sub;
}

// The momentum balance of a rectangular channel of width b and mean depth h
// over one sub-step: the stage slope drives the flow, Manning friction
// brakes it. A channel without depth carries nothing.
//
// In three parts, so that the links can go through each part in turn (the
// power of the friction term is a call, and the links' divisions overlap
// when no call stands between them): the terms, the power of the radius,
// the new flow.
momentum_terms_type momentum_terms(float flow, float h, float b, double stage_drop, float dx, float friction, float grav) {
    const float a = b * h;
    const float perimeter = b + 2.0f * h;
    const float v = flow / a;
    return {a / perimeter, friction * v * std::fabs(v),
            static_cast<float>(static_cast<double>(grav * h) * stage_drop / dx)};
}

float radius_power(float radius) { return std::pow(radius, kRadiusExponent); }

float momentum_result(float flow, float b, const momentum_terms_type& t, float power, float dt) {
    const float brake = t.push / power;
    return flow + dt * b * (t.slope - brake);
}

float momentum_flow(float flow, float h, float b, double stage_drop, float dx, float friction, float grav,
                    float dt) {
    if (!(h > 0.0f)) return 0.0f;
    const momentum_terms_type t = momentum_terms(flow, h, b, stage_drop, dx, friction, grav);
    return momentum_result(flow, b, t, radius_power(t.radius), dt);
}

// Summed flow of a link's structures: weirs, then culverts, gates, pumps.
float structure_flow(const Model& m, const reachcon_type& c) {
    float q = 0.0f;
    for (int s = 1; s <= c.weir_count; ++s) q += m.weir(c.weir_list(s)).flow;
    for (int s = 1; s <= c.culvert_count; ++s) q += m.culvert(c.culvert_list(s)).flow;
    for (int s = 1; s <= c.gate_count; ++s) q += m.gate(c.gate_list(s)).flow;
    for (int s = 1; s <= c.pump_count; ++s) q += m.pump(c.pump_list(s)).flow;
    return q;
}

// Link l's new flow q, committed, with the depth changes it brings to its
// two reaches.
void commit_link_flow(Model& m, int l, float q, float dt) {
    routing_work_type& w = m.routing;
    const link_geom_type& g = w.link(l);
    link_flow_type& lf = m.link_flow(l);
    lf.new_flow = q;
    lf.flow = q;
    lf.step_flow += dt * q;
    w.dz(from_slot(l)) = -(dt * q / g.area_from);
    w.dz(to_slot(l)) = dt * q / g.area_to;
}

// New flow of the links plain_links(lo..hi), which carry no structure:
// the momentum balance a part at a time over all of them (a dry link skips
// the power).
void plain_link_flows(Model& m, float dt, int lo, int hi) {
    routing_work_type& w = m.routing;
    for (int p = lo; p <= hi; ++p) {
        const int l = w.plain_links(p);
        const link_geom_type& g = w.link(l);
        const double d_from = w.depth(g.from), d_to = w.depth(g.to);
        const float h = static_cast<float>(0.5 * (d_from + d_to));
        w.wet(p) = h > 0.0f;
        if (!w.wet(p)) continue;
        const double drop = (g.bottom_from + d_from) - (g.bottom_to + d_to);
        w.terms(p) = momentum_terms(m.link_flow(l).flow, h, g.width, drop, g.dx, g.friction, m.grav);
    }
    for (int p = lo; p <= hi; ++p)
        if (w.wet(p)) w.power(p) = radius_power(w.terms(p).radius);
    for (int p = lo; p <= hi; ++p) {
        const int l = w.plain_links(p);
        const float q = w.wet(p) ? momentum_result(m.link_flow(l).flow, w.link(l).width, w.terms(p), w.power(p), dt) : 0.0f;
        commit_link_flow(m, l, q, dt);
    }
}

// New flow of every boundary, positive out of the network, committed.
void boundary_flows(Model& m, float dt) {
    routing_work_type& w = m.routing;
    for (int b = 1; b <= m.ntrans; ++b) {
        const bc_geom_type& g = w.bc(b);
        trans_type& t = m.trans(b);
        const double d = w.depth(g.seg);
        const float h = static_cast<float>(0.5 * (d + (g.level - g.bottom)));
        const double drop = (g.bottom + d) - g.level;
        const float q = momentum_flow(t.bc_flow, h, g.width, drop, g.dx, g.friction, m.grav, dt);
        t.new_bc_flow = q;
        t.bc_flow = q;
        t.step_bc_flow += dt * q;
        w.dz(bc_slot(m, b)) = -(dt * q / g.area);
    }
}

// The structures' flows from the stages at the start of the sub-step, the
// new flow of every link that moves exactly what its structures pass, and
// the boundaries' flows: the share of a sub-step that one thread takes.
void structures_and_their_links(Model& m, float dt) {
    structure_weir(m);
    structure_pump(m);
    structure_culvert(m);
    structure_gate(m);
    const routing_work_type& w = m.routing;
    for (int k = w.structure_links.lo(); k <= w.structure_links.hi(); ++k) {
        const int l = w.structure_links(k);
        link_flow_type& lf = m.link_flow(l);
        lf.structure_flow = structure_flow(m, m.reachcon(l));
        commit_link_flow(m, l, lf.structure_flow, dt);
    }
    boundary_flows(m, dt);
}

// The net outflow rate `lateral` with half of what it takes beyond `floor`
// cut. Once the two are a unit in the last place apart, half that unit
// rounds to even, which may be the rate itself: the cut then has gone as
// far as single precision goes, and the rate is the floor. (So is a rate
// that halving cannot move at all.) Any rate thus reaches the floor within
// about 280 cuts.
float halve_toward(float lateral, float floor) {
    const float cut = floor + 0.5f * (lateral - floor);
    return cut == lateral ? floor : cut;
}

// Depth of reach r after its net external inflow over dt_lat seconds of the
// sub-step. A net outflow that would take the reach below the minimum depth
// is cut, halving what may be cut of it (its withdrawals), until it does
// not, or until nothing is left to cut; the cut rate holds for the rest of
// the step. The limiter judges the trial depth held as `Judged` (single
// precision in the current build); the depth the reach keeps is the sum in
// double, so that the water the sub-step moves is the water it stores.
template <class Judged>
double trial_depth(Model& m, int r, float dt_lat) {
    routing_work_type& w = m.routing;
    const double d = w.depth(r);
    float& lateral = w.lateral(r);
    const float floor = w.floor(r);
    if (!(w.rise_dt(r) == dt_lat)) {
        w.rise(r) = dt_lat * lateral / w.area(r);
        w.rise_dt(r) = dt_lat;
    }
    double h = d + w.rise(r);
    if (static_cast<Judged>(h) < m.reach_min_depth && lateral < floor) {
        do {
            lateral = halve_toward(lateral, floor);
            h = d + dt_lat * lateral / w.area(r);
        } while (static_cast<Judged>(h) < m.reach_min_depth && lateral < floor);
        set_rise(m, r);
    }
    if (lateral != w.lateral0(r)) w.cut(r) += static_cast<double>(dt_lat) * (lateral - w.lateral0(r));
    return h;
}

// New depth of reaches lo..hi, committed: its external inflow, then the
// links and boundaries at its ends. The external inflow runs over the
// step's 1,800 s and no longer: a last sub-step that carries the routed
// time (elapsed before it) past them takes only what is left of them.
void update_depths(Model& m, float dt, float elapsed, int lo, int hi) {
    routing_work_type& w = m.routing;
    const bool trial_in_double = m.behaviours.reach_trial_depth_double;
    const float dt_lat = std::min(dt, m.dt_seconds - elapsed);
    for (int r = lo; r <= hi; ++r) {
        double d = trial_in_double ? trial_depth<double>(m, r, dt_lat) : trial_depth<float>(m, r, dt_lat);
        for (int e = w.first(r); e < w.first(r + 1); ++e) d += w.dz(w.ends(e));
        w.depth(r) = d;
        m.reach_state(r).depth = d;
    }
}

#ifdef _OPENMP
// Threads of the routing sub-steps: no more than leave every thread a
// share of links worth the three waits of a sub-step.
int routing_threads(const Model& m) { return pass_threads(m.threads, m.nreachcon, kRoutingLinks); }

// Elements lo..hi split into n blocks as even as may be: block t.
struct Block {
    int lo, hi;
};
Block block_of(int lo, int hi, int t, int n) {
    const int count = hi - lo + 1, base = count / n, extra = count % n;
    const int first = lo + t * base + std::min(t, extra);
    return {first, first + base + (t < extra ? 1 : 0) - 1};
}

// Thread t's block of the links without structures. The first thread also
// runs the structures and the links that carry them (a structure's flow
// costs about what a link's momentum balance does), so it takes what is
// left of an even share of all links, perhaps none; the other threads split
// the rest evenly.
Block plain_block(const routing_work_type& w, int t, int n) {
    const int lo = w.plain_links.lo(), hi = w.plain_links.hi();
    const int plain = hi - lo + 1, carried = w.structure_links.hi() - w.structure_links.lo() + 1;
    const int first = std::clamp((plain + carried) / n - carried, 0, plain);
    if (t == 0) return {lo, lo + first - 1};
    return block_of(lo + first, hi, t - 1, n - 1);
}

// The sub-steps of the step on the routing threads, in one parallel region.
// Every thread takes a block of links and a block of reaches. A sub-step:
// each thread finds the limits of its links (the first thread also those
// of the boundaries, after all links); after a wait every thread merges
// them in thread order into the same sub-step length; the first thread
// runs the structures, the links that carry them and the boundaries (and
// writes the pump records) and a smaller share of the links without
// structures while the other threads compute the rest of them;
// after a wait every thread moves the depths of its reaches; after a wait
// the next sub-step reads them. Each element is computed as on one thread
// and written by one thread only.
void substeps_on_threads(Model& m) {
    routing_work_type& w = m.routing;
    bool too_short = false;
    int used = 1;
    TeamBarrier meet(routing_threads(m));
#pragma omp parallel num_threads(routing_threads(m))
    {
        const int n = omp_get_num_threads(), t = omp_get_thread_num();
        // The runtime may give fewer threads than asked for: the team that
        // meets is the one that runs.
#pragma omp single
        meet.reset(n);
        const Block links = block_of(1, m.nreachcon, t, n), reaches = block_of(1, m.nreach, t, n);
        const Block plain = plain_block(w, t, n);
        float elapsed = w.elapsed;
        for (;;) {
            routing_limits_type& mine = w.limits(t);
            start_limits(mine, m.dt_max);
            link_limits(m, mine, links.lo, links.hi);
            if (t == 0) {
                start_limits(w.limits(n), m.dt_max);
                boundary_limits(m, w.limits(n));
            }
            meet.wait();
            routing_limits_type lim;
            start_limits(lim, m.dt_max);
            for (int k = 0; k <= n; ++k) merge_limits(lim, w.limits(k));
            float dt = 0.0f;
            if (!substep_within(m, lim, dt)) {
                if (t == 0) {
                    too_short = true;
                    used = n;
                }
                break;
            }
            if (t == 0) {
                m.dt_sub = dt;
                m.dt_sub_last = dt;
                structures_and_their_links(m, dt);
            }
            plain_link_flows(m, dt, plain.lo, plain.hi);
            meet.wait();
            update_depths(m, dt, elapsed, reaches.lo, reaches.hi);
            elapsed += dt;
            if (t == 0) {
                w.elapsed = elapsed;
                w.substeps += 1;
                w.run_substeps += 1;
            }
            if (!(elapsed < m.dt_seconds)) break;
            meet.wait();
        }
    }
    if (too_short) {
        routing_limits_type lim;
        start_limits(lim, m.dt_max);
        for (int k = 0; k <= used; ++k) merge_limits(lim, w.limits(k));
        stop_for_limits(m, lim);
    }
}
#endif

// What the limiter cut of each reach's withdrawals stays in the reach with
// its mass; each withdrawal of the reach takes its share of what was
// withdrawn, and the rest is its shortfall.
void settle_withdrawals(Model& m) {
    routing_work_type& w = m.routing;
    for (int r = 1; r <= m.nreach; ++r) {
        if (w.cut(r) == 0.0) continue;
        const double cut = std::min(w.cut(r), static_cast<double>(w.withdrawn(r)));
        w.cut(r) = cut;
        draw_from_reach(m, r, -static_cast<float>(cut));
    }
    for (int n = 1; n <= m.nreachps; ++n) {
        reachps_type& ps = m.reachps(n);
        if (!(ps.step_take > 0.0f)) continue;
        const int r = ps.reach_no;
        double taken = ps.step_take;
        if (w.cut(r) > 0.0) {
            const double share = 1.0 - w.cut(r) / static_cast<double>(w.withdrawn(r));
            taken = static_cast<double>(ps.step_take) * std::max(share, 0.0);
            ps.ps_short += ps.step_take - taken;
            ps.tot_ps_short += ps.step_take - taken;
        }
        ps.ps_withdrawn += taken;
        ps.tot_ps_withdrawn += taken;
        for (int k = 1; k <= m.nwq; ++k) ps.ps_load_withdrawn(k) += taken * reach_water_conc(m, r, k);
    }
}

// ---- end of the step ---------------------------------------------------------------

// A reach below its bed, above 500 ft or without a depth at all ends the run.
void check_stability(Model& m) {
    for (int r = 1; r <= m.nreach; ++r) {
        const double d = m.reach_state(r).depth;
        std::string what;
        if (d < 0.0) {
            say(m, "instability in reach network");
            say(m, ListLine() << r << d << 0.0 << m.reach_step(r).lateral_in);
            const Exchange taker = largest_exchange(m, r, -1);
            what = "fell below its bed, to a depth of " + approx(d) + " ft, " + when_text(m);
            if (taker.who != 0) {
                what += "; " + exchange_name(m, taker.who) + " took the most water out of it, " +
                        approx(taker.volume) + " cu ft in the step, drawing it toward " +
                        drawn_toward(m, r, taker.who);
                const std::string levels = taker.who > 0 ? structure_levels(m, taker.who) : "";
                if (!levels.empty()) what += "; " + levels;
            }
            what += ". Links and structures draw a reach down whatever it holds: to let it run, give reach " +
                    std::to_string(r) + " a bed at least its minimum depth of " + approx(m.reach_min_depth) +
                    " ft below the level it drains to, or " + kHoldAbove + "; see docs/routing.md";
        } else if (!(std::fabs(d) <= 500.0)) {
            say(m, "instability in reach network");
            say(m, ListLine() << r << d << 0.0);
            const Exchange giver = largest_exchange(m, r, +1);
            what = (d > 500.0 ? "rose to a depth of " + approx(d) + " ft, more than 500 ft above its bed, "
                              : "has no depth that is a number (" + shortest(d) + ") ") +
                   when_text(m);
            if (giver.who != 0)
                what += "; " + exchange_name(m, giver.who) + " brought the most water into it, " +
                        approx(giver.volume) + " cu ft in the step";
            what += "; see docs/routing.md";
        } else {
            continue;
        }
        throw StopRun("instability in reach network: reach " + std::to_string(r) + " (" + reach_geometry(m, r) + ") " +
                      what);
    }
}

// Mean flows of the step and the day integrals, weighted by the routed time.
void step_means(Model& m) {
    const float elapsed = m.routing.elapsed;
    for (int l = 1; l <= m.nreachcon; ++l) {
        link_flow_type& lf = m.link_flow(l);
        const double volume = lf.step_flow;
        lf.step_flow = volume / elapsed;
        m.reachcon(l).flow_sum += volume;
    }
    for (int b = 1; b <= m.ntrans; ++b) {
        trans_type& t = m.trans(b);
        const double volume = t.step_bc_flow;
        t.step_bc_flow = volume / elapsed;
        t.bc_flow_sum += volume;
    }
    for (int r = 1; r <= m.nreach; ++r) {
        float& sum = m.reach_day(r).stage_sum;
        sum = static_cast<float>(sum + elapsed * (m.reach_par(r).bottom_elev + m.reach_state(r).depth));
    }
}

void step_volumes(Model& m) {
    for (int r = 1; r <= m.nreach; ++r) {
        const reach_par_type& p = m.reach_par(r);
        reach_state_type& rs = m.reach_state(r);
        reach_step_type& st = m.reach_step(r);
        st.old_volume = st.old_depth * p.width * p.length;
        rs.volume = rs.depth * p.width * p.length;
        st.dvolume = rs.volume - st.old_volume;
    }
}

// The share of the step's 1,800 s that the routing covered: a last
// sub-step that carried the routed time past them moved water for longer.
// The constituents travel with the water that moved: over the 1,800 s of
// the transport, a link or boundary carries its mean flow times this share.
float routed_share(const Model& m) { return m.routing.elapsed / m.dt_seconds; }

// The water the takers drew in the step leaves first, with the mass it took:
// each layer starts the transport with the mass it held less that mass, in
// the volume that is left, and its water leaves the reach at the
// concentration that mass has in that volume. A reach nothing drew from
// starts from its volume and concentrations as they were.
void take_drawn_water(Model& m) {
    routing_work_type& w = m.routing;
    const bool lower = lower_layer_carried(m);
    for (int r = 1; r <= m.nreach; ++r) {
        const reach_step_type& st = m.reach_step(r);
        reach_state_type& rs = m.reach_state(r);
        const double held = st.old_volume;
        const double left = held - st.drawn;
        w.transport_volume(r) = left;
        const bool drawn = st.drawn != 0.0 && left > 0.0;
        Fixed1<double, 8>& mass = w.start_mass(r);
        for (int k = 1; k <= m.nwq; ++k) {
            mass(k) = rs.conc(k) * held - st.mass_out(k);
            if (drawn) rs.conc(k) = static_cast<float>(mass(k) / left);
        }
        if (!lower) continue;
        Fixed1<double, 8>& mass_lower = w.start_mass_lower(r);
        for (int k = 1; k <= m.nwq; ++k) {
            mass_lower(k) = rs.conc_lower(k) * held - st.mass_out_lower(k);
            if (drawn) rs.conc_lower(k) = static_cast<float>(mass_lower(k) / left);
        }
    }
}

// A transport sub-step carries at most this share of a reach's water out
// through its links and boundaries, so that its explicit update, made from
// the concentrations at the sub-step's start, can never take out more mass
// than the reach holds: the margin is well above the rounding of the
// single-precision mass rates of a reach's ends and of their sum.
constexpr double kMostCarriedOut = 1.0 - 1.0e-5;

// The fewest transport sub-steps that keep every reach's outflow through its
// links and boundaries within what it holds at the start of each of them,
// as its volume runs from `start` to `end` over the step of `seconds`: the
// outflow of a sub-step, seconds x Q / n, against the volume at the start of the first
// sub-step (start) and of the last (start + (n - 1)(end - start) / n); the
// volume changes linearly in between. More than `most` sub-steps give
// `most` + 1.
double substeps_to_hold(double seconds, double outflow, double start, double end, double most) {
    const double out = seconds * outflow / kMostCarriedOut;
    if (!(start > 0.0) || !(end > 0.0)) return most + 1.0;
    const double first = std::ceil(out / start);
    const double last = 1.0 + std::ceil((out - start) / end);
    return std::min(std::max(first, last), most + 1.0);
}

// Transport sub-steps of the step: enough that no link or boundary carries
// more in one than a reach at either end held at the start of the step (an
// end without water, the outfall or an empty reach, sets no limit); and
// enough that each reach's outflows together, with its water changing
// through the step, stay within what it holds in every one of them. The
// first rule alone was not enough where a reach's volume swings within the
// step or several outflows leave one reach; where it is, its count stands.
int transport_substeps(Model& m) {
    routing_work_type& w = m.routing;
    double tau = m.dt_seconds;
    int tightest = 0;  // the reach that needs the most sub-steps
    const float share = routed_share(m);
    auto end_at = [&](int r, float q) {
        const double v = m.reach_step(r).old_volume;
        if (!(r > 0 && v > 0.0)) return;
        const double t = v / (std::fabs(q * share) + kNoFlow);
        if (t < tau) {
            tau = t;
            tightest = r;
        }
    };
    for (int r = 0; r <= m.nreach; ++r) w.outflow(r) = 0.0;
    for (int l = 1; l <= m.nreachcon; ++l) {
        const float q = static_cast<float>(m.link_flow(l).step_flow);
        end_at(m.reachcon(l).from_reach, q);
        end_at(m.reachcon(l).to_reach, q);
        const float carried = q * share;
        const int donor = carried > 0.0f ? m.reachcon(l).from_reach : m.reachcon(l).to_reach;
        w.outflow(donor) += std::fabs(carried);
    }
    for (int b = 1; b <= m.ntrans; ++b) {
        const trans_type& t = m.trans(b);
        end_at(t.seg, static_cast<float>(t.step_bc_flow));
        const float carried = static_cast<float>(t.step_bc_flow) * share;
        if (carried > 0.0f) w.outflow(t.seg) += carried;
    }
    double n = m.dt_seconds > tau ? std::floor(m.dt_seconds / tau) + 1.0 : 1.0;
    for (int r = 1; r <= m.nreach; ++r) {
        if (!(w.outflow(r) > 0.0)) continue;
        const double held = substeps_to_hold(m.dt_seconds, w.outflow(r), w.transport_volume(r),
                                             m.reach_state(r).volume, kMaxTransportSubsteps);
        if (held > n) {
            n = held;
            tightest = r;
        }
    }
    if (n > kMaxTransportSubsteps) {
        const double least = std::min(w.transport_volume(tightest), m.reach_state(tightest).volume);
        say(m, "warning: reach transport needs more than " + std::to_string(kMaxTransportSubsteps) +
                   " sub-steps in " + step_text(m) + ": reach " + std::to_string(tightest) + " holds as little as " +
                   approx(least) + " cu ft in the step and passes " + approx(w.outflow(tightest)) +
                   " cfs out through its links and boundaries; " + std::to_string(kMaxTransportSubsteps) + " taken");
        return kMaxTransportSubsteps;
    }
    return static_cast<int>(n);
}

// Mass rates through the link and boundary ends for one transport
// sub-step, upwind: a link carries the concentration of the reach its mean
// flow leaves; a boundary removes the reach's, and brings in clean water.
// The outfall holds no concentration. Each flow is the step's mean flow
// times the share of the step the routing covered.
template <class Conc>
void end_fluxes(Model& m, Array1<Fixed1<float, 8>>& flux, Conc conc) {
    const int nwq = m.nwq;
    const float share = routed_share(m);
    for (int l = 1; l <= m.nreachcon; ++l) {
        const link_geom_type& g = m.routing.link(l);
        const float q = static_cast<float>(m.link_flow(l).step_flow) * share;
        const int donor = q > 0.0f ? g.from : g.to;
        Fixed1<float, 8>& out = flux(from_slot(l));
        Fixed1<float, 8>& in = flux(to_slot(l));
        for (int k = 1; k <= nwq; ++k) {
            const float y = donor > 0 ? q * conc(donor, k) : 0.0f;
            out(k) = -y;
            in(k) = y;
        }
    }
    for (int b = 1; b <= m.ntrans; ++b) {
        const float q = static_cast<float>(m.trans(b).step_bc_flow) * share;
        const int r = m.trans(b).seg;
        Fixed1<float, 8>& out = flux(bc_slot(m, b));
        for (int k = 1; k <= nwq; ++k) out(k) = q > 0.0f ? -(q * conc(r, k)) : 0.0f;
    }
}

// The day's mass through every link and out through every boundary, of
// one transport sub-step of dt_wq seconds. Where the transport carries two
// layers, each carries its share of the water: the mass is that of the
// upper layer's flux and the lower layer's in the proportion of the reach
// the water leaves.
void book_end_loads(Model& m, float dt_wq) {
    const routing_work_type& w = m.routing;
    const float share = routed_share(m);
    auto layered = [&m](int r, float upper, float lower) {
        const float u = upper_layer_share(m, r);
        return u < 1.0f ? u * upper + (1.0f - u) * lower : upper;
    };
    for (int l = 1; l <= m.nreachcon; ++l) {
        const link_geom_type& g = w.link(l);
        const int donor = static_cast<float>(m.link_flow(l).step_flow) * share > 0.0f ? g.from : g.to;
        const Fixed1<float, 8>& in = w.flux(to_slot(l));
        const Fixed1<float, 8>& in_lower = w.flux_lower(to_slot(l));
        Fixed1<double, 8>& sum = m.reachcon(l).load_sum;
        for (int k = 1; k <= m.nwq; ++k) sum(k) += static_cast<double>(layered(donor, in(k), in_lower(k))) * dt_wq;
    }
    for (int b = 1; b <= m.ntrans; ++b) {
        const int r = w.bc(b).seg;
        const Fixed1<float, 8>& out = w.flux(bc_slot(m, b));
        const Fixed1<float, 8>& out_lower = w.flux_lower(bc_slot(m, b));
        Fixed1<double, 8>& sum = m.trans(b).bc_load_sum;
        for (int k = 1; k <= m.nwq; ++k) sum(k) -= static_cast<double>(layered(r, out(k), out_lower(k))) * dt_wq;
    }
}

// One layer's new concentration in reach r: its mass rates gathered from
// its ends over dt_wq, mixed into the volume as it grows from v_prev to
// v_new. The mass at the start is the layer's concentration in v_prev, or
// in the first sub-step the mass the takers left (`start`), so that the
// rounding of that concentration loses nothing. A reach without volume
// keeps its concentration.
void mix_layer(const Model& m, int r, const Fixed1<float, 8>& mass_in, const Array1<Fixed1<float, 8>>& flux,
               Fixed1<float, 8>& dmass, Fixed1<float, 8>& conc, const Fixed1<double, 8>* start, double v_prev,
               double v_new, float dt_wq) {
    const routing_work_type& w = m.routing;
    for (int k = 1; k <= m.nwq; ++k) {
        // Summed in double: what a link end takes out of one reach is then
        // exactly what its other end brings into the next.
        double dm = mass_in(k);
        for (int e = w.first(r); e < w.first(r + 1); ++e) dm += flux(w.ends(e))(k);
        dmass(k) = static_cast<float>(dm);
        const double held = start ? (*start)(k) : conc(k) * v_prev;
        if (v_new > 0.0) conc(k) = static_cast<float>((held + dm * dt_wq) / v_new);
    }
}

void transport(Model& m, int n) {
    routing_work_type& w = m.routing;
    const bool lower = lower_layer_carried(m);
    const float dt_wq = m.dt_seconds / static_cast<float>(n);
    for (int i = 1; i <= n; ++i) {
        end_fluxes(m, w.flux, [&m](int r, int k) { return m.reach_state(r).conc(k); });
        if (lower) end_fluxes(m, w.flux_lower, [&m](int r, int k) { return m.reach_state(r).conc_lower(k); });
        book_end_loads(m, dt_wq);
        for (int r = 1; r <= m.nreach; ++r) {
            reach_step_type& st = m.reach_step(r);
            reach_state_type& rs = m.reach_state(r);
            // The volume changes linearly over the step, from what the
            // takers left.
            const double start = w.transport_volume(r);
            const double change = rs.volume - start;
            const double v_prev = start + static_cast<double>(i - 1) * change / n;
            const double v_new = start + static_cast<double>(i) * change / n;
            const bool first = i == 1;
            mix_layer(m, r, st.mass_in, w.flux, st.dmass, rs.conc, first ? &w.start_mass(r) : nullptr, v_prev, v_new,
                      dt_wq);
            if (lower)
                mix_layer(m, r, st.mass_in_lower, w.flux_lower, st.dmass_lower, rs.conc_lower,
                          first ? &w.start_mass_lower(r) : nullptr, v_prev, v_new, dt_wq);
        }
    }
}

void concentration_integrals(Model& m) {
    const bool lower = lower_layer_carried(m);
    for (int r = 1; r <= m.nreach; ++r) {
        const reach_state_type& rs = m.reach_state(r);
        reach_day_type& rd = m.reach_day(r);
        for (int k = 1; k <= m.nwq; ++k) rd.conc_sum(k) += m.dt_seconds * rs.conc(k);
        if (lower)
            for (int k = 1; k <= m.nwq; ++k) rd.conc_sum_lower(k) += m.dt_seconds * rs.conc_lower(k);
    }
}

}  // namespace

void reach_step_begin(Model& m) {
    if (m.ntrans > 0) get_tide_elev(m);
    size_work(m);
    add_point_sources(m);
    inflow_rates(m);
    prepare_work(m);
    for (int r = 1; r <= m.nreach; ++r) m.reach_step(r).old_depth = m.reach_state(r).depth;
    for (int l = 1; l <= m.nreachcon; ++l) m.link_flow(l).step_flow = 0.0;
    for (int b = 1; b <= m.ntrans; ++b) m.trans(b).step_bc_flow = 0.0;
    m.routing.elapsed = 0.0f;
    m.routing.substeps = 0;
}

namespace {

void serial_substeps(Model& m) {
    do {
        reach_substep(m);
    } while (m.routing.elapsed < m.dt_seconds);
}


}  // namespace

float reach_substep(Model& m) {
    const float dt = substep_length(m);
    m.dt_sub = dt;
    m.dt_sub_last = dt;
    structures_and_their_links(m, dt);
    plain_link_flows(m, dt, m.routing.plain_links.lo(), m.routing.plain_links.hi());
    update_depths(m, dt, m.routing.elapsed, 1, m.nreach);
    m.routing.elapsed += dt;
    m.routing.substeps += 1;
    m.routing.run_substeps += 1;
    return dt;
}

void reach_step_end(Model& m) {
    // Before the stability check, so that the records of a step that stops
    // the run are in the log.
    write_pump_log(m);
    // The net inflow rates as the limiter left them.
    for (int r = 1; r <= m.nreach; ++r) m.reach_step(r).lateral_in = m.routing.lateral(r);
    settle_withdrawals(m);
    check_stability(m);
    step_means(m);
    step_volumes(m);
    if (!m.transport_simulated) return;
    take_drawn_water(m);
    const int n = transport_substeps(m);
    m.max_wq_substeps = std::max(m.max_wq_substeps, n);
    transport(m, n);
    concentration_integrals(m);
}

void draw_from_reach(Model& m, int r, float v) {
    reach_step_type& st = m.reach_step(r);
    const reach_state_type& rs = m.reach_state(r);
    st.drawn += static_cast<double>(v);
    for (int k = 1; k <= m.nwq; ++k) st.mass_out(k) += v * rs.conc(k);
    if (m.multiple_layers)
        for (int k = 1; k <= m.nwq; ++k) st.mass_out_lower(k) += v * rs.conc_lower(k);
}

void report_reach_withdrawals(Model& m) {
    for (int n = 1; n <= m.nreachps; ++n) {
        const reachps_type& ps = m.reachps(n);
        if (!(ps.ps_short > 0.0)) continue;
        say(m, "warning: reach point source " + std::to_string(n) + " (" + std::string(rtrim(ps.file_name)) +
                   ", reach " + std::to_string(ps.reach_no) + ") withdrew " + shortest(static_cast<float>(ps.ps_withdrawn)) +
                   " of the " + shortest(static_cast<float>(ps.ps_withdrawn + ps.ps_short)) + " cu ft it asked for on " +
                   std::string(rtrim(m.date_text)) + ": the reach held no more above its minimum depth");
    }
}

void reach_routing(Model& m) {
    reach_step_begin(m);
#ifdef _OPENMP
    if (routing_threads(m) > 1) {
        substeps_on_threads(m);
        reach_step_end(m);
        return;
    }
#endif
    serial_substeps(m);
    reach_step_end(m);
}

}  // namespace tavo

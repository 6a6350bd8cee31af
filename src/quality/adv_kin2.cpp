// Advanced kinetics of two-layer reaches: in each half-hour step the two
// layers of every reach mix, particulate matter settles from the upper layer
// into the lower one and from the lower one to the bed, and each layer then
// reacts on its own, with the light that reaches it, reaeration at the top
// only and the bed's oxygen demand at the bottom only.
#include <cmath>

#include "core/behaviours.h"
#include "core/model.h"
#include "quality/adv_kin.h"
#include "quality/quality.h"

namespace tavo {

namespace {

// The mean share of the surface light over the lower layer, lying below
// `upper` ft of water, `lower` ft deep, with extinction k per ft:
// (e^(-k upper) - e^(-k (upper + lower))) / (k lower), written as the light
// left at the top of the layer times the layer's own factor so that it
// keeps its digits and meets its limit, e^(-k upper), as k x lower tends
// to 0.
float lower_light_factor(float k, float upper, float lower) {
    return std::exp(-k * upper) * light_factor(k * lower);
}

// What moves between the layers is booked only where the lower layer is no
// part of the reach's water (the earlier build's transport carries the
// upper layer only): there it leaves the water that moves, or enters it.
// Where the transport carries both, it stays in the reach's water.

// Exchange between the layers, upper `hu` and lower `hw` ft deep, with the
// coefficient `exchange` (sq ft per hour). The share of the difference
// between the layers that the upper layer gives up in a step is never more
// than full mixing gives, and the mass it gives the lower layer takes.
void exchange_layers(MgConc& u, MgConc& w, int nwq, float hu, float hw, float exchange, const Behaviours& b,
                     bool lower_counted, ColumnBook& upper) {
    const float hm = (hu + hw) / 2.0f;
    float share = kKineticsStepHours * exchange / hm;
    if (!b.two_layer_exchange_single_division) share = share / hm;
    share = at_most(share, hw / (hu + hw));
    const float to_lower = hu / hw;
    for (int k = 1; k <= nwq; ++k) {
        const float du = share * (u(k) - w(k));
        u(k) = u(k) - du;
        w(k) = w(k) + du * to_lower;
        if (lower_counted) continue;
        if (du > 0.0f)
            upper.removed(k, du);
        else
            upper.added(k, -du);
    }
}

// Settling, variable by variable in the order Phyt-C, CBOD, ON-N, OP-P,
// IORG-P: the lower layer first loses to the bed, then the upper layer
// settles into the lower one, never more than it holds.
void settle_layers(MgConc& u, MgConc& w, float hu, float hw, const Settling& v, bool lower_counted,
                   ColumnBook& upper, ColumnBook& lower) {
    const float to_lower = hu / hw;
    const struct {
        int k;
        float v;
    } order[] = {{4, v.phyt}, {5, v.cbod}, {7, v.on}, {8, v.op}, {3, v.ip}};
    for (const auto& s : order) {
        w(s.k) = settle(w(s.k), s.v, hw, lower, s.k);
        const float moved = at_least(at_most(kKineticsStepHours * s.v * u(s.k) / hu, u(s.k)), 0.0f);
        // A value below 0 (which settles nothing) is raised to 0.
        u(s.k) = clamp_at_zero(u(s.k) - moved, upper, s.k);
        w(s.k) = w(s.k) + moved * to_lower;
        if (!lower_counted) upper.settled(s.k, moved);
    }
}

}  // namespace

void advancedllwq(Model& m) {
    const Behaviours& b = m.behaviours;
    KineticsClimate climate =
        b.two_layer_unlit_monthly_temperature ? climate_of(0.0f, m.temp_monthly(m.month)) : kinetics_climate(m);
    // What a lower layer that is no part of the reach's water moves.
    kinetic_moves_type uncounted;
    for (int r = 1; r <= m.nreach; ++r) {
        reach_state_type& rs = m.reach_state(r);
        const wq_par_type& p = m.reach_wq(r).wq_par;
        // Layer depths formed in double precision, held in single.
        const double frac = p.lower_layer_frac();
        const float hw = static_cast<float>(frac * rs.depth);
        const float hu = static_cast<float>((1.0 - frac) * rs.depth);
        // A reach whose layers do not both hold water keeps what it holds.
        if (!(hu > kDryDepth && hw > kDryDepth)) continue;
        climate.factors.learn(p);

        // Each layer's concentrations stand for its share of the reach's
        // water; a lower layer that the transport does not carry stands for
        // none of it.
        const double water = rs.depth * m.reach_par(r).area;
        const float upper_share = upper_layer_share(m, r);
        const bool lower_counted = upper_share < 1.0f;
        kinetic_moves_type& day = m.reach_day(r).kinetics;
        ColumnBook upper_book(day, water * upper_share);
        ColumnBook lower_book(lower_counted ? day : uncounted, water * (1.0f - upper_share));

        MgConc u = to_mg(rs.conc, m.nwq);
        MgConc w = to_mg(rs.conc_lower, m.nwq);
        exchange_layers(u, w, m.nwq, hu, hw, m.reach_par(r).layer_exchange, b, lower_counted, upper_book);
        Settling v = settling_of(p);
        if (b.two_layer_settling_per_day) {
            v = organic_settling_per_day(v);
            v.ip = 0.0f;
        }
        settle_layers(u, w, hu, hw, v, lower_counted, upper_book, lower_book);

        // Each layer reacts from its values after mixing and settling.
        const float surface = surface_light(p, climate.light);
        ColumnTerms upper;
        upper.light_term = surface * light_factor(column_extinction(p, u(4)) * hu);
        upper.air = true;
        upper.bed_depth = 0.0f;
        upper.cbod_half_implicit = false;
        upper.phyt_floor = kReachPhytFloor;
        column_reactions(u, start_of(u), p, climate, upper, b, upper_book);

        ColumnTerms lower = upper;
        lower.light_term = surface * lower_light_factor(column_extinction(p, w(4)), hu, hw);
        lower.air = false;
        lower.bed_depth = hw;
        column_reactions(w, start_of(w), p, climate, lower, b, lower_book);

        store_mg(rs.conc, u, m.nwq);
        store_mg(rs.conc_lower, w, m.nwq);
    }
}

}  // namespace tavo

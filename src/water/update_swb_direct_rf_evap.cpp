// Direct rain and open-water evaporation on every canal, reach and
// reservoir in each sub-step: rain adds in full, evaporation takes no body
// below its minimum depth, and the constituents stay in the water.
#include <algorithm>

#include "core/model.h"
#include "core/parallel.h"
#include "core/units.h"
#include "water/water.h"

namespace tavo {

namespace {

// One sub-step of direct rain and open-water evaporation on a water body of
// the given depth (ft). Evaporation never takes the body below its minimum
// depth, and a body already below it loses nothing; rain is added in full.
// Returns the evaporation taken, ft.
template <class Depth>
float rain_and_evaporation(Depth& depth, float rain, float ev, float min_depth) {
    if (depth + rain - ev < min_depth) {
        const auto room = depth - min_depth + rain;
        ev = room > 0 ? static_cast<float>(room) : 0.0f;
    }
    depth = depth + rain - ev;
    return ev;
}

// Rain is clean water and evaporation leaves what the water carries
// behind: the concentrations of a body whose depth went from d_old to d_new
// scale by d_old / d_new, so the mass it holds stays. Dissolved oxygen (WQ
// variable `oxygen`, 0 for none) keeps its concentration instead. Returns
// the oxygen the surface gave off (negative: took up) per sq ft, which the
// day books with what the kinetics move.
template <class Conc>
double keep_mass(Conc& c, int nwq, int oxygen, double d_old, double d_new) {
    if (!(d_old > 0.0 && d_new > 0.0) || d_old == d_new) return 0.0;
    const double f = d_old / d_new;
    for (int k = 1; k <= nwq; ++k)
        if (k != oxygen) c(k) = static_cast<float>(c(k) * f);
    return oxygen > 0 ? c(oxygen) * (d_old - d_new) : 0.0;
}

// The rain of the hour on a gauge, ft per sub-step; gauge 0 (a reach or
// reservoir of a run without gauges) has none.
float gauge_rain(const Model& m, int gauge, int hour, float steps_per_hour) {
    return gauge > 0 ? m.rain_hourly(gauge, hour) / (kInchesPerFoot * steps_per_hour) : 0.0f;
}

}  // namespace

void swb_evapandrain(Model& m, float evap, int hour) {
    const float steps_per_hour = m.steps_per_hour;
    const float steps_per_day = static_cast<float>(m.steps_per_day);
    // Canals and reaches evaporate twice the day's input, reservoirs once.
    const float ev_open = 2.0f * evap / (kInchesPerFoot * steps_per_day);
    const float ev_res = evap / (kInchesPerFoot * steps_per_day);
    const int oxygen = oxygen_variable(m);

    // Every canal and every reach writes only its own records.
    const cell_lists_type& l = ready_cell_lists(m);
    parallel_for(m.threads, kListWork, 0, static_cast<int>(l.canals.size()) - 1, [&](int c) {
        const listed_cell& at = l.canals[static_cast<std::size_t>(c)];
        const cell_par_type& cp = m.cell_par(at.i, at.j);
        cell_state_type& cs = m.cell_state(at.i, at.j);
        cell_day_type& cd = m.cell_day(at.i, at.j);
        const float rain = gauge_rain(m, cp.icolrf, hour, steps_per_hour);
        const double before = cs.SW_depth;
        const float ev = rain_and_evaporation(cs.SW_depth, rain, ev_open, m.can_min_depth);
        const double given_off = keep_mass(cs.canal_conc, m.nwq, oxygen, before, cs.SW_depth);
        if (oxygen > 0)
            book_given_off(cd.can_kinetics, oxygen, given_off * static_cast<double>(cp.can_wid * cp.can_len));
        cd.Can_rain += kInchesPerFoot * rain;
        cd.Can_evap += kInchesPerFoot * ev;
    });
    parallel_for(m.threads, kListWork, 1, m.nreach, [&](int r) {
        const reach_par_type& rp = m.reach_par(r);
        reach_state_type& rs = m.reach_state(r);
        const float rain = gauge_rain(m, rp.icolrf, hour, steps_per_hour);
        const double before = rs.depth;
        const float ev = rain_and_evaporation(rs.depth, rain, ev_open, m.reach_min_depth);
        // Both layers of a two-layer reach rise and fall with the reach;
        // each gives off oxygen for its share of the water.
        reach_day_type& d = m.reach_day(r);
        const double given_off = keep_mass(rs.conc, m.nwq, oxygen, before, rs.depth);
        const double given_off_lower = keep_mass(rs.conc_lower, m.nwq, oxygen, before, rs.depth);
        if (oxygen > 0) {
            const double upper = upper_layer_share(m, r);
            book_given_off(d.kinetics, oxygen, (upper * given_off + (1.0 - upper) * given_off_lower) * rp.area);
        }
        d.rain_vol += rain * rp.area;
        d.evap_vol += ev * rp.area;
    });
    // Reservoirs: the routing applies both to the water column. Their
    // outlets, canals and aquifer exchange have already set the step's
    // flows: evaporation takes no more than the water they leave.
    for (int r = 1; r <= m.nres; ++r) {
        const res_par_type& rp = m.res_par(r);
        res_step_type& st = m.res_step(r);
        const float rain = gauge_rain(m, rp.icolrf, hour, steps_per_hour);
        float depth = m.res_state(r).depth;
        float ev = rain_and_evaporation(depth, rain, ev_res, m.res_min_depth);
        const float after = m.res_state(r).depth + m.dt_seconds * (st.qin - st.qout) / rp.area;
        ev = std::min(ev, std::max(after + rain, 0.0f));
        st.rain = rain;
        st.evap = ev;
        res_day_type& d = m.res_day(r);
        d.rain_vol += rain * rp.area;
        d.evap_vol += ev * rp.area;
    }
}

}  // namespace tavo

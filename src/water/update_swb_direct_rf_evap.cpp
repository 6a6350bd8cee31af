#include "core/model.h"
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

}  // namespace

void swb_evapandrain(Model& m, float evap, int hour) {
    const float steps_per_hour = 2.0f;
    const float steps_per_day = 48.0f;
    // Canals and reaches evaporate twice the day's input, reservoirs once.
    const float ev_open = 2.0f * evap / (12.0f * steps_per_day);
    const float ev_res = evap / (12.0f * steps_per_day);

    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            cell_type& c = m.cell(i, j);
            if (!c.active || !(c.feature == 'C' || c.feature == 'R' || c.feature == 'S')) continue;
            const float rain = m.rain_hourly(c.icolrf, hour) / (12.0f * steps_per_hour);
            const float ev = rain_and_evaporation(c.SW_depth, rain, ev_open, m.can_min_depth);
            c.Can_rain += 12.0f * rain;
            c.Can_evap += 12.0f * ev;
        }
    }
    for (int r = 1; r <= m.nreach; ++r) {
        reach_type& rc = m.reach(r);
        const float rain = m.rain_hourly(rc.icolrf, hour) / (12.0f * steps_per_hour);
        rain_and_evaporation(rc.depth, rain, ev_open, m.reach_min_depth);
    }
    for (int r = 1; r <= m.nres; ++r) {
        res_type& rs = m.res(r);
        const float rain = m.rain_hourly(rs.icolrf, hour) / (12.0f * steps_per_hour);
        rain_and_evaporation(rs.depth, rain, ev_res, m.res_min_depth);
    }
}

}  // namespace tavo

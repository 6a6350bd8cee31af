// The day's record of every point-source series.
//
// Reach sources: the day's flow (cfs, negative withdraws) and the
// concentrations of the run's constituents, which reach routing applies in
// every step of the day. A dated line holds the flow, a spare value and the
// concentrations in mg/l; the earlier build's list records hold year, month,
// day, the flow and the concentrations in mg/l. Either way they are kept as
// mass per cubic foot, the unit of the reach masses they join.
//
// Cell sources: year, month, day, the flow and five concentrations in mg/l
// (an advanced run also takes eight, one for each constituent). The day's
// water enters the cell's canal at once and mixes with it; a
// withdrawal takes canal water at the canal's concentrations, never below
// the canal's minimum depth. The water a source moves is recorded in the
// cell's point-source volume and mass.
#include <algorithm>
#include <string>

#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "water/water.h"

namespace tavo {

namespace {

void read_reach_sources(Model& m) {
    std::string line;
    PointSourceRecord rec;
    for (int n = 1; n <= m.nreachps; ++n) {
        reachps_type& ps = m.reachps(n);
        read_point_source_day(m, m.input_series.at(ps.unit), m.jd, read_reach_record, line, rec);
        ps.ps_flow = rec.flow;
        for (int k = 1; k <= m.nwq; ++k) ps.ps_conc(k) = kConcPerMgL * rec.conc(k);
    }
}

void add_cell_sources(Model& m) {
    std::string line;
    PointSourceRecord rec;
    for (int n = 1; n <= m.ncellps; ++n) {
        cellps_type& ps = m.cellps(n);
        read_point_source_day(m, m.input_series.at(ps.unit), m.jd, read_cell_record, line, rec);
        Fixed1<float, 8> conc;  // mass per cubic foot
        for (int k = 1; k <= m.nwq; ++k) conc(k) = kConcPerMgL * rec.conc(k);
        float v = kSecondsPerDay * rec.flow;
        cell_state_type& cs = m.cell_state(ps.i, ps.j);
        if (ps.into_canal) {
            const cell_par_type& cp = m.cell_par(ps.i, ps.j);
            const float a = cp.can_wid * cp.can_len;
            if (v > 0.0f) {
                add_to_canal(cs, a, v, conc, m.nwq);
                ps.ps_added += v;
                for (int k = 1; k <= m.nwq; ++k) ps.ps_load_added(k) += conc(k) * v;
            } else if (v < 0.0f) {
                const double room = std::max(cs.SW_depth - m.can_min_depth, 0.0) * a;
                v = -static_cast<float>(std::min(static_cast<double>(-v), room));
                cs.SW_depth += v / a;
                for (int k = 1; k <= m.nwq; ++k) conc(k) = cs.canal_conc(k);
                ps.ps_withdrawn -= v;
                for (int k = 1; k <= m.nwq; ++k) ps.ps_load_withdrawn(k) -= conc(k) * v;
            }
        }
        cs.ps_vol += v;
        for (int k = 1; k <= m.nwq; ++k) cs.ps_mass(k) += conc(k) * v;
    }
}

}  // namespace

void rpsadd(Model& m) {
    read_reach_sources(m);
    add_cell_sources(m);
}

}  // namespace tavo

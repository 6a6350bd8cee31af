// The day's record of every point-source series.
//
// Reach sources: the day's flow (cfs, negative withdraws) and the
// concentrations of the run's constituents, which reach routing applies in
// every step of the day. A dated line holds the flow, a spare value and the
// concentrations in mg/l; the earlier build's list records hold year, month,
// day, the flow and the concentrations, kept in mg/l as read.
//
// Cell sources: year, month, day, the flow and five concentrations in mg/l
// (eight in advanced runs), one for each constituent in its order. The
// day's water enters the cell's canal at once and mixes with it; a
// withdrawal takes canal water at the canal's concentrations, never below
// the canal's minimum depth. The water a source moves is recorded in the
// cell's point-source volume and mass.
#include <algorithm>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "water/water.h"

namespace tavo {

namespace {

// Values a cell record holds after its flow whatever the run.
constexpr int kCellRecordValues = 5;

// The next record line of a series that must hold the day's record.
void day_line(const Model& m, ListReader& s, std::string& line) {
    if (!next_series_line(s, line))
        s.fail("unexpected end of file; the record of " + std::string(rtrim(m.date_text)) + " was expected");
}

// Concentrations in mg/l cannot be negative.
void check_concentrations(const ListReader& s, const Fixed1<float, 8>& c, int n) {
    for (int k = 1; k <= n; ++k)
        if (!(c(k) >= 0.0f))
            s.fail("the concentration of constituent " + std::to_string(k) + " must not be negative, found " +
                   shortest(c(k)));
}

void read_reach_sources(Model& m) {
    const bool list_records = m.behaviours.reach_point_source_list_records;
    std::string line;
    std::vector<Field> fields;
    for (int n = 1; n <= m.nreachps; ++n) {
        reachps_type& ps = m.reachps(n);
        ListReader& s = m.input_series.at(ps.unit);
        day_line(m, s, line);
        int y = 0, mo = 0, d = 0;
        const std::string_view values = reach_series_date(m, s, line, y, mo, d);
        float flow = 0.0f, spare = 0.0f;
        Fixed1<float, 8> c;
        fields.clear();
        if (list_records) {
            for (int* x : {&y, &mo, &d}) fields.push_back(Field(*x));
            fields.push_back(Field(flow).named("flow"));
        } else {
            fields.push_back(Field(flow).named("flow"));
            fields.push_back(Field(spare));
        }
        for (int k = 1; k <= m.nwq; ++k) fields.push_back(Field(c(k)).named("concentration"));
        s.read_text(values, fields);
        check_concentrations(s, c, m.nwq);
        ps.ps_flow = flow;
        for (int k = 1; k <= m.nwq; ++k) ps.ps_conc(k) = list_records ? c(k) : kConcPerMgL * c(k);
    }
}

void add_cell_sources(Model& m) {
    const int nvalues = std::max(kCellRecordValues, m.nwq);
    std::string line;
    std::vector<Field> fields;
    for (int n = 1; n <= m.ncellps; ++n) {
        const cellps_type& ps = m.cellps(n);
        ListReader& s = m.input_series.at(ps.unit);
        day_line(m, s, line);
        int y = 0, mo = 0, d = 0;
        float flow = 0.0f;
        Fixed1<float, 8> c;
        fields.clear();
        for (int* x : {&y, &mo, &d}) fields.push_back(Field(*x));
        fields.push_back(Field(flow).named("flow"));
        for (int k = 1; k <= nvalues; ++k) fields.push_back(Field(c(k)).named("concentration"));
        s.read_text(line, fields);
        check_record_date(s, y, mo, d, "year, month, day");
        check_concentrations(s, c, m.nwq);

        Fixed1<float, 8> conc;  // mass per cubic foot
        for (int k = 1; k <= m.nwq; ++k) conc(k) = kConcPerMgL * c(k);
        float v = kSecondsPerDay * flow;
        cell_state_type& cs = m.cell_state(ps.i, ps.j);
        if (ps.into_canal) {
            const cell_par_type& cp = m.cell_par(ps.i, ps.j);
            const float a = cp.can_wid * cp.can_len;
            if (v > 0.0f) {
                add_to_canal(cs, a, v, conc, m.nwq);
            } else if (v < 0.0f) {
                const double room = std::max(cs.SW_depth - m.can_min_depth, 0.0) * a;
                v = -static_cast<float>(std::min(static_cast<double>(-v), room));
                cs.SW_depth += v / a;
                for (int k = 1; k <= m.nwq; ++k) conc(k) = cs.canal_conc(k);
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

// Every series the run will use, read through at start-up.
//
// The day loop reads its series one day at a time, and a bad value, a
// missing or repeated day or a file cut short weeks into the run would end
// it only on that day, after the daily files of the previous run had been
// started anew. So before any output is opened, the start-up reads every
// record the run will use, from its first day to its last, through the
// very routines the day loop reads them with (the forcing, the point
// sources and the boundary levels), and then puts every series back where
// the positioning left it. The day loop then reads the same records again:
// the files are read twice, but parsed values are not held for the whole
// run (a century of hourly rain for many gauges is hundreds of megabytes),
// and reading a day's records costs a vanishing part of simulating it.
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "water/water.h"

namespace tavo {

namespace {

// The lines a set of series has consumed, to put each back there.
class SeriesMarks {
public:
    explicit SeriesMarks(Model& m) {
        for (ListReader* s : {&m.evap_series, &m.rain_series, &m.solar_series, &m.temp_series}) keep(*s);
        for (auto& [unit, s] : m.input_series) keep(s);
    }
    void restore() {
        for (auto& [s, line] : marks_) s->backspace(static_cast<int>(s->line_number() - line));
    }

private:
    void keep(ListReader& s) { marks_.emplace_back(&s, s.line_number()); }
    std::vector<std::pair<ListReader*, long>> marks_;
};

// The clock and the day's values, as the start-up leaves them for the day
// loop.
struct DayState {
    int year, month, day, jd, solar_jd, temp_jd;
    float julian_day, evap, solar_radiation, air_temperature;
    std::string date_text;

    explicit DayState(const Model& m)
        : year(m.year), month(m.month), day(m.day), jd(m.jd), solar_jd(m.solar_jd), temp_jd(m.temp_jd),
          julian_day(m.julian_day), evap(m.evap), solar_radiation(m.solar_radiation),
          air_temperature(m.air_temperature), date_text(m.date_text) {}
    void restore(Model& m) const {
        m.year = year;
        m.month = month;
        m.day = day;
        m.jd = jd;
        m.solar_jd = solar_jd;
        m.temp_jd = temp_jd;
        m.julian_day = julian_day;
        m.evap = evap;
        m.solar_radiation = solar_radiation;
        m.air_temperature = air_temperature;
        m.date_text = date_text;
    }
};

// The forcing of every day, as the day loop reads it; returns the last day
// the run will simulate.
int read_forcing_through_run(Model& m) {
    for (int days = 1; days <= kMaxDays; ++days)
        if (!read_forcing_day(m, false)) break;
    return m.jd;
}

// The record of every point source for every day of the run.
void read_point_sources_through_run(Model& m) {
    std::string line;
    PointSourceRecord rec;
    auto through = [&](int unit, PointSourceReader read_record) {
        ListReader& s = m.input_series.at(unit);
        for (int jd = m.first_day_jd; jd <= m.last_day_jd; ++jd) read_point_source_day(m, s, jd, read_record, line, rec);
    };
    for (int k = 1; k <= m.nreachps; ++k) through(m.reachps(k).unit, read_reach_record);
    for (int k = 1; k <= m.ncellps; ++k) through(m.cellps(k).unit, read_cell_record);
}

// The level series of the boundaries up to the level of the last step of
// the run: the window reads forward through every record before it.
void read_levels_through_run(Model& m) {
    const Array1<trans_type> kept = m.trans;
    const float last_step = step_hour(m, kHoursPerDay, static_cast<int>(m.steps_per_hour));
    set_boundary_levels(m, boundary_time(m.last_day_jd, last_step));
    m.trans = kept;
}

}  // namespace

void check_series_through_run(Model& m) {
    SeriesMarks marks(m);
    const DayState day(m);
    m.last_day_jd = read_forcing_through_run(m);
    read_point_sources_through_run(m);
    read_levels_through_run(m);
    marks.restore();
    day.restore(m);
}

}  // namespace tavo

// Every series the run will use, read through at start-up.
//
// The day loop reads its series one day at a time, and a bad value, a
// missing or repeated day or a file cut short weeks into the run would end
// it only on that day, after the daily files of the previous run had been
// started anew. So before any output is opened, the start-up reads every
// record the run will use, from its first day to its last, through the
// very routines the day loop reads them with (the forcing, the point
// sources and the boundary levels), and the first record after it, which
// must follow on as every other does (a missing or swapped record of the
// end date would otherwise pass for the end of the series and end the run
// a day early). It then puts every series back where the positioning left
// it, and with it all that the readers write: the day's forcing, which is
// one record (day_forcing_type) for this reason, and the boundaries'
// windows. The day loop then reads the same records again:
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

// The forcing of every day, as the day loop reads it; leaves the day read
// last as the day's forcing and tells how the reads ended.
ForcingRead read_forcing_through_run(Model& m) {
    ForcingRead read = ForcingRead::day;
    for (int days = 1; days <= kMaxDays && read == ForcingRead::day; ++days) read = read_forcing_day(m);
    return read;
}

// The record of every point source for every day of the run, and its
// next record, which must be of the day after.
void read_point_sources_through_run(Model& m) {
    std::string line;
    PointSourceRecord rec;
    auto through = [&](int unit, PointSourceReader read_record) {
        ListReader& s = m.input_series.at(unit);
        for (int jd = m.first_day_jd; jd <= m.last_day_jd; ++jd) read_point_source_day(m, s, jd, read_record, line, rec);
        if (!next_series_line(s, line)) return;
        read_record(m, s, line, rec);
        check_day_after(m, s, cal_to_jd(rec.year, rec.month, rec.day), m.last_day_jd + 1);
    };
    for (int k = 1; k <= m.nreachps; ++k) through(m.reachps(k).unit, read_reach_record);
    for (int k = 1; k <= m.ncellps; ++k) through(m.cellps(k).unit, read_cell_record);
}

// The level series of the boundaries up to the level of the last step of
// the run: the window reads forward through every record before it, to
// the first one after it. The record after that one must not be earlier:
// two records swapped there would give the last steps the wrong level.
void read_levels_through_run(Model& m) {
    const float last_step = step_hour(m, kHoursPerDay, static_cast<int>(m.steps_per_hour));
    set_boundary_levels(m, boundary_time(m.last_day_jd, last_step));
    for (int b = 1; b <= m.ntrans; ++b) {
        const trans_type& t = m.trans(b);
        if (!t.level_from_file) continue;
        LevelRecord after{t.win_year(2), t.win_month(2), t.win_day(2), t.win_hour(2), t.win_level(2), t.win_time(2)};
        read_level_record(m.input_series.at(t.unit), after);
    }
}

// A run that ends before its end date, on the console at start-up: on
// which day and why.
void say_early_end(Model& m, ForcingRead read) {
    const int end_jd = cal_to_jd(m.end_year, m.end_month, m.end_day);
    if (m.last_day_jd >= end_jd) return;
    const std::string why = read == ForcingRead::day ? "a run simulates at most " + std::to_string(kMaxDays) + " days"
                            : read == ForcingRead::evap_ended ? m.evap_series.name() + " holds no day after it"
                                                               : m.rain_series.name() + " holds no day after it";
    say(m, ListLine() << "warning: the run's last day is " + date_of_jd(m.last_day_jd) + ", before the end date " +
                             date_of_jd(end_jd) + ": " + why);
}

}  // namespace

void check_series_through_run(Model& m) {
    SeriesMarks marks(m);
    // What the readers write: the day's forcing and the boundaries' windows.
    const day_forcing_type day = m;
    const Array1<trans_type> windows = m.trans;
    const ForcingRead end = read_forcing_through_run(m);
    m.last_day_jd = m.jd;
    check_forcing_after_run(m, end);
    read_point_sources_through_run(m);
    read_levels_through_run(m);
    marks.restore();
    static_cast<day_forcing_type&>(m) = day;
    m.trans = windows;
    say_early_end(m, end);
}

}  // namespace tavo

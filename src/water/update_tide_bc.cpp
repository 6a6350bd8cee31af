// Water-level boundaries: the outside level that every boundary holds its
// reach against during a step.
//
// A fixed boundary keeps its level. A boundary on a level series keeps a
// window of two consecutive records, the last one at or before the time and
// the first one after it, and interpolates linearly in time between them.
// The window only moves forward, reading the series as the clock passes its
// records; several records at one time give the last one's level, so a
// series can jump.
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "water/water.h"

namespace tavo {

namespace {

constexpr double kHours = kHoursPerDay;

std::string record_text(int year, int month, int day, float hour) {
    return date_of(year, month, day) + " hour " + shortest(hour);
}

void set_slot(trans_type& t, int slot, const LevelRecord& r) {
    t.win_year(slot) = r.year;
    t.win_month(slot) = r.month;
    t.win_day(slot) = r.day;
    t.win_hour(slot) = r.hour;
    t.win_level(slot) = r.level;
    t.win_time(slot) = r.time;
}

LevelRecord slot_record(const trans_type& t, int slot) {
    return {t.win_year(slot), t.win_month(slot), t.win_day(slot), t.win_hour(slot), t.win_level(slot),
            t.win_time(slot)};
}

// The window cannot start after the time: the series is positioned at the
// start of the run and the clock never goes back.
[[noreturn]] void stop_window_after_time(Model& m, int b, double time) {
    const trans_type& t = m.trans(b);
    say(m, "problem with tidal BC file");
    say(m, ListLine() << "sim time = " << time);
    say(m, ListLine() << "1st tide time = " << t.win_time(1));
    throw StopRun("water-level boundary " + std::to_string(b) + " (reach " + std::to_string(t.seg) +
                  "): the level series " + t.file_name + " starts at " +
                  record_text(t.win_year(1), t.win_month(1), t.win_day(1), t.win_hour(1)) +
                  ", after the simulation time " + level_time_text(time) + " of its level " + when_text(m));
}

void series_level(Model& m, int b, double time) {
    trans_type& t = m.trans(b);
    ListReader& s = m.input_series.at(t.unit);
    while (time >= t.win_time(2)) {
        LevelRecord next = slot_record(t, 2);
        if (!read_level_record(s, next)) {
            if (time == t.win_time(2)) break;  // the series ends on this very time
            throw InputError(s.name() + ": the level series ends with its record of " +
                             record_text(t.win_year(2), t.win_month(2), t.win_day(2), t.win_hour(2)) + " (line " +
                             std::to_string(s.line_number()) + " is its last line), but the run needs a level at " +
                             level_time_text(time) + "; the series must run past the end of the run");
        }
        set_slot(t, 1, slot_record(t, 2));
        set_slot(t, 2, next);
    }
    if (t.win_time(1) > time) stop_window_after_time(m, b, time);
    if (time >= t.win_time(2)) {
        t.bc_level = t.win_level(2);
        return;
    }
    // Slot 2 lies after the time and slot 1 not: their times differ.
    const double share = (time - t.win_time(1)) / (t.win_time(2) - t.win_time(1));
    t.bc_level = static_cast<float>(t.win_level(1) + share * (t.win_level(2) - t.win_level(1)));
}

}  // namespace

double boundary_time(double julian_day, float hour_of_day) { return julian_day + (1.0 + hour_of_day) / kHours; }

std::string level_time_text(double time) {
    const double day = std::floor(time);
    int y = 0, mo = 0, d = 0;
    jd_to_cal(static_cast<int>(day), y, mo, d);
    return record_text(y, mo, d, static_cast<float>((time - day) * kHours));
}

bool read_level_record(ListReader& s, LevelRecord& r) {
    const LevelRecord before = r;
    if (!s.read_or_eof({Field(r.year).named("year"), Field(r.month).named("month"), Field(r.day).named("day"),
                        Field(r.hour).named("hour"), Field(r.level).named("level")}))
        return false;
    check_record_date(s, r.year, r.month, r.day, "year, month, day");
    if (!(r.hour >= 0.0f && r.hour <= static_cast<float>(kHoursPerDay)))
        s.fail("value 4 (hour) must be an hour of the day, 0 to 24, found " + shortest(r.hour));
    r.time = cal_to_jd(r.year, r.month, r.day) + r.hour / kHours;
    if (r.time < before.time)
        s.fail("the record of " + record_text(r.year, r.month, r.day, r.hour) +
               " is earlier than the record before it (" +
               record_text(before.year, before.month, before.day, before.hour) + "); records must be in time order");
    return true;
}

void start_level_window(trans_type& t, const LevelRecord& first, const LevelRecord& second) {
    set_slot(t, 1, first);
    set_slot(t, 2, second);
}

void set_boundary_levels(Model& m, double time) {
    for (int b = 1; b <= m.ntrans; ++b) {
        trans_type& t = m.trans(b);
        if (t.level_from_file)
            series_level(m, b, time);
        else
            t.bc_level = t.fixed_level;
    }
}

void get_tide_elev(Model& m) { set_boundary_levels(m, boundary_time(m.julian_day, m.hour_of_day)); }

}  // namespace tavo

// The daily series positioned at the start of the run: the evaporation
// series, whose first record on or after the start date is the run's first
// day, then the rainfall, solar radiation and air temperature series and
// the point-source series at that day. A series that holds no day of the
// run, or starts on another day than the evaporation series, ends the run
// before any output is written.
#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "input/input_tables.h"

namespace tavo {

namespace {

// The values of a record of the daily solar radiation and air temperature
// series: a date and the day's value.
constexpr Field::Kind kDatedValue[] = {Field::Kind::Int, Field::Kind::Int, Field::Kind::Int, Field::Kind::Real};

// A series is positioned at its first record on or after the start date,
// comparing whole calendar dates.
bool reaches_start(const Model& m, int y, int mo, int d) {
    if (y != m.start_year) return y > m.start_year;
    if (mo != m.start_month) return mo > m.start_month;
    return d >= m.start_day;
}

std::string start_text(const Model& m) { return date_of(m.start_year, m.start_month, m.start_day); }

// A series without a record of the start date starts the run later than
// the modeller asked: say so.
void warn_if_not_start(Model& m, const std::string& name, int y, int mo, int d) {
    if (y == m.start_year && mo == m.start_month && d == m.start_day) return;
    say(m, ListLine() << "warning: " << name << " has no record for the start date " << start_text(m)
                      << "; its first record used is of " << date_of(y, mo, d));
}

// Reads the records of a series, `group` at a time (the 24 hourly records
// of a day, or one), into `fields`, whose first three are the year, month
// and day (y, mo, d), until the last of a group reaches the start date.
// Every record read must name a calendar date, also those before the start
// that the run passes over; the rest of their values matters only to the
// days of the run, which read them whole. A series that holds no record on or after the
// start date holds no day of the run: the run cannot start (after
// `ended_text`, when given, on the console). Leaves the series after the
// group found.
void find_start(Model& m, ListReader& s, const std::vector<Field>& fields, const int& y, const int& mo,
                const int& d, int group, bool header, const char* ended_text) {
    long last_line = 0;
    while (true) {
        for (int k = 1; k <= group; ++k) {
            if (!s.read_start_or_eof(fields)) {
                if (ended_text) say(m, ended_text);
                if (last_line == 0)
                    throw InputError(s.name() + ": the series holds no record" +
                                     (header ? " after its header line" : "") +
                                     "; it needs one for every day of the run");
                throw InputError(ListReader::location(s.name(), last_line, 0) + ": the series ends with its record of " +
                                 date_of(y, mo, d) + ", before the start date " + start_text(m) +
                                 "; it holds no day of the run");
            }
            last_line = s.record_line();
            check_record_date(s, y, mo, d, "year, month, day in the first three values");
        }
        if (reaches_start(m, y, mo, d)) return;
    }
}

// A series positioned on another day than the run's first one (the first
// evaporation record on or after the start date) would give every day the
// values of another date: the run cannot start. `line` is the line of the
// series' first record used, of (y, mo, d).
void check_first_day(const Model& m, const ListReader& s, long line, int y, int mo, int d, const char* values) {
    if (cal_to_jd(y, mo, d) == m.first_day_jd) return;
    throw InputError(ListReader::location(s.name(), line, 0) + ": its first day on or after the start date " +
                     start_text(m) + " is " + date_of(y, mo, d) + ", but the run's first day, the first record of " +
                     m.evap_series.name() + " on or after it, is " + date_of_jd(m.first_day_jd) + "; each day's " +
                     values + " must be of that day");
}

// Solar radiation and air temperature series: header, then one record a
// day, positioned at the run's first day.
void scroll_daily_series(Model& m, ListReader& series, const std::string& name, const char* first_day_text,
                         const char* values) {
    series.set_records_end_at_line(true);
    read_series_header(series, kDatedValue, "a record of the series (year, month, day and the day's value)",
                       "the series would lose its first record");
    int y = 0, mo = 0, d = 0;
    float v = 0.0f;
    find_start(m, series, {Field(y), Field(mo), Field(d), Field(v)}, y, mo, d, 1, true, nullptr);
    // Only the series itself is stepped back: the evaporation record gives
    // the day's date, and moving it would start the clock before the start
    // date, out of step with the rainfall, the point sources and the
    // boundary levels, which are positioned at it. The earlier build leaves
    // the series after its start record, so that each day takes the
    // record after its own.
    if (!m.behaviours.solar_temp_one_record_late) {
        series.backspace(1);
        check_first_day(m, series, series.line_number() + 1, y, mo, d, values);
    }
    say(m, ListLine() << first_day_text << y << mo << d);
    warn_if_not_start(m, name, y, mo, d);
}

}  // namespace

void scrollinput_evap(Model& m) {
    const std::string name = named_file(m.evap_file);
    m.evap_series = ListReader::open(name);
    m.evap_series.set_records_end_at_line(true);
    say(m, ListLine() << "opened evapdata " << name);
    int y = 0, mo = 0, d = 0;
    float v = 0.0f;
    find_start(m, m.evap_series, {Field(y), Field(mo), Field(d), Field(v)}, y, mo, d, 1, false,
               "start date is after last record in evaportaion file");
    m.evap_series.backspace(1);
    // The first day of the run, on which the other daily series start.
    m.first_day_jd = cal_to_jd(y, mo, d);
    if (m.first_day_jd > cal_to_jd(m.end_year, m.end_month, m.end_day))
        throw InputError(ListReader::location(name, m.evap_series.line_number() + 1, 0) +
                         ": its first record on or after the start date " + start_text(m) + " is of " +
                         date_of(y, mo, d) + ", after the end date " + date_of(m.end_year, m.end_month, m.end_day) +
                         "; it holds no day of the run");
    say(m, ListLine() << " first day for evap file is: " << y << mo << d);
    warn_if_not_start(m, name, y, mo, d);
}

void scrollinput_rain(Model& m) {
    m.rain_file = project_file(m, "rainfall.csv");
    m.rain_series = ListReader::open(m.rain_file);
    m.rain_series.set_records_end_at_line(true);
    // Its first hour read as the header would shift every day by an hour.
    std::vector<Field::Kind> hourly = {Field::Kind::Int, Field::Kind::Int, Field::Kind::Int, Field::Kind::Real};
    hourly.resize(hourly.size() + static_cast<std::size_t>(std::max(m.num_rainfall_ids, 0)), Field::Kind::Real);
    read_series_header(m.rain_series, hourly,
                       "an hourly record (year, month, day, hour and " + std::to_string(m.num_rainfall_ids) +
                           " rain values)",
                       "the series would be read one hour off, each day taking its hours 2 to 24 and the first hour "
                       "of the next day");
    say(m, ListLine() << "opened rainfall data " << m.rain_file);
    // Whole days of 24 hourly records; the date of a day is that of its
    // last record. Without gauges a record holds the date and hour only.
    int y = 0, mo = 0, d = 0, hour = 0;
    float first_gauge = 0.0f;
    const std::vector<Field> fields = m.num_rainfall_ids > 0
                                          ? std::vector<Field>{y, mo, d, hour, first_gauge}
                                          : std::vector<Field>{y, mo, d, hour};
    find_start(m, m.rain_series, fields, y, mo, d, kHoursPerDay, true,
               "start date is after last record in rainfall file");
    m.rain_series.backspace(kHoursPerDay);
    say(m, ListLine() << " first day for rainfall file is: " << y << mo << d);
    check_first_day(m, m.rain_series, m.rain_series.line_number() + 1, y, mo, d, "rain");
    warn_if_not_start(m, m.rain_file, y, mo, d);
}

void scrollinput_solar(Model& m) {
    const std::string name = named_file(m.solar_file);
    say(m, ListLine() << "opening solardata: " << name);
    m.solar_series = ListReader::open(name);
    say(m, ListLine() << "opened solardata " << name);
    scroll_daily_series(m, m.solar_series, name, " first day for solar file is: ", "solar radiation");
}

void scrollinput_temperature(Model& m) {
    const std::string name = named_file(m.temp_file);
    m.temp_series = ListReader::open(name);
    say(m, ListLine() << "opened temperaturedata " << name);
    scroll_daily_series(m, m.temp_series, name, " first day for temperature file is: ", "air temperature");
}

void scrollpntsrcfiles(Model& m) {
    std::string line;
    PointSourceRecord rec;
    // The series on `unit` at its record of the first day: the records
    // before it are passed over, and the first one after it is no record
    // of that day.
    auto position = [&](const std::string& file_name, int unit, PointSourceReader read_record) {
        ListReader& s = m.input_series.at(unit);
        int jd = 0;
        do {
            if (!next_series_line(s, line)) {
                say_empty(m);
                say(m, "end of file reached for file:");
                say_raw(m, "   " + file_name);
                throw InputError(s.name() + ": the point-source series ends before the run's first day " +
                                 date_of_jd(m.first_day_jd) + "; it needs a record for every day of the run");
            }
            read_record(m, s, line, rec);
            jd = cal_to_jd(rec.year, rec.month, rec.day);
        } while (jd < m.first_day_jd);
        check_record_day(s, jd, m.first_day_jd);
        s.backspace(1);
        say(m, ListLine() << "psfile at: " << rec.year << rec.month << rec.day);
    };
    for (int k = 1; k <= m.nreachps; ++k) position(m.reachps(k).file_name, m.reachps(k).unit, read_reach_record);
    for (int k = 1; k <= m.ncellps; ++k) position(m.cellps(k).file_name, m.cellps(k).unit, read_cell_record);
}

}  // namespace tavo

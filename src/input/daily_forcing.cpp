// The day's forcing: the evaporation record (which also gives the date), the
// 24 hourly rainfall records and, in advanced runs, solar radiation and air
// temperature.
//
// The series are read in step, so their dates are checked as they come: a
// missing, repeated or swapped day would otherwise put one day's rain on
// another day's evaporation without a word. Every hourly rainfall record of
// a day carries that day's date, and the solar and temperature records
// follow each other day after day. Each record ends at its line (the
// positioning sets that up), the rain and evaporation values must be depths
// that can fall or evaporate, solar radiation cannot be negative and air
// temperatures must be ones a watershed can have.
//
// The start-up reads every day of the run through these same routines
// before any output is opened (check_series_through_run), so a fault found
// here during the run means that a file changed under it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "input/input.h"

namespace tavo {

namespace {

// Far beyond any rain or evaporation ever measured (about 16 inches of rain
// in an hour, under an inch of evaporation in a day): a larger value is a
// misplaced column or a wrong unit, not weather.
constexpr float kMaxHourlyRain = 100.0f;  // inches in an hour
constexpr float kMaxDailyEvap = 10.0f;    // inches in a day
// Air temperatures beyond any measured over a watershed, degrees Celsius: a
// value outside is a Fahrenheit series or a misplaced column.
constexpr float kMinAirTemperature = -60.0f;
constexpr float kMaxAirTemperature = 60.0f;

// The Julian day of a record's date; a date that names no day ends the run.
int record_jd(const ListReader& r, int y, int mo, int d) {
    check_record_date(r, y, mo, d, "year, month, day in the first three values");
    return cal_to_jd(y, mo, d);
}

// A depth of rain or evaporation that cannot be: negative, or beyond any
// ever measured.
bool impossible_depth(float v, float limit) { return !(v >= 0.0f && v <= limit); }

[[noreturn]] void fail_depth(const ListReader& r, const std::string& what, float v, float limit, const char* unit) {
    r.fail(what + " must lie within 0 to " + shortest(limit) + " " + unit + ", found " + shortest(v));
}

// One record of the daily solar radiation or air temperature series: its
// date must be a calendar date and the day after that of the record read
// before it (`last_jd`, 0 for none), which it becomes.
float daily_value(const Model& m, ListReader& r, int& last_jd, const char* what) {
    int y = 0, mo = 0, d = 0;
    float v = 0.0f;
    const int before = last_jd;
    r.read({Field(y), Field(mo), Field(d), Field(v).named(what)});
    last_jd = record_jd(r, y, mo, d);
    if (before != 0) check_day_after(m, r, last_jd, before + 1);
    return v;
}

// Reads one record of a series; an error in it also names the last date
// read from the series before it (0: none yet), to place a record cut short.
bool read_record(ListReader& r, const std::vector<Field>& fields, int last_jd) {
    try {
        return r.read_or_eof(fields);
    } catch (const InputError& e) {
        if (last_jd == 0) throw;
        throw InputError(std::string(e.what()) + " (the last date read is " + date_of_jd(last_jd) + ")");
    }
}

// The note a date message takes when the record expected lies after the
// end date: the run simulates no such day, but a series that goes on past
// the end date must go on day after day, or a missing or swapped record of
// the end date would pass for the end of the run.
std::string after_end_note(const Model& m, int expected_jd) {
    if (expected_jd <= cal_to_jd(m.end_year, m.end_month, m.end_day)) return {};
    return " (a record after the end date " + date_of(m.end_year, m.end_month, m.end_day) +
           " must still be of the day after the one before: a series may end there, but not skip a day)";
}

// The first record of a daily series after the day `last_jd` it was read
// to, when it has one: its layout as `fields` (whose first three are y, mo,
// d) and a date of the next day.
void check_next_record(const Model& m, ListReader& r, const std::vector<Field>& fields, const int& y, const int& mo,
                       const int& d, int last_jd) {
    if (!read_record(r, fields, last_jd)) return;
    check_day_after(m, r, record_jd(r, y, mo, d), last_jd + 1);
}

}  // namespace

void check_record_day(const ListReader& r, int found_jd, int expected_jd) {
    if (found_jd != expected_jd)
        r.fail("date found " + date_of_jd(found_jd) + ", date expected " + date_of_jd(expected_jd));
}

void check_day_after(const Model& m, const ListReader& r, int found_jd, int expected_jd) {
    if (found_jd != expected_jd)
        r.fail("date found " + date_of_jd(found_jd) + ", date expected " + date_of_jd(expected_jd) +
               after_end_note(m, expected_jd));
}

bool read_day_forcing(Model& m) {
    const ForcingRead read = read_forcing_day(m);
    if (read == ForcingRead::day) return true;
    // A series that ends at a day boundary before the end date ends the run
    // normally: say where.
    if (read != ForcingRead::after_end_date && m.jd != 0 && m.jd < cal_to_jd(m.end_year, m.end_month, m.end_day)) {
        const ListReader& ended = read == ForcingRead::evap_ended ? m.evap_series : m.rain_series;
        say(m, ListLine() << "end of " << ended.name() << " reached: the last day simulated is " << date_of_jd(m.jd));
    }
    return false;
}

ForcingRead read_forcing_day(Model& m) {
    // The record's date is the new day's, which the clock takes once the
    // whole day is read: until then the clock stays on the day before.
    ListReader& ev = m.evap_series;
    int year = 0, month = 0, day = 0;
    if (!read_record(ev, {Field(year), Field(month), Field(day), Field(m.evap).named("evaporation")}, m.jd))
        return ForcingRead::evap_ended;
    // A date that is no day (a year of 20000, say) must not pass for one
    // after the end date and end the run as if it were complete; nor may a
    // missing or swapped record of the end date, so every record is the day
    // after the one before, also the one after the end date.
    const int jd = record_jd(ev, year, month, day);
    if (m.jd != 0) check_day_after(m, ev, jd, m.jd + 1);
    if (checkfinish(year, day, month, m.end_year, m.end_day, m.end_month) == 1) return ForcingRead::after_end_date;
    if (impossible_depth(m.evap, kMaxDailyEvap))
        fail_depth(ev, "value 4 (evaporation)", m.evap, kMaxDailyEvap, "inches a day");

    // The 24 hourly records of the day, each dated that day.
    m.rain_daily.fill(0.0f);
    int y = 0, mo = 0, d = 0;
    float hour = 0.0f;  // not checked
    std::vector<Field> fields;
    fields.reserve(static_cast<std::size_t>(4 + std::max(m.num_rainfall_ids, 0)));
    ListReader& rain = m.rain_series;
    for (int h = 1; h <= kHoursPerDay; ++h) {
        fields.clear();
        fields.insert(fields.end(), {Field(y), Field(mo), Field(d), Field(hour)});
        for (int g = 1; g <= m.num_rainfall_ids; ++g) fields.emplace_back(m.rain_hourly(g, h));
        if (!read_record(rain, fields, h > 1 ? jd : m.jd)) {
            if (h == 1) return ForcingRead::rain_ended;
            throw InputError(rain.name() + ": the file ends inside the day of " + date_of_jd(jd) + " after " +
                             std::to_string(h - 1) + " of its 24 hourly records");
        }
        check_record_day(rain, record_jd(rain, y, mo, d), jd);
        for (int g = 1; g <= m.num_rainfall_ids; ++g) {
            const float v = m.rain_hourly(g, h);
            if (impossible_depth(v, kMaxHourlyRain))
                fail_depth(rain, "value " + std::to_string(4 + g) + " (rain of gauge " + std::to_string(g) + ")", v,
                           kMaxHourlyRain, "inches in an hour");
            m.rain_daily(g) += v;
        }
    }

    if (m.advanced_wq) {
        if (m.daily_solar) {
            m.solar_radiation = daily_value(m, m.solar_series, m.solar_jd, "solar radiation");
            if (!(m.solar_radiation >= 0.0f && std::isfinite(m.solar_radiation)))
                m.solar_series.fail("value 4 (solar radiation) must not be negative, found " +
                                    shortest(m.solar_radiation));
        } else {
            m.solar_radiation = m.solar_monthly(month);
        }
        if (m.daily_temperature) {
            m.air_temperature = daily_value(m, m.temp_series, m.temp_jd, "air temperature");
            if (!(m.air_temperature >= kMinAirTemperature && m.air_temperature <= kMaxAirTemperature))
                m.temp_series.fail("value 4 (air temperature) must lie within " + shortest(kMinAirTemperature) +
                                   " to " + shortest(kMaxAirTemperature) + " degrees Celsius, found " +
                                   shortest(m.air_temperature));
        } else {
            m.air_temperature = m.temp_monthly(month);
        }
    }

    set_day_date(m, jd);
    return ForcingRead::day;
}

void check_forcing_after_run(Model& m, ForcingRead how_the_run_ends) {
    if (m.jd == 0) return;  // no day read
    int y = 0, mo = 0, d = 0;
    float value = 0.0f;
    const std::vector<Field> daily = {Field(y), Field(mo), Field(d), Field(value)};
    // The evaporation record after the last day was read already, unless
    // the run ends at its greatest number of days.
    if (how_the_run_ends == ForcingRead::day) check_next_record(m, m.evap_series, daily, y, mo, d, m.jd);
    // The rainfall's next day (its first hourly record).
    std::vector<float> gauges(static_cast<std::size_t>(std::max(m.num_rainfall_ids, 0)));
    std::vector<Field> hourly = {Field(y), Field(mo), Field(d), Field(value)};
    for (float& g : gauges) hourly.emplace_back(g);
    check_next_record(m, m.rain_series, hourly, y, mo, d, m.jd);
    if (m.advanced_wq && m.daily_solar) check_next_record(m, m.solar_series, daily, y, mo, d, m.solar_jd);
    if (m.advanced_wq && m.daily_temperature) check_next_record(m, m.temp_series, daily, y, mo, d, m.temp_jd);
}

}  // namespace tavo

#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "core/utilitiyroutines.h"
#include "input/input.h"

namespace tavo {

namespace {

// A series is positioned at its first record on or after the start date,
// comparing whole calendar dates.
bool reaches_start(const Model& m, int y, int mo, int d) {
    if (y != m.start_year) return y > m.start_year;
    if (mo != m.start_month) return mo > m.start_month;
    return d >= m.start_day;
}

// A series without a record of the start date starts the run later than
// the modeller asked: say so.
void warn_if_not_start(Model& m, const std::string& name, int y, int mo, int d) {
    if (y == m.start_year && mo == m.start_month && d == m.start_day) return;
    say(m, ListLine() << "warning: " << name << " has no record for the start date "
                      << rtrim(date_text_of(m.start_year, m.start_month, m.start_day))
                      << "; its first record used is of " << rtrim(date_text_of(y, mo, d)));
}

// Solar radiation and air temperature series: header, then one record a
// day. Returns without positioning when the file ends first; the first
// daily read then reports the end of the file.
void scroll_daily_series(Model& m, ListReader& series, const std::string& name, const char* first_day_text) {
    series.skip();
    int y = 0, mo = 0, d = 0;
    float v = 0.0f;
    do {
        if (!series.read_or_eof({y, mo, d, v})) return;
    } while (!reaches_start(m, y, mo, d));
    if (m.behaviours.solar_temp_step_back_evaporation)
        m.evap_series.backspace(1);
    else
        series.backspace(1);
    say(m, ListLine() << first_day_text << y << mo << d);
    warn_if_not_start(m, name, y, mo, d);
}

}  // namespace

void scrollinput_evap(Model& m) {
    const std::string name = named_file(m.evap_file);
    m.evap_series = ListReader::open(name);
    say(m, ListLine() << "opened evapdata " << name);
    int y = 0, mo = 0, d = 0;
    float v = 0.0f;
    do {
        if (!m.evap_series.read_or_eof({y, mo, d, v})) {
            say(m, "start date is after last record in evaportaion file");
            m.series_ended_before_start = true;
            return;
        }
    } while (!reaches_start(m, y, mo, d));
    m.evap_series.backspace(1);
    say(m, ListLine() << " first day for evap file is: " << y << mo << d);
    warn_if_not_start(m, name, y, mo, d);
}

void scrollinput_rain(Model& m) {
    m.rain_file = project_file(m, "rainfall.csv");
    m.rain_series = ListReader::open(m.rain_file);
    m.rain_series.skip();
    say(m, ListLine() << "opened rainfall data " << m.rain_file);
    // Whole days of 24 hourly records; the date of a day is that of its
    // last record.
    int y = 0, mo = 0, d = 0, hour = 0;
    float first_gauge = 0.0f;
    do {
        for (int h = 1; h <= 24; ++h) {
            if (!m.rain_series.read_or_eof({y, mo, d, hour, first_gauge})) {
                say(m, "start date is after last record in rainfall file");
                m.series_ended_before_start = true;
                return;
            }
        }
    } while (!reaches_start(m, y, mo, d));
    m.rain_series.backspace(24);
    say(m, ListLine() << " first day for rainfall file is: " << y << mo << d);
    warn_if_not_start(m, m.rain_file, y, mo, d);
}

void scrollinput_solar(Model& m) {
    const std::string name = named_file(m.solar_file);
    say(m, ListLine() << "opening solardata: " << name);
    m.solar_series = ListReader::open(name);
    say(m, ListLine() << "opened solardata " << name);
    scroll_daily_series(m, m.solar_series, name, " first day for solar file is: ");
}

void scrollinput_temperature(Model& m) {
    const std::string name = named_file(m.temp_file);
    m.temp_series = ListReader::open(name);
    say(m, ListLine() << "opened temperaturedata " << name);
    scroll_daily_series(m, m.temp_series, name, " first day for temperature file is: ");
}

void scrollpntsrcfiles(Model&) {}
void init_waterelevations(Model&) {}
void init_cellset2(Model&) {}

}  // namespace tavo

// The run driver: positioning of the forcing series, the day loop and its
// end conditions, the sub-step blending, the progress line.
#include "run/tavo_main.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>

#include "core/errors.h"
#include "core/init_numerics.h"
#include "core/model.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using test::evap_days;
using test::rain_days;

// A model with one rain gauge and no cells, reading its series from the
// folder `dir`.
void series_model(Model& m, const std::string& dir) {
    m.project_dir = dir;
    m.evap_file = dir + "evap.csv";
    m.num_rainfall_ids = 1;
    m.rain_hourly.allocate(1, 24);
    m.rain_daily.allocate(1);
    init_timesteps(m);
    m.dt_sub_last = 40.0f;
}

void set_period(Model& m, int sy, int smo, int sd, int ey, int emo, int ed) {
    m.start_year = sy;
    m.start_month = smo;
    m.start_day = sd;
    m.end_year = ey;
    m.end_month = emo;
    m.end_day = ed;
}

// A series model reading from `dir`, its evaporation and rainfall series
// positioned for the period.
void positioned(Model& m, const std::string& dir, int sy, int smo, int sd, int ey, int emo, int ed) {
    series_model(m, dir);
    set_period(m, sy, smo, sd, ey, emo, ed);
    scrollinput_evap(m);
    scrollinput_rain(m);
}

struct DriverFixture : test::ProjectTest {
    void SetUp() override { series_model(m, dir.dir()); }
    void period(int sy, int smo, int sd, int ey, int emo, int ed) { set_period(m, sy, smo, sd, ey, emo, ed); }
    void run_days() {
        scrollinput_evap(m);
        scrollinput_rain(m);
        m.ndays_real = 1.0f;
        day_loop(m);
    }
    int progress_lines() const {
        const std::string s = out.str();
        int n = 0;
        for (std::size_t p = s.find(" finished :"); p != std::string::npos; p = s.find(" finished :", p + 1)) ++n;
        return n;
    }
};

TEST_F(DriverFixture, RunsFromStartToEndDateAcrossYearEndAndLeapDay) {
    period(1999, 12, 30, 2000, 3, 1);
    dir.write("evap.csv", evap_days(1995, 1, 1, 365 * 6));  // begins years earlier
    dir.write("rainfall.csv", rain_days(1999, 12, 1, 120));
    run_days();
    EXPECT_EQ(progress_lines(), 63);  // 2 + 31 + 29 + 1 days
    EXPECT_EQ(m.ndays_real, 63.0f);
    // The evaporation record of 2 March, after the end date, was read: the
    // clock stays on the end date.
    EXPECT_EQ(m.jd, cal_to_jd(2000, 3, 1));
    EXPECT_EQ(m.year * 10000 + m.month * 100 + m.day, 20000301);
    EXPECT_EQ(m.date_text, "03/01/2000 ");
    EXPECT_THAT(out.str(), HasSubstr(" finished : 2/29/2000        40.0  1\n finished : 3/ 1/2000        40.0  1\n"));
    EXPECT_THAT(out.str(), HasSubstr(" finished :12/31/1999        40.0  1\n finished : 1/ 1/2000"));
    EXPECT_THAT(out.str(), HasSubstr("  first day for evap file is:         1999          12          30\n"));
    EXPECT_THAT(out.str(), HasSubstr("  first day for rainfall file is:         1999          12          30\n"));
    EXPECT_THAT(out.str(), Not(HasSubstr("warning")));
    // The last day read was the last simulated day, 1 March: day 91 of the
    // rainfall series, whose hour 24 held 91.24.
    EXPECT_FLOAT_EQ(m.rain_hourly(1, 24), 91.24f);
}

TEST_F(DriverFixture, ProgressLineLayout) {
    period(2000, 1, 5, 2000, 1, 5);
    dir.write("evap.csv", evap_days(2000, 1, 1, 10));
    dir.write("rainfall.csv", rain_days(2000, 1, 1, 10));
    run_days();
    EXPECT_THAT(out.str(), HasSubstr("\n finished : 1/ 5/2000        40.0  1\n"));
    EXPECT_EQ(progress_lines(), 1);  // start = end: one day
    EXPECT_EQ(m.step_of_day, 48);
    EXPECT_EQ(m.hour_of_day, 23.5f);
    EXPECT_NEAR(m.rain_daily(1), 4.0f * 24.0f + 3.0f, 1e-4f);  // day 4 of the series: 24 x 4 + (1 + ... + 24) / 100
}

TEST_F(DriverFixture, EvaporationSeriesEndsTheRun) {
    period(2000, 1, 1, 2000, 12, 31);
    dir.write("evap.csv", evap_days(2000, 1, 1, 7));
    dir.write("rainfall.csv", rain_days(2000, 1, 1, 30));
    run_days();
    EXPECT_EQ(progress_lines(), 7);
    EXPECT_EQ(m.ndays_real, 7.0f);
    EXPECT_THAT(out.str(),
                HasSubstr("\n end of " + dir.dir() + "evap.csv reached: the last day simulated is 01/07/2000\n"));

    // A series whose last day is the end date has nothing to report.
    std::ostringstream o;
    Model to_end(tavo_behaviours(), o);
    positioned(to_end, dir.dir(), 2000, 1, 1, 2000, 1, 7);
    day_loop(to_end);
    EXPECT_EQ(to_end.jd, cal_to_jd(2000, 1, 7));
    EXPECT_THAT(o.str(), Not(HasSubstr(" end of ")));
}

// Rainfall that ends at a day boundary ends the run normally; rainfall that
// ends inside a day's 24 records is cut short, which is an input error.
TEST_F(DriverFixture, RainfallEndingAtADayBoundaryOrInsideADay) {
    period(2000, 1, 1, 2000, 12, 31);
    dir.write("evap.csv", evap_days(2000, 1, 1, 30));
    dir.write("rainfall.csv", rain_days(2000, 1, 1, 5));
    run_days();
    EXPECT_EQ(progress_lines(), 5);
    EXPECT_EQ(m.ndays_real, 5.0f);
    EXPECT_THAT(out.str(),
                HasSubstr(" end of " + dir.dir() + "rainfall.csv reached: the last day simulated is 01/05/2000\n"));
    // The evaporation record of 6 January was read, but the clock stays on
    // the last day simulated.
    EXPECT_EQ(m.jd, cal_to_jd(2000, 1, 5));
    EXPECT_EQ(m.julian_day, static_cast<float>(cal_to_jd(2000, 1, 5)));
    EXPECT_EQ(m.year * 10000 + m.month * 100 + m.day, 20000105);
    EXPECT_EQ(m.date_text, "01/05/2000 ");

    std::ostringstream o;
    Model cut(tavo_behaviours(), o);
    dir.write("rainfall.csv", rain_days(2000, 1, 1, 5, 10));  // 5 whole days, then 10 hours
    positioned(cut, dir.dir(), 2000, 1, 1, 2000, 12, 31);
    EXPECT_EQ(test::error_of<InputError>([&] { day_loop(cut); }),
              dir.dir() + "rainfall.csv: the file ends inside the day of 01/06/2000 after 10 of its 24 hourly records");
    EXPECT_THAT(o.str(), HasSubstr(" finished : 1/ 5/2000"));
    EXPECT_THAT(o.str(), Not(HasSubstr(" finished : 1/ 6/2000")));
}

// Each faulty forcing record, however late in the run, ends it at start-up,
// before any day is simulated, with a message naming the file, the line and
// what was wrong. The start-up reads the series through the day loop's own
// routines and leaves them where the positioning did, so a run without a
// fault then simulates every day from the first.
TEST(ForcingFaults, EndTheRunAtStartUpNamingFileLineAndFault) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        void (*edit)(Lines& evap, Lines& rain);  // evap[k] is line k + 1; rain[0] is the header
        const char* message;                      // nullptr: no fault
    };
    // Rain line of hour h of day k (1-based).
    static auto rain_at = [](Lines& rain, int k, int h) -> std::string& {
        return rain[static_cast<std::size_t>((k - 1) * 24 + h)];
    };
    const Case cases[] = {
        {"rain line short by one value", [](Lines&, Lines& r) { rain_at(r, 3, 5) = "2000,1,3,5"; },
         "rainfall.csv line 54: a record of 5 values was expected, 4 found on the line (the last date read is "
         "01/03/2000)"},
        {"a record cut in its line at the end", [](Lines&, Lines& r) { r.resize(99); r.back() = "2000,1"; },
         "rainfall.csv line 99: a record of 5 values was expected, 2 found on the line (the last date read is "
         "01/05/2000)"},
        {"evaporation day deleted", [](Lines& e, Lines&) { e.erase(e.begin() + 2); },
         "evap.csv line 3: date found 01/04/2000, date expected 01/03/2000"},
        {"evaporation days swapped", [](Lines& e, Lines&) { std::swap(e[3], e[4]); },
         "evap.csv line 4: date found 01/05/2000, date expected 01/04/2000"},
        {"rainfall day deleted", [](Lines&, Lines& r) { r.erase(r.begin() + 73, r.begin() + 97); },
         "rainfall.csv line 74: date found 01/05/2000, date expected 01/04/2000"},
        {"an hour dated the next day", [](Lines&, Lines& r) { rain_at(r, 2, 7) = "2000,1,3,7,0.1"; },
         "rainfall.csv line 32: date found 01/03/2000, date expected 01/02/2000"},
        {"rain of -5", [](Lines&, Lines& r) { rain_at(r, 2, 1) = "2000,1,2,1,-5"; },
         "rainfall.csv line 26: value 5 (rain of gauge 1) must lie within 0 to 100.0 inches in an hour, found -5.0"},
        {"rain of 1e30", [](Lines&, Lines& r) { rain_at(r, 1, 24) = "2000,1,1,24,1e30"; },
         "rainfall.csv line 25: value 5 (rain of gauge 1) must lie within 0 to 100.0 inches in an hour, found "
         "1e+30"},
        {"negative evaporation", [](Lines& e, Lines&) { e[5] = "2000,1,6,-0.1"; },
         "evap.csv line 6: value 4 (evaporation) must lie within 0 to 10.0 inches a day, found -0.1"},
        {"evaporation line short by one value", [](Lines& e, Lines&) { e[2] = "2000,1,3"; },
         "evap.csv line 3: a record of 4 values was expected, 3 found on the line (the last date read is "
         "01/02/2000)"},
        {"no calendar date", [](Lines& e, Lines&) { e[4] = "2000,1,0,0.1"; },
         "evap.csv line 5: the date 1/0/2000 (year, month, day in the first three values) is not a calendar date"},
        // At the end date (1/10/2000) as anywhere else: its record missing
        // or swapped with the next day's, or the next day's missing, would
        // otherwise end the run a day early or pass unseen. A series may
        // end with the end date.
        {"evaporation record of the end date missing", [](Lines& e, Lines&) { e.erase(e.begin() + 9); },
         "evap.csv line 10: date found 01/11/2000, date expected 01/10/2000"},
        {"evaporation record of the end date swapped with the next", [](Lines& e, Lines&) { std::swap(e[9], e[10]); },
         "evap.csv line 10: date found 01/11/2000, date expected 01/10/2000"},
        {"evaporation record after the end date missing", [](Lines& e, Lines&) { e.erase(e.begin() + 10); },
         "evap.csv line 11: date found 01/12/2000, date expected 01/11/2000 (a record after the end date 01/10/2000 "
         "must still be of the day after the one before: a series may end there, but not skip a day)"},
        {"rainfall of the end date swapped with the next day's", [](Lines&, Lines& r) {
             std::rotate(r.begin() + 217, r.begin() + 241, r.begin() + 265);
         },
         "rainfall.csv line 218: date found 01/11/2000, date expected 01/10/2000"},
        {"both series ending with the end date", [](Lines& e, Lines& r) {
             e.resize(10);
             r.resize(241);
         }, nullptr},
        // The hour is not checked, and blank lines may end a series.
        {"hour field and blank lines at the end", [](Lines& e, Lines& r) {
             rain_at(r, 2, 3) = "2000,1,2,99,0.1";
             e.insert(e.end(), {"  ", ",,,"});
             r.insert(r.end(), {"", " , "});
         }, nullptr},
        {"a blank line between two records", [](Lines&, Lines& r) { r.insert(r.begin() + 30, ""); },
         "rainfall.csv line 31: the line is blank, and a record follows on line 32 (blank lines may only end the "
         "file) (the last date read is 01/02/2000)"},
    };
    for (const Case& c : cases) {
        test::TempDir d;
        Lines evap = test::lines_of(evap_days(2000, 1, 1, 12));
        Lines rain = test::lines_of(rain_days(2000, 1, 1, 12));
        c.edit(evap, rain);
        std::string e, r;
        for (const std::string& l : evap) e += l + "\n";
        for (const std::string& l : rain) r += l + "\n";
        d.write("evap.csv", e);
        d.write("rainfall.csv", r);
        std::ostringstream o;
        Model m(tavo_behaviours(), o);
        positioned(m, d.dir(), 2000, 1, 1, 2000, 1, 10);
        const std::string error = test::error_of<InputError>([&] { check_series_through_run(m); });
        if (!c.message) {
            EXPECT_EQ(error, "no error") << c.what;
            EXPECT_EQ(m.last_day_jd, cal_to_jd(2000, 1, 10)) << c.what;
            day_loop(m);
            EXPECT_THAT(o.str(), HasSubstr(" finished : 1/ 1/2000")) << c.what;
            EXPECT_EQ(m.jd, cal_to_jd(2000, 1, 10)) << c.what;
            continue;
        }
        EXPECT_EQ(error, d.dir() + c.message) << c.what;
    }
}

TEST_F(DriverFixture, SeriesBeginningAfterTheStartIsPositionedAtItsFirstRecord) {
    // Start on 15 March; the series begin on 1 April of the same year. Whole
    // dates are compared, so the first record is used (not 15 April), with a
    // warning.
    period(2000, 3, 15, 2000, 4, 3);
    dir.write("evap.csv", evap_days(2000, 4, 1, 30));
    dir.write("rainfall.csv", rain_days(2000, 4, 1, 30));
    run_days();
    EXPECT_THAT(out.str(), HasSubstr("  first day for evap file is:         2000           4           1\n"));
    EXPECT_THAT(out.str(), HasSubstr(" warning: " + dir.dir() + "evap.csv has no record for the start date 03/15/2000; "
                                     "its first record used is of 04/01/2000\n"));
    EXPECT_THAT(out.str(), HasSubstr("rainfall.csv has no record for the start date"));
    EXPECT_EQ(progress_lines(), 3);
}

// An advanced run from 1/10/2000 to 1/`end_day`/2000 with daily solar and
// temperature series, from `d`: evaporation and rain of 30 days from
// 1/1/2000 and the given solar and temperature files, all four positioned.
void positioned_with_climate(Model& b, const test::TempDir& d, int end_day, const std::string& solar,
                             const std::string& temp) {
    series_model(b, d.dir());
    set_period(b, 2000, 1, 10, 2000, 1, end_day);
    b.solar_file = d.dir() + "solar.csv";
    b.temp_file = d.dir() + "temp.csv";
    b.advanced_wq = b.daily_solar = b.daily_temperature = true;
    d.write("evap.csv", evap_days(2000, 1, 1, 30));
    d.write("rainfall.csv", rain_days(2000, 1, 1, 30));
    d.write("solar.csv", solar);
    d.write("temp.csv", temp);
    scrollinput_evap(b);
    scrollinput_rain(b);
    scrollinput_solar(b);
    scrollinput_temperature(b);
}

// Advanced runs with daily solar and temperature files: the earlier build
// leaves the solar and temperature series after their start record, so its
// first day reads their record of the day after; in both builds the day,
// its evaporation and its rain are those of the start date.
TEST_F(DriverFixture, DailySolarAndTemperaturePositioningInBothBuilds) {
    for (bool beta : {false, true}) {
        std::ostringstream o;
        Model b(beta ? beta_behaviours() : tavo_behaviours(), o);
        std::string solar = "y,m,d,v\n", temp = "y,m,d,v\n";
        for (int d = 1; d <= 30; ++d) {
            solar += "2000,1," + std::to_string(d) + "," + std::to_string(100 + d) + "\n";
            temp += "2000,1," + std::to_string(d) + "," + std::to_string(d) + ".5\n";
        }
        positioned_with_climate(b, dir, 20, solar, temp);
        ASSERT_TRUE(read_day_forcing(b));
        EXPECT_EQ(b.day, 10);
        EXPECT_EQ(b.date_text, "01/10/2000 ");
        EXPECT_EQ(b.solar_radiation, beta ? 111.0f : 110.0f);
        EXPECT_EQ(b.air_temperature, beta ? 11.5f : 10.5f);
        EXPECT_FLOAT_EQ(b.rain_hourly(1, 1), 9.01f);
        ASSERT_TRUE(read_day_forcing(b));
        EXPECT_EQ(b.day, 11);
        EXPECT_EQ(b.solar_radiation, beta ? 112.0f : 111.0f);
        EXPECT_FLOAT_EQ(b.rain_hourly(1, 1), 10.01f);
        EXPECT_THAT(o.str(), HasSubstr(" opening solardata: " + dir.dir() + "solar.csv\n opened solardata "));
        EXPECT_THAT(o.str(), HasSubstr("  first day for solar file is:         2000           1          10\n"));
        EXPECT_THAT(o.str(), HasSubstr(" opened temperaturedata "));
        EXPECT_THAT(o.str(), HasSubstr("  first day for temperature file is:         2000           1          10\n"));
    }
}

// Each day's solar radiation and air temperature are of that day: in the
// current build a series whose first record on or after the start date is
// of a later day than the run's first is refused, as rainfall is; the
// earlier build, which reads these series a record late, warns and goes
// on. In both, each record read must be the day after the one before.
TEST(ForcingFaults, SolarAndTemperatureOfOtherDays) {
    auto days = [](int from, int to, int skip) {
        std::string s = "y,m,d,v\n";
        for (int d = from; d <= to; ++d)
            if (d != skip) s += "2000,1," + std::to_string(d) + ",20\n";
        return s;
    };
    for (bool beta : {false, true}) {
        test::TempDir d;
        std::ostringstream o;
        Model m(beta ? beta_behaviours() : tavo_behaviours(), o);
        const std::string late =
            test::error_of<InputError>([&] { positioned_with_climate(m, d, 20, days(12, 30, 0), days(1, 30, 0)); });
        if (beta) {
            EXPECT_EQ(late, "no error");
            EXPECT_THAT(o.str(), HasSubstr("solar.csv has no record for the start date 01/10/2000; its first record "
                                           "used is of 01/12/2000"));
        } else {
            EXPECT_EQ(late, d.dir() + "solar.csv line 2: its first day on or after the start date 01/10/2000 is "
                                      "01/12/2000, but the run's first day, the first record of " +
                                d.dir() + "evap.csv on or after it, is 01/10/2000; each day's solar radiation must "
                                          "be of that day");
        }
        // 1/15 missing from the temperatures.
        Model g(beta ? beta_behaviours() : tavo_behaviours(), o);
        positioned_with_climate(g, d, 20, days(1, 30, 0), days(1, 30, 15));
        EXPECT_EQ(test::error_of<InputError>([&] { check_series_through_run(g); }),
                  d.dir() + "temp.csv line 16: date found 01/16/2000, date expected 01/15/2000")
            << beta;
    }
}

// Daily solar radiation and air temperature values that cannot be (negative
// radiation, temperatures in Fahrenheit or far beyond any measured) and
// dates that are no day end the run naming the file and line, in both
// builds; the limits themselves are accepted.
TEST(ForcingFaults, SolarAndTemperatureValuesAreRangeChecked) {
    const struct {
        const char* what;
        const char* solar;  // the record of 1/12/2000
        const char* temp;
        const char* message;  // nullptr: no fault
    } cases[] = {
        {"radiation of -5", "2000,1,12,-5", "2000,1,12,20",
         "solar.csv line 13: value 4 (solar radiation) must not be negative, found -5.0"},
        {"a temperature in Fahrenheit", "2000,1,12,300", "2000,1,12,75",
         "temp.csv line 13: value 4 (air temperature) must lie within -60.0 to 60.0 degrees Celsius, found 75.0"},
        {"a temperature of -61", "2000,1,12,300", "2000,1,12,-61",
         "temp.csv line 13: value 4 (air temperature) must lie within -60.0 to 60.0 degrees Celsius, found -61.0"},
        {"a temperature beyond any float", "2000,1,12,300", "2000,1,12,1e39",
         "temp.csv line 13: value 4 (air temperature) is out of range: it must be within -3.4e+38 to 3.4e+38, the "
         "numbers the column holds, found 1e39"},
        {"a radiation of nan", "2000,1,12,nan", "2000,1,12,20", "solar.csv line 13: value 4 (solar radiation) must be a number"},
        {"a year of 2,000,000,000", "2000000000,1,12,300", "2000,1,12,20",
         "solar.csv line 13: the date 1/12/2000000000 (year, month, day in the first three values) has a year outside "
         "1 to 9999"},
        {"31 February", "2000,1,12,300", "2000,2,31,20",
         "temp.csv line 13: the date 2/31/2000 (year, month, day in the first three values) is not a calendar date"},
        {"the limits", "2000,1,12,0", "2000,1,12,-60", nullptr},
        {"the upper limit", "2000,1,12,1000", "2000,1,12,60", nullptr},
    };
    for (bool beta : {false, true})
        for (const auto& c : cases) {
            std::string solar = "y,m,d,v\n", temp = "y,m,d,v\n";
            for (int day = 1; day <= 30; ++day) {
                const std::string date = "2000,1," + std::to_string(day) + ",";
                solar += day == 12 ? std::string(c.solar) : date + "300";
                temp += day == 12 ? std::string(c.temp) : date + "20";
                solar += "\n";
                temp += "\n";
            }
            test::TempDir d;
            std::ostringstream o;
            Model m(beta ? beta_behaviours() : tavo_behaviours(), o);
            positioned_with_climate(m, d, 14, solar, temp);
            m.ndays_real = 1.0f;
            const std::string error = test::error_of<InputError>([&] { day_loop(m); });
            if (c.message)
                EXPECT_THAT(error, HasSubstr(d.dir() + c.message)) << c.what << " " << beta;
            else
                EXPECT_EQ(error, "no error") << c.what << " " << beta;
        }
}

TEST_F(DriverFixture, MissingSeriesFilesAreNamed) {
    period(2000, 1, 1, 2000, 1, 2);
    try {
        scrollinput_evap(m);
        FAIL();
    } catch (const InputError& e) {
        EXPECT_THAT(e.what(), HasSubstr("evap.csv: file not found"));
    }
    dir.write("evap.csv", evap_days(2000, 1, 1, 3));
    scrollinput_evap(m);
    EXPECT_THROW(scrollinput_rain(m), InputError);
}

// A day of sub-steps: rain by gauge, irrigation in the first irr_nsteps
// sub-steps, nothing for inactive cells.
TEST(SubStep, RainIrrigationAndInactiveCellsOverADay) {
    Model m;
    init_timesteps(m);
    m.num_i = 2;
    m.num_j = 2;
    allocate_grid(m, 2, 2);
    m.num_rainfall_ids = 2;
    m.rain_hourly.allocate(2, 24);
    for (int h = 1; h <= 24; ++h) {
        m.rain_hourly(1, h) = 0.1f;
        m.rain_hourly(2, h) = 0.2f;
    }
    m.month = 6;
    m.evap = 0.48f;
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) {
            test::CellRef c = test::cell_at(m, i, j);
            c.cp.active = !(i == 2 && j == 2);
            c.cp.icolrf = j;
            c.cl.pet_coef(6) = 1.0f;
            c.cst.runoff_conc(3) = 9.0f;
        }
    m.cell_irr(1, 1).irr_nsteps = 3;
    m.cell_irr(1, 1).app_step_spr = 0.01f;
    m.cell_irr(1, 1).app_step_surf = 0.02f;
    m.cell_irr(1, 1).app_step_uz = 0.03f;
    m.cell_irr(1, 1).app_step_lz = 0.04f;
    m.cell_irr(2, 2).irr_nsteps = 48;
    m.cell_irr(2, 2).app_step_spr = 1.0f;
    m.step_of_day = 0;
    for (int h = 1; h <= 24; ++h)
        for (int s = 1; s <= 2; ++s) substep(m, h, s);
    EXPECT_EQ(m.step_of_day, 48);
    EXPECT_EQ(m.hour_of_day, 23.5f);
    EXPECT_NEAR(m.cell_day(1, 1).rain, 2.4, 1e-5);
    EXPECT_NEAR(m.cell_day(1, 2).rain, 4.8, 1e-5);
    EXPECT_NEAR(m.cell_day(1, 1).irrigation, 3.0 * (0.01f + 0.02f + 0.03f + 0.04f), 1e-6);
    EXPECT_EQ(m.cell_day(1, 2).irrigation, 0.0);
    EXPECT_NEAR(m.cell_day(1, 1).PET, 0.48, 1e-5);
    const test::CellRef off = test::cell_at(m, 2, 2);
    EXPECT_EQ(off.cd.rain, 0.0);
    EXPECT_EQ(off.cd.irrigation, 0.0);
    EXPECT_EQ(off.cd.PET, 0.0);
    EXPECT_EQ(off.cst.runoff_conc(3), 0.0f);  // cleared in every cell
}

// A reach concentration that grows without bound (a decay factor of 1e10
// a step) leaves single precision in the fourth step of the first day: the
// run stops there as a model stop, naming the reach, the quantity, the date
// and the step, and writes no progress line.
TEST(SubStep, AStateThatIsNoLongerFiniteStopsTheRunAtTheEndOfItsStep) {
    for (bool beta : {false, true}) {
        test::TempDir dir;
        std::ostringstream out;
        Model m{beta ? beta_behaviours() : tavo_behaviours(), out};
        series_model(m, dir.dir());
        set_period(m, 2000, 1, 5, 2000, 1, 6);
        dir.write("evap.csv", evap_days(2000, 1, 1, 10));
        dir.write("rainfall.csv", rain_days(2000, 1, 1, 10));
        scrollinput_evap(m);
        scrollinput_rain(m);
        m.basic_wq = m.transport_simulated = true;
        m.nwq = 5;
        m.grav = 32.2f;
        m.reach_min_depth = 4.0f;
        m.nreach = 1;
        allocate_reaches(m, 1);
        m.reach_par(1).length = 1000.0f;
        m.reach_par(1).width = 10.0f;
        m.reach_par(1).area = 10000.0f;
        m.reach_state(1).depth = 6.0;
        m.reach_state(1).conc(2) = 1.0f;
        m.reach_wq(1).decay_factor(2) = 1.0e10f;
        const int status = run_guarded(m, [&] {
            day_loop(m);
            return 0;
        });
        const std::string expected =
            " reach 1: the concentration of constituent 2 (PP) is Infinity at the end of step 4 of 48 (01:30 to 02:00) of "
            "01/05/2000, not a finite number\n";
        EXPECT_EQ(status, kExitModelStop);
        EXPECT_THAT(out.str(), HasSubstr(expected));
        EXPECT_THAT(out.str(), Not(HasSubstr("finished")));
    }
}

TEST(RandomDraws, ThreeDrawsEveryDayInEveryMode) {
    Model m;
    once_a_day(m);
    UniformRandom r;
    const float u1 = r.next(), u2 = r.next(), u3 = r.next();
    EXPECT_EQ(m.mult_n, (u1 - 0.5f) * 0.6f + 1.0f);
    EXPECT_EQ(m.mult_p, (u2 - 0.5f) * 0.6f + 1.0f);
    EXPECT_EQ(m.mult_c, (u3 - 0.5f) * 0.6f + 1.0f);
    once_a_day(m);
    EXPECT_EQ(m.mult_n, (r.next() - 0.5f) * 0.6f + 1.0f);
    // The morning's reset starts the basin's day totals from 0 and the
    // day's most transport sub-steps from 1.
    m.basin_flux(3) = 2.0f;
    m.max_wq_substeps = 4;
    reset_day_totals(m);
    EXPECT_EQ(m.basin_flux(3), 0.0f);
    EXPECT_EQ(m.max_wq_substeps, 1);
}

// Each way a run ends has an exit status of its own.
TEST(ExitStatus, OneMeaningPerStatus) {
    struct Case {
        const char* what;
        std::function<int()> body;
        int status;
    } cases[] = {
        {"normal end", [] { return 0; }, 0},
        {"input error", []() -> int { throw InputError("x.csv line 2: bad"); }, 2},
        {"model stop", []() -> int { throw StopRun("closed flow path"); }, 3},
        {"internal error", []() -> int { throw std::logic_error("bug"); }, 4},
        {"out of memory", []() -> int { throw std::bad_alloc(); }, 4},
        {"output file", []() -> int { throw OutputError("output/x.csv: cannot create the file"); }, 5},
    };
    for (const Case& c : cases) {
        Model m;
        EXPECT_EQ(run_guarded(m, c.body), c.status) << c.what;
    }
}

}  // namespace
}  // namespace tavo

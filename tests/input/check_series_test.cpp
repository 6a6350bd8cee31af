// The start-up's read through every series of the run: it finds the run's
// last day, reads every day of the forcing, point-source and level series,
// and leaves each series, the clock and the boundaries as the positioning
// left them, so that the day loop reads the same records from the first
// day on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/init_numerics.h"
#include "input/boundary_table.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using test::day_of_2000;

// A run from 1/1/2000 to 1/10/2000 with one rain gauge, a boundary on a
// daily level series, a reach and a cell point source (daily flows 0, 1,
// 2, ... from 12/30/1999), all positioned and their step constants set.
struct SeriesThroughRun : test::BoundaryTable {
    void SetUp() override {
        m.end_year = 2000;
        m.end_month = 1;
        m.end_day = 10;
        m.evap_file = dir.dir() + "evap.csv";
        m.num_rainfall_ids = 1;
        m.rain_hourly.allocate(1, 24);
        m.rain_daily.allocate(1);
        std::vector<std::string> levels;
        for (int d = 31; d <= 31 + 15; ++d) {
            int y = 0, mo = 0, day = 0;
            jd_to_cal(cal_to_jd(1999, 12, d), y, mo, day);
            levels.push_back(std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(day) + ",0," +
                             std::to_string(d));
        }
        series("level.csv", levels);
        table(record(1, "F", "0", "level.csv"));
    }
    // Writes the series of n days, evaporation and rain of e days, and
    // positions them all.
    void start(int e, int n) {
        dir.write("evap.csv", test::evap_days(1999, 12, 25, e));
        dir.write("rainfall.csv", test::rain_days(1999, 12, 25, e));
        std::string reach = "Date,Flow\n", cell = "Y,M,D,Flow\n";
        for (int k = 0; k < n; ++k) {
            int y = 0, mo = 0, d = 0;
            jd_to_cal(cal_to_jd(1999, 12, 30) + k, y, mo, d);
            reach += date_of(y, mo, d) + "," + std::to_string(k) + "\n";
            cell += std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(d) + "," + std::to_string(k) +
                    "\n";
        }
        dir.write("reach.csv", reach);
        dir.write("cell.csv", cell);
        read_transport_file(m);
        m.nreachps = m.ncellps = 1;
        m.reachps.allocate(1);
        m.cellps.allocate(1);
        m.reachps(1).unit = 31;
        m.reachps(1).file_name = "reach.csv";
        m.cellps(1).unit = 32;
        m.cellps(1).file_name = "cell.csv";
        for (auto [unit, name] : {std::pair{31, "reach.csv"}, std::pair{32, "cell.csv"}}) {
            ListReader s = ListReader::open(dir.dir() + name);
            s.skip();
            m.input_series.insert_or_assign(unit, std::move(s));
        }
        scrollinput_evap(m);
        scrollinput_rain(m);
        scrollpntsrcfiles(m);
        init_timesteps(m);
    }
    std::string next_line(int unit) {
        std::string line;
        return next_series_line(m.input_series.at(unit), line) ? line : "(end)";
    }
    std::string error() { return test::error_of<InputError>([&] { check_series_through_run(m); }); }
};

TEST_F(SeriesThroughRun, ReadsEveryDayThenPutsEverySeriesBack) {
    start(30, 20);
    const trans_type window = m.trans(1);
    const std::string console = out.str();
    EXPECT_EQ(error(), "no error");
    EXPECT_EQ(m.last_day_jd, day_of_2000(1, 10));
    // Nothing on the console, the clock before the first day, the window of
    // the boundary where it was.
    EXPECT_EQ(out.str(), console);
    EXPECT_EQ(m.jd, 0);
    EXPECT_EQ(m.trans(1).win_time(1), window.win_time(1));
    EXPECT_EQ(m.trans(1).win_time(2), window.win_time(2));
    EXPECT_EQ(m.trans(1).bc_level, window.bc_level);
    // Each series reads on from the first day.
    EXPECT_EQ(next_line(31), "01/01/2000,2");
    EXPECT_EQ(next_line(32), "2000,1,1,2");
    ASSERT_TRUE(read_day_forcing(m));
    EXPECT_EQ(m.jd, day_of_2000(1, 1));
    EXPECT_FLOAT_EQ(m.rain_hourly(1, 1), 7.01f);
    std::string line;
    ASSERT_TRUE(m.input_series.at(m.trans(1).unit).read_line(line));
    EXPECT_EQ(line, "2000,1,3,0,34");
}

// Evaporation that ends before the end date ends the run there, normally:
// the other series need to reach that day only (the level series the last
// step of that day, half an hour into the next).
TEST_F(SeriesThroughRun, TheRunsLastDayIsWhereItsForcingEnds) {
    start(12, 8);  // evaporation and rain to 1/5, point sources to 1/6
    EXPECT_EQ(error(), "no error");
    EXPECT_EQ(m.last_day_jd, day_of_2000(1, 5));
    EXPECT_THAT(out.str(), Not(HasSubstr(" end of ")));
}

// With evaporation and rain to 1/7, point sources to 1/6 are a day short.
TEST_F(SeriesThroughRun, APointSourceSeriesEndingBeforeTheLastDay) {
    start(14, 8);
    EXPECT_EQ(error(), dir.dir() + "reach.csv line 9: unexpected end of file; the record of 01/07/2000 was expected");
}

// A level series must run past the last step of the run.
TEST_F(SeriesThroughRun, ALevelSeriesEndingBeforeTheLastStep) {
    std::vector<std::string> levels = {"1999,12,31,0,1", "2000,1,1,0,2", "2000,1,5,0,3", "2000,1,6,0,4"};
    series("level.csv", levels);
    start(12, 20);  // the run's last day is 1/5, its last level at 1/6 0:30
    EXPECT_EQ(error(), dir.dir() + "level.csv: the level series ends with its record of 01/06/2000 hour 0.0 (line 5 "
                                   "is its last line), but the run needs a level at 01/06/2000 hour 0.5; the series "
                                   "must run past the end of the run");
}

}  // namespace
}  // namespace tavo

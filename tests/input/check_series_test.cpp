// The start-up's read through every series of the run: it finds the run's
// last day, reads every day of the forcing, point-source and level series
// and the first record after it, and leaves each series, the day's forcing
// and the boundaries as the positioning left them, so that the day loop
// reads the same records from the first day on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/init_numerics.h"
#include "input/boundary_table.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using test::day_of_2000;

// "MM/DD/YYYY" or "YYYY,M,D" of day k after `from`.
std::string dated(int from_jd, int k, bool slashes) {
    int y = 0, mo = 0, d = 0;
    jd_to_cal(from_jd + k, y, mo, d);
    return slashes ? date_of(y, mo, d) : std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(d);
}

// A run from 1/1/2000 to 1/10/2000 with one rain gauge, a boundary on a
// daily level series, a reach and a cell point source (daily flows 0, 1,
// 2, ... from 12/30/1999), all positioned and their step constants set;
// with `climate`, an advanced run with daily solar radiation and air
// temperature series too.
struct SeriesThroughRun : test::BoundaryTable {
    bool climate = false;
    void SetUp() override {
        m.end_year = 2000;
        m.end_month = 1;
        m.end_day = 10;
        m.evap_file = dir.dir() + "evap.csv";
        m.num_rainfall_ids = 1;
        m.rain_hourly.allocate(1, 24);
        m.rain_daily.allocate(1);
        std::vector<std::string> levels;
        for (int k = 0; k <= 15; ++k) levels.push_back(dated(cal_to_jd(1999, 12, 31), k, false) + ",0," + std::to_string(k + 31));
        series("level.csv", levels);
        table(record(1, "F", "0", "level.csv"));
    }
    // The model of the earlier build.
    void beta() { m.behaviours = beta_behaviours(); }
    // The point-source series of n days, in the layouts of the model's
    // build, with `edit` applied to the lines of the reach series.
    void write_point_sources(int n, const std::function<void(std::vector<std::string>&)>& edit = {}) {
        const bool list_records = m.behaviours.reach_point_source_list_records;
        std::vector<std::string> reach;
        std::string cell = "Y,M,D,Flow\n";
        for (int k = 0; k < n; ++k) {
            const int jd = cal_to_jd(1999, 12, 30);
            reach.push_back(dated(jd, k, !list_records) + "," + std::to_string(k));
            cell += dated(jd, k, false) + "," + std::to_string(k) + "\n";
        }
        if (edit) edit(reach);
        std::string text = list_records ? "Y,M,D,Flow\n" : "Date,Flow,Spare\n";
        for (const std::string& l : reach) text += l + "\n";
        dir.write("reach.csv", text);
        dir.write("cell.csv", cell);
    }
    // Writes the series a test has not written: evaporation and rain of e
    // days from 12/25/1999 (rain of r days, when given), point sources of n
    // days; then positions them all.
    void start(int e, int n, int r = 0) {
        if (!dir.exists("evap.csv")) dir.write("evap.csv", test::evap_days(1999, 12, 25, e));
        if (!dir.exists("rainfall.csv")) dir.write("rainfall.csv", test::rain_days(1999, 12, 25, r > 0 ? r : e));
        if (!dir.exists("reach.csv")) write_point_sources(n);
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
        if (climate) {
            // One record a day from 12/25/1999, a day longer than the
            // evaporation (the earlier build reads a record late).
            std::string solar = "y,m,d,v\n", temp = "y,m,d,v\n";
            for (int k = 0; k <= e; ++k) {
                solar += dated(cal_to_jd(1999, 12, 25), k, false) + "," + std::to_string(100 + k) + "\n";
                temp += dated(cal_to_jd(1999, 12, 25), k, false) + ",1" + std::to_string(k % 10) + "\n";
            }
            dir.write("solar.csv", solar);
            dir.write("temp.csv", temp);
            m.solar_file = dir.dir() + "solar.csv";
            m.temp_file = dir.dir() + "temp.csv";
            m.advanced_wq = m.daily_solar = m.daily_temperature = true;
            scrollinput_solar(m);
            scrollinput_temperature(m);
        }
        stamp_day_before_start(m);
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
// The console says so at start-up, naming the series.
TEST_F(SeriesThroughRun, TheRunsLastDayIsWhereItsForcingEnds) {
    start(12, 8);  // evaporation and rain to 1/5, point sources to 1/6
    EXPECT_EQ(error(), "no error");
    EXPECT_EQ(m.last_day_jd, day_of_2000(1, 5));
    EXPECT_THAT(out.str(), HasSubstr("\n warning: the run's last day is 01/05/2000, before the end date 01/10/2000: " +
                                     dir.dir() + "evap.csv holds no day after it\n"));
    EXPECT_THAT(out.str(), Not(HasSubstr(" end of ")));
}

TEST_F(SeriesThroughRun, RainfallEndingFirstIsNamed) {
    start(30, 20, 10);  // rain to 1/3
    EXPECT_EQ(error(), "no error");
    EXPECT_EQ(m.last_day_jd, day_of_2000(1, 3));
    EXPECT_THAT(out.str(), HasSubstr("\n warning: the run's last day is 01/03/2000, before the end date 01/10/2000: " +
                                     dir.dir() + "rainfall.csv holds no day after it\n"));
}

// Every series may end with the run's last day; a record after it must be
// of the next day. Swapped records after the end, in the level series,
// are found too: the last steps would otherwise take the wrong level.
struct AfterTheLastDay {
    const char* name;
    int evap_days, rain_days, ps_days;
    void (*edit)(SeriesThroughRun&);
    const char* message;  // after the folder; nullptr for none
};
const std::string kAfterEndNote = " (a record after the end date 01/10/2000 must still be of the day after the one "
                                  "before: a series may end there, but not skip a day)";
const AfterTheLastDay kAfterTheLastDay[] = {
    {"EverySeriesEndingWithTheEndDate", 17, 17, 12,
     [](SeriesThroughRun& t) { t.series("level.csv", {"1999,12,31,0,1", "2000,1,1,0,2", "2000,1,11,1,3"}); },
     nullptr},
    {"AGapFurtherOnIsNotLookedAt", 30, 30, 20,
     [](SeriesThroughRun& t) {
         t.write_point_sources(20, [](std::vector<std::string>& l) { l.erase(l.begin() + 14); });
     },
     nullptr},
    {"RainOfTheDayAfterTheEndDateMissing", 30, 30, 20,
     [](SeriesThroughRun& t) {
         std::vector<std::string> rain = test::lines_of(t.dir.read("rainfall.csv"));
         rain.erase(rain.begin() + 1 + 17 * 24, rain.begin() + 1 + 18 * 24);
         std::string text;
         for (const std::string& l : rain) text += l + "\n";
         t.dir.write("rainfall.csv", text);
     },
     "rainfall.csv line 410: date found 01/12/2000, date expected 01/11/2000"},
    {"PointSourceOfTheDayAfterTheEndDateMissing", 30, 30, 20,
     [](SeriesThroughRun& t) {
         t.write_point_sources(20, [](std::vector<std::string>& l) { l.erase(l.begin() + 12); });
     },
     "reach.csv line 14: date found 01/12/2000, date expected 01/11/2000"},
    {"TwoLevelRecordsJustAfterTheEndSwapped", 30, 30, 20,
     [](SeriesThroughRun& t) {
         t.series("level.csv",
                  {"1999,12,31,0,1", "2000,1,1,0,2", "2000,1,11,0,3", "2000,1,12,0,5", "2000,1,11,12,4"});
     },
     "level.csv line 6: the record of 01/11/2000 hour 12.0 is earlier than the record before it (01/12/2000 hour "
     "0.0); records must be in time order"},
};

void PrintTo(const AfterTheLastDay& c, std::ostream* os) { *os << c.name; }

struct SeriesAfterTheLastDay : SeriesThroughRun, ::testing::WithParamInterface<AfterTheLastDay> {};

TEST_P(SeriesAfterTheLastDay, MustFollowOn) {
    const AfterTheLastDay& c = GetParam();
    dir.write("evap.csv", test::evap_days(1999, 12, 25, c.evap_days));
    dir.write("rainfall.csv", test::rain_days(1999, 12, 25, c.rain_days));
    write_point_sources(c.ps_days);
    c.edit(*this);
    start(c.evap_days, c.ps_days, c.rain_days);
    if (!c.message) {
        EXPECT_EQ(error(), "no error");
        EXPECT_EQ(m.last_day_jd, day_of_2000(1, 10));
        return;
    }
    const bool levels = std::string(c.message).find("level") == 0;
    EXPECT_EQ(error(), dir.dir() + c.message + (levels ? "" : kAfterEndNote));
}

INSTANTIATE_TEST_SUITE_P(Cases, SeriesAfterTheLastDay, ::testing::ValuesIn(kAfterTheLastDay),
                         [](const auto& info) { return std::string(info.param.name); });

// The read-through puts back the whole of the day's forcing and the
// boundaries' windows, and nothing else of the model changes: a reader
// that came to write a field outside the day's forcing (which the day loop
// would then find holding the last day's value on the first day) fails
// here. Both builds, with every kind of series.
struct SeriesThroughRunIn : SeriesThroughRun, ::testing::WithParamInterface<bool> {
    void SetUp() override {
        if (GetParam()) beta();
        SeriesThroughRun::SetUp();
    }
};

TEST_P(SeriesThroughRunIn, LeavesTheModelAsItFoundIt) {
    climate = true;
    start(30, 20);
    const auto at = [&](const void* p) {
        return static_cast<std::size_t>(static_cast<const char*>(p) - reinterpret_cast<const char*>(&m));
    };
    const day_forcing_type& forcing = m;
    // Nothing of the model's own lies in the tail of the forcing record.
    ASSERT_GE(at(&m.behaviours), at(&forcing) + sizeof(day_forcing_type));
    // The bytes of the model outside the day's forcing and outside the
    // series (whose positions the read-through puts back), then the records
    // of the boundaries and point sources.
    auto image = [&] {
        std::vector<std::pair<std::size_t, std::size_t>> skip = {{at(&forcing), sizeof(day_forcing_type)},
                                                                 {at(&m.evap_series), sizeof(ListReader)},
                                                                 {at(&m.rain_series), sizeof(ListReader)},
                                                                 {at(&m.solar_series), sizeof(ListReader)},
                                                                 {at(&m.temp_series), sizeof(ListReader)}};
        std::sort(skip.begin(), skip.end());
        const char* bytes = reinterpret_cast<const char*>(&m);
        std::string s;
        std::size_t from = 0;
        for (auto [start, size] : skip) {
            s.append(bytes + from, start - from);
            from = start + size;
        }
        s.append(bytes + from, sizeof(Model) - from);
        auto records = [&](const auto& a) {
            s.append(reinterpret_cast<const char*>(a.data()), sizeof(*a.data()) * static_cast<std::size_t>(a.size()));
        };
        records(m.trans);
        records(m.reachps);
        records(m.cellps);
        return s;
    };
    const std::string before = image();
    const day_forcing_type forcing_before = m;
    const int last_before = m.last_day_jd;
    ASSERT_EQ(error(), "no error");
    EXPECT_EQ(m.last_day_jd, day_of_2000(1, 10));
    m.last_day_jd = last_before;  // what the read-through is there to set
    EXPECT_TRUE(image() == before);
    EXPECT_TRUE(forcing == forcing_before);
    // The first day reads as it would have without the read-through.
    ASSERT_TRUE(read_day_forcing(m));
    EXPECT_EQ(m.jd, day_of_2000(1, 1));
    EXPECT_EQ(m.solar_radiation, GetParam() ? 108.0f : 107.0f);
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, SeriesThroughRunIn, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "TavoBeta" : "Tavo"); });

}  // namespace
}  // namespace tavo

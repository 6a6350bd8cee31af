// The levels of water-level boundaries during the run: interpolation in
// hourly and daily series, the window moving forward across days, records
// at one time, the end of a series and the window check.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/init_numerics.h"
#include "input/boundary_table.h"

namespace tavo {
namespace {

using test::day_of_2000;

using BoundaryLevels = test::BoundaryTable;

// Hourly records from 1/1/2000 0h: hour x (counted on into 1/2) stands at
// 0.1 x^2 ft. Each step takes the level one hour after its start, x = hour
// of day + 1, so steps on the hour meet a record (0.1 x^2) and steps on the
// half hour fall midway between two (0.1 x^2 + 0.025). Every step of the
// day sees its own level: step 1 0.1 ft, step 2 0.25 ft, step 48 (x = 24.5)
// midway between 57.6 and 62.5 ft.
TEST_F(BoundaryLevels, HourlyRecordsAtEveryStep) {
    std::vector<std::string> lines;
    for (int x = 0; x <= 26; ++x)
        lines.push_back("2000,1," + std::to_string(1 + x / 24) + "," + std::to_string(x % 24) + "," +
                        std::to_string(0.1 * x * x));
    series("hourly.csv", lines);
    table(record(1, "F", "0", "hourly.csv"));
    read_transport_file(m);
    EXPECT_FLOAT_EQ(m.trans(1).bc_level, 0.1f);
    for (int step = 1; step <= 48; ++step) {
        const float hour_of_day = 0.5f * static_cast<float>(step - 1);
        at_step(day_of_2000(1, 1), hour_of_day);
        const double x = hour_of_day + 1.0;
        const double want = 0.1 * x * x + (step % 2 == 0 ? 0.025 : 0.0);
        EXPECT_NEAR(m.trans(1).bc_level, want, 2e-5 * want) << step;
    }
    EXPECT_NEAR(m.trans(1).bc_level, 60.05, 1e-4);
}

// Daily records at midnight, read as the days pass; a fixed boundary beside
// the series keeps its level. A jump of several days reads every record it
// passes; a time on a record takes that record's level.
TEST_F(BoundaryLevels, DailyRecordsAcrossDays) {
    series("daily.csv", {"2000,1,1,0,2.0", "2000,1,2,0,4.0", "2000,1,3,0,1.0", "2000,1,4,0,1.0",
                         "2000,1,5,0,3.0", "2000,1,6,0,3.0"});
    table(record(2, "F", "0", "daily.csv") + record(3, "N", "6.5"));
    read_transport_file(m);
    struct {
        int day;
        float hour_of_day;
        float level;
        int window_day;  // day of slot 1
    } cases[] = {
        {1, 0.0f, 2.0f + 2.0f / 24.0f, 1},
        {1, 11.0f, 3.0f, 1},                 // noon: halfway from 2 to 4 ft
        {2, 23.0f, 1.0f, 3},                 // midnight: the record of 1/3
        {3, 5.0f, 1.0f, 3},                  // level between two equal records
        {4, 17.0f, 1.0f + 0.75f * 2.0f, 4},  // 18h of 1/4
    };
    for (const auto& c : cases) {
        at_step(day_of_2000(1, c.day), c.hour_of_day);
        EXPECT_FLOAT_EQ(m.trans(1).bc_level, c.level) << c.day << " " << c.hour_of_day;
        EXPECT_EQ(m.trans(1).win_day(1), c.window_day) << c.day << " " << c.hour_of_day;
        EXPECT_EQ(m.trans(1).win_day(2), c.window_day + 1) << c.day << " " << c.hour_of_day;
        EXPECT_EQ(m.trans(2).bc_level, 6.5f);
    }
}

// A jump written as two records at one time: from that time on the level
// is the later record's, and the level on either side is interpolated as
// usual.
TEST_F(BoundaryLevels, RecordsAtOneTimeGiveTheLaterLevel) {
    series("jump.csv", {"2000,1,1,0,1.0", "2000,1,1,6,1.0", "2000,1,1,6,4.0", "2000,1,1,12,4.0", "2000,1,2,0,2.0"});
    table(record(1, "F", "0", "jump.csv"));
    read_transport_file(m);
    const struct {
        float hour_of_day;
        float level;
    } cases[] = {{2.0f, 1.0f}, {5.0f, 4.0f}, {8.0f, 4.0f}, {17.0f, 3.0f}};
    for (const auto& c : cases) {
        at_step(day_of_2000(1, 1), c.hour_of_day);
        EXPECT_EQ(m.trans(1).bc_level, c.level) << c.hour_of_day;
    }
}

// A series serves up to the time of its last record; the first step after
// it ends the run as bad input.
TEST_F(BoundaryLevels, SeriesEndingBeforeTheRun) {
    series("end.csv", {"2000,1,1,0,1.0", "2000,1,1,12,2.0", "2000,1,2,0,3.0"});
    table(record(1, "F", "0", "end.csv"));
    read_transport_file(m);
    at_step(day_of_2000(1, 1), 23.0f);
    EXPECT_EQ(m.trans(1).bc_level, 3.0f);
    EXPECT_EQ(test::error_of<InputError>([&] { at_step(day_of_2000(1, 1), 23.5f); }),
              dir.dir() + "end.csv: the level series ends with its record of 01/02/2000 hour 0.0 (line 4 is its "
                          "last line), but the run needs a level at 01/02/2000 hour 0.5; the series must run past "
                          "the end of the run");
}

// The window never moves back: a time before its first record (a clock
// that went back) stops the run with the check's console lines, naming the
// boundary and the step.
TEST_F(BoundaryLevels, TimeBeforeTheWindowStopsTheRun) {
    series("level.csv", {"2000,1,1,0,1.0", "2000,1,2,0,2.0", "2000,1,3,0,3.0", "2000,1,4,0,3.0"});
    table(record(1, "F", "0", "level.csv"));
    read_transport_file(m);
    init_timesteps(m);
    at_step(day_of_2000(1, 2), 12.0f);
    out.str("");
    m.date_text = "01/01/2000 ";
    m.step_of_day = 25;
    EXPECT_EQ(test::error_of<StopRun>([&] { at_step(day_of_2000(1, 1), 12.0f); }),
              "water-level boundary 1 (reach 1): the level series " + dir.dir() +
                  "level.csv starts at 01/02/2000 hour 0.0, after the simulation time 01/01/2000 hour 13.0 of its "
                  "level in step 25 of 48 (12:00 to 12:30) of 01/01/2000");
    const double t = day_of_2000(1, 1) + 13.0 / 24.0;
    EXPECT_EQ(out.str(), " problem with tidal BC file\n" + (ListLine() << "sim time = " << t).str() + "\n" +
                             (ListLine() << "1st tide time = " << static_cast<double>(day_of_2000(1, 2))).str() +
                             "\n");
}

}  // namespace
}  // namespace tavo

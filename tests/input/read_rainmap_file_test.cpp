#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/errors.h"
#include "core/model.h"
#include "input/input.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

// A 2 x 2 grid: (1, 1), (2, 1) and (1, 2) active, (2, 2) listed but
// excluded; a 3 x 2 extent leaves row 3 unlisted except (3, 2).
struct RainMapFixture : test::ProjectTest {
    void SetUp() override {
        m.num_i = 3;
        m.num_j = 2;
        m.ncells = 5;
        allocate_grid(m, 3, 2);
        m.cell_listed.allocate(3, 2);
        const int listed[5][3] = {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}, {2, 2, 0}, {3, 2, 0}};
        int grid_line = 1;
        for (const auto& l : listed) {
            m.cell_listed(l[0], l[1]) = ++grid_line;
            m.cell_par(l[0], l[1]).active = l[2] == 1;
        }
    }
    void map(const std::string& count, const std::string& lines) {
        dir.write("RFmap_index.csv", count + "\ni,j,gauge\n" + lines);
    }
    std::string input_error() {
        return test::error_of<InputError>([&] { read_rainmap_file(m); });
    }
};

TEST_F(RainMapFixture, GaugesOfEveryListedCellAndTheRainArraysSizedByTheCount) {
    map("2000,,", "1,1,1\n2,1,2000\n1,2,2\n2,2,0\n3,2,7\n,,\n");
    read_rainmap_file(m);
    EXPECT_EQ(out.str(), " number of rainfall ids is:         2000\n");
    EXPECT_EQ(m.num_rainfall_ids, 2000);
    EXPECT_EQ(m.cell_par(2, 1).icolrf, 2000);
    EXPECT_EQ(m.cell_par(1, 2).icolrf, 2);
    EXPECT_EQ(m.cell_par(2, 2).icolrf, 0);  // inactive without a gauge is fine
    EXPECT_EQ(m.cell_par(3, 2).icolrf, 7);
    EXPECT_EQ(m.cell_par(3, 1).icolrf, 0);  // not listed
    EXPECT_EQ(m.rain_hourly.n1(), 2000);
    EXPECT_EQ(m.rain_hourly.n2(), 24);
    EXPECT_EQ(m.rain_daily.lo(), 1);
    EXPECT_EQ(m.rain_daily.hi(), 2000);
    EXPECT_EQ(m.rain_file, dir.dir() + "rainfall.csv");
}

// The stop names the line that gives the cell no gauge.
TEST_F(RainMapFixture, FirstGaugelessActiveCellAlongTheFirstIndexStopsTheRun) {
    // (2, 1) and (1, 2) both lack a gauge: j outer, i inner finds (2, 1).
    map("2", "1,2,0\n1,1,1\n2,1,0\n2,2,0\n3,2,0\n");
    EXPECT_EQ(test::error_of<StopRun>([&] { read_rainmap_file(m); }),
              dir.dir() + "RFmap_index.csv line 5: cell (2, 1) is simulated and has no rain gauge (gauge 0); give it "
                          "one of gauges 1 to 2");
    EXPECT_EQ(out.str(), " number of rainfall ids is:            2\n icolrf = 0            2           1\n");
    // A map of no gauges leaves every simulated cell without one.
    map("0", "1,2,0\n1,1,0\n2,1,0\n2,2,0\n3,2,0\n");
    EXPECT_EQ(test::error_of<StopRun>([&] { read_rainmap_file(m); }),
              dir.dir() + "RFmap_index.csv line 4: cell (1, 1) is simulated and has no rain gauge (gauge 0); line 1 "
                          "gives the map no gauge");
}

// A cell that no record names has no line of the map: the grid table's
// line that lists it is named instead.
TEST_F(RainMapFixture, CellNamedTwiceLeavesAnotherWithoutAGauge) {
    map("2", "1,1,1\n1,1,2\n1,2,1\n2,2,1\n3,2,1\n");
    EXPECT_EQ(test::error_of<StopRun>([&] { read_rainmap_file(m); }),
              dir.dir() + "RFmap_index.csv: no record names cell (2, 1), which line 3 of " + dir.dir() +
                  "TavoGrid.csv lists as simulated, so it has no rain gauge");
    EXPECT_THAT(out.str(), HasSubstr(" icolrf = 0            2           1\n"));
    EXPECT_EQ(m.cell_par(1, 1).icolrf, 2);
}

TEST_F(RainMapFixture, BadCountsGaugesAndCellsEndTheRunNamingFileLineAndValue) {
    struct Case {
        const char* count;
        const char* lines;
        const char* message;
    };
    const Case cases[] = {
        {"-1", "", "RFmap_index.csv line 1: the number of rain gauges must not be negative, found -1"},
        {"2", "1,1,1\n2,1,3\n", "RFmap_index.csv line 4: gauge 3 of cell (2, 1) must lie in 1..2"},
        {"2", "1,1,-1\n", "RFmap_index.csv line 3: gauge -1 of cell (1, 1) must lie in 1..2"},
        {"2", "1,1,1\n3,1,1\n", "RFmap_index.csv line 4: cell (3, 1) is not listed in TavoGrid.csv"},
        {"2", "1,1,1\n4,1,1\n", "RFmap_index.csv line 4: cell (4, 1) is outside the grid of 3 by 2 cells"},
        {"2", "1,1,1\n1,0,1\n", "RFmap_index.csv line 4: cell (1, 0) is outside the grid"},
        {"2", "1,1,1\n2,1,2\n", "RFmap_index.csv line 4: the table ends after 2 records of the 5 expected"},
        {"2", "1,1,1\n2,1,2\n1,2,1\n2,2,99\n3,2,-4\nmore,lines\n",
         "RFmap_index.csv line 8: the table holds more than the 5 records expected (one for each cell listed in "
         "TavoGrid.csv)"},
        {"x", "", "RFmap_index.csv line 1: value 1 (number of rain gauges) must be an integer"},
        // An inactive cell's gauge is never used.
        {"2", "1,1,1\n2,1,2\n1,2,1\n2,2,99\n3,2,-4\n", nullptr},
    };
    for (const Case& k : cases) {
        map(k.count, k.lines);
        if (k.message)
            EXPECT_THAT(input_error(), HasSubstr(k.message)) << k.count << " " << k.lines;
        else
            EXPECT_EQ(input_error(), "no error");
    }
}

// The count of gauges is the number of rain values in every hourly record:
// more than the first record holds would read the next record's date as rain.
TEST_F(RainMapFixture, CountOfGaugesAgainstTheRainfallRecords) {
    const std::string lines = "1,1,1\n2,1,1\n1,2,1\n2,2,0\n3,2,0\n";
    dir.write("rainfall.csv", "y,m,d,h,g1,g2\n2000,1,1,1,0.5,0.25\n");
    map("3", lines);
    EXPECT_EQ(input_error(), dir.dir() + "RFmap_index.csv line 1: the number of rain gauges 3 exceeds the 2 rain "
                                         "values of the first record of " + dir.dir() + "rainfall.csv");
    EXPECT_EQ(m.rain_hourly.n1(), 0);  // nothing sized from it
    map("2000000000", lines);  // far beyond memory: refused before anything is sized
    EXPECT_THAT(input_error(), HasSubstr("the number of rain gauges 2000000000 exceeds the 2 rain values"));
    map("2", lines);
    EXPECT_EQ(input_error(), "no error");
    // Without any record there is nothing to compare with (and no day to
    // simulate).
    dir.write("rainfall.csv", "y,m,d,h\n");
    map("5", lines);
    EXPECT_EQ(input_error(), "no error");
}

// A reach or reservoir takes its rain from the gauge of a cell it lies on,
// excluded or not: that gauge must be one of the rainfall columns.
TEST_F(RainMapFixture, GaugesThatReachesAndReservoirsTake) {
    m.nreachgrid = 1;
    m.reachgrid.allocate(1);
    m.reachgrid(1) = {2, 2, 1, 1.0f};  // reach 1 on the excluded cell (2, 2)
    map("2", "1,1,1\n2,1,1\n1,2,1\n2,2,99\n3,2,-4\n");
    EXPECT_EQ(input_error(), dir.dir() + "RFmap_index.csv line 6: gauge 99 of cell (2, 2) must lie in 1..2 (a reach "
                                         "or reservoir takes its rain from this cell)");
    m.nreachgrid = 0;
    m.nresgrid = 1;
    m.resgrid.allocate(1);
    m.resgrid(1) = {3, 2, 7, 1.0f};  // a reservoir on the excluded cell (3, 2)
    map("2", "1,1,1\n2,1,1\n1,2,1\n2,2,99\n3,2,-4\n");
    EXPECT_EQ(input_error(), dir.dir() + "RFmap_index.csv line 7: gauge -4 of cell (3, 2) must lie in 1..2 (a reach "
                                         "or reservoir takes its rain from this cell)");
    // Gauge 0 there means none: the reservoir keeps its own.
    map("2", "1,1,1\n2,1,1\n1,2,1\n2,2,99\n3,2,0\n");
    EXPECT_EQ(input_error(), "no error");
}

TEST_F(RainMapFixture, MissingMapEndsTheRunNamingIt) {
    EXPECT_THAT(input_error(), HasSubstr("RFmap_index.csv: file not found"));
    EXPECT_FALSE(dir.exists("RFmap_index.csv"));
}

}  // namespace
}  // namespace tavo

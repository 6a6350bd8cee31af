// The point-source tables, the opening of their series and the positioning
// of the reach series at the start date.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/errors.h"
#include "core/format.h"
#include "core/model.h"
#include "core/set_transport_options.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

// A 3 x 3 grid whose cells (1, 1), (2, 1) and (3, 3) are listed: (1, 1)
// holds a canal 10 ft wide and 1,000 ft long, (2, 1) is land and (3, 3) a
// canal cell left out of the run. Two reaches.
struct PointSourceTables : test::ProjectTest {
    void SetUp() override {
        test::hand_grid(m, 3, 3);
        test::CellRef canal = test::list_cell(m, 1, 1);
        canal.cp.feature = 'C';
        canal.cp.can_wid = 10.0f;
        canal.cp.can_len = 1000.0f;
        test::list_cell(m, 2, 1).cp.feature = 'F';
        test::CellRef excluded = test::list_cell(m, 3, 3);
        excluded.cp.feature = 'C';
        excluded.cp.can_wid = 10.0f;
        excluded.cp.can_len = 1000.0f;
        excluded.cp.active = false;
        m.nreach = 2;
    }
    // Reach series are named as read: the tests give full paths.
    std::string reach_series(const std::string& name, const std::string& contents) {
        dir.write(name, contents);
        return dir.dir() + name;
    }
    std::string error() { return test::error_of<InputError>([&] { read_point_source_file(m); }); }
};

TEST_F(PointSourceTables, ReadsBothTablesAndOpensEverySeriesAfterItsHeader) {
    dir.write("PointSource_Grid.csv", "I,J,File\n1,1,'cells/ps a.csv',,\n2,1,ps_b.csv\n");
    dir.write("cells/ps a.csv", "Y,M,D,Q\n2010,1,1,0.5,1,1,1,1,1\n");
    dir.write("ps_b.csv", "Y,M,D,Q\n2010,1,1,0.7,1,1,1,1,1\n");
    const std::string r2 = reach_series("r2.csv", "Date,Q\n01/01/2010,5.0\n");
    dir.write("pointsource_reach.csv", "Reach,File\n2,'" + r2 + "'\n");
    read_point_source_file(m);

    ASSERT_EQ(m.ncellps, 2);
    ASSERT_EQ(m.nreachps, 1);
    EXPECT_EQ(m.cellps(1).i, 1);
    EXPECT_EQ(m.cellps(1).j, 1);
    EXPECT_EQ(m.cellps(1).file_name, "cells/ps a.csv");
    EXPECT_TRUE(m.cellps(1).into_canal);
    EXPECT_EQ(m.cellps(2).i, 2);
    EXPECT_FALSE(m.cellps(2).into_canal);
    EXPECT_EQ(m.reachps(1).reach_no, 2);
    EXPECT_EQ(m.reachps(1).file_name, r2);
    // Units from the shared counter, cell series first.
    EXPECT_EQ(m.cellps(1).unit, 11);
    EXPECT_EQ(m.cellps(2).unit, 12);
    EXPECT_EQ(m.reachps(1).unit, 13);
    EXPECT_EQ(m.unit_counter, 13);
    std::string line;
    ASSERT_TRUE(m.input_series.at(12).read_line(line));
    EXPECT_EQ(line, "2010,1,1,0.7,1,1,1,1,1");
    ASSERT_TRUE(m.input_series.at(13).read_line(line));
    EXPECT_EQ(line, "01/01/2010,5.0");

    EXPECT_THAT(out.str(), HasSubstr((ListLine() << "number of cell point sources = " << 2).str() + "\n"));
    EXPECT_THAT(out.str(), HasSubstr((ListLine() << "number of reach point sources = " << 1).str() + "\n"));
    EXPECT_THAT(out.str(), HasSubstr(" warning: " + dir.dir() + "PointSource_Grid.csv line 3: cell (2, 1) holds no "
                                     "simulated canal; the water of its point source is recorded in the cell but "
                                     "enters no water body\n"));
    EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("line 2: cell (1, 1)")));
}

// Missing or empty tables give no point sources; a table of its header
// alone gives none and says so.
TEST_F(PointSourceTables, MissingEmptyAndHeaderOnlyTables) {
    read_point_source_file(m);
    dir.write("PointSource_Grid.csv", "");
    read_point_source_file(m);
    EXPECT_EQ(m.ncellps, 0);
    EXPECT_EQ(m.nreachps, 0);
    EXPECT_EQ(out.str(), "");
    dir.write("pointsource_reach.csv", "Reach,File\n");
    read_point_source_file(m);
    EXPECT_EQ(m.nreachps, 0);
    EXPECT_EQ(out.str(), (ListLine() << "number of reach point sources = " << 0).str() + "\n");
}

TEST_F(PointSourceTables, BadRecordsAndSeriesEndTheRunNamingFileAndLine) {
    struct {
        const char* cells;
        const char* reaches;
        const char* message;
    } cases[] = {
        {"1,1,ok.csv\n4,1,ok.csv\n", "", "PointSource_Grid.csv line 3: cell (4, 1) is outside the grid of 3 by 3 cells"},
        {"1,2,ok.csv\n", "", "PointSource_Grid.csv line 2: cell (1, 2) is not listed in TavoGrid.csv"},
        {"", "0,ok.csv\n", "pointsource_reach.csv line 2: reach number (value 1) must be a reach number 1..2, found 0"},
        {"", "1,ok.csv\n3,ok.csv\n", "pointsource_reach.csv line 3: reach number (value 1) must be a reach number 1..2"},
        {"1,1,''\n", "", "PointSource_Grid.csv line 2: the series file name (last value) is empty"},
        {"1,1\n", "", "PointSource_Grid.csv line 2: a record of 3 values was expected, 2 found on the line"},
        {"1,1,missing.csv\n", "", "missing.csv: file not found"},
        {"1,1,empty.csv\n", "", "empty.csv: the file is empty"},
        {"", "1,missing_reach.csv\n", "missing_reach.csv: file not found"},
    };
    dir.write("ok.csv", "header\n");
    dir.write("empty.csv", "");
    for (const auto& c : cases) {
        dir.write("PointSource_Grid.csv", std::string("I,J,File\n") + c.cells);
        dir.write("pointsource_reach.csv", std::string("Reach,File\n") + c.reaches);
        EXPECT_THAT(error(), HasSubstr(c.message)) << c.message;
    }
}

// Every line of every series is read at start-up: a line the run would
// reach only after weeks of simulated days ends it before anything is
// written, naming the line. In a basic run a cell line holds the date, the
// flow and five concentrations, a reach line a spare value before them.
TEST_F(PointSourceTables, EveryLineOfEverySeriesIsCheckedAtStartUp) {
    m.transport_option = "Basic";
    set_transport_options(m);
    std::string cells = "Y,M,D,Q,C1,C2,C3,C4,C5\n", reach = "Date,Q,S,C1,C2,C3,C4,C5\n";
    for (int d = 1; d <= 31; ++d) {
        cells += "2010,1," + std::to_string(d) + ",0.5,1,2,3,4,5\n";
        reach += "01/" + std::to_string(d) + "/2010,2.0,0,1,2,3,4,5\n";
    }
    struct {
        bool reach;
        const char* line;
        const char* message;
    } cases[] = {
        {false, "2010,2,1,0.5,1,2,3,4", "c.csv line 33: a record of 9 or 12 values was expected, 8 found on the line"},
        {false, "2010,2,30,0.5,1,2,3,4,5", "c.csv line 33: the date 2/30/2010 (year, month, day) is not a calendar date"},
        {false, "2010,2,1,0.5,1,2,x,4,5", "c.csv line 33: value 7 (concentration) must be a number, found 'x'"},
        {true, "02/01/2010,2.0,1,2,3,4,5", "r.csv line 33: a record of 8 or 11 values was expected, 7 found on the line"},
        {true, "2010,2,1,2.0,0,1,2,3,4,5", "r.csv line 33: a date written month/day/year and a comma were expected"},
        {true, "02/01/2010,2.0,0,1,2,-3,4,5", "r.csv line 33: the concentration of constituent 3 must not be "
                                              "negative, found -3.0"},
    };
    for (const auto& c : cases) {
        dir.write("c.csv", cells + (c.reach ? "" : std::string(c.line) + "\n"));
        dir.write("r.csv", reach + (c.reach ? std::string(c.line) + "\n" : ""));
        dir.write("PointSource_Grid.csv", "I,J,File\n1,1,c.csv\n");
        dir.write("pointsource_reach.csv", "Reach,File\n1,'" + dir.dir() + "r.csv'\n");
        EXPECT_THAT(error(), HasSubstr(c.message)) << c.line;
    }
    // Whole series are read and left after their headers.
    dir.write("c.csv", cells);
    dir.write("r.csv", reach);
    read_point_source_file(m);
    std::string line;
    ASSERT_TRUE(next_series_line(m.input_series.at(m.cellps(1).unit), line));
    EXPECT_EQ(line, "2010,1,1,0.5,1,2,3,4,5");
    ASSERT_TRUE(next_series_line(m.input_series.at(m.reachps(1).unit), line));
    EXPECT_EQ(line, "01/1/2010,2.0,0,1,2,3,4,5");
}

// ---- positioning of the series ----------------------------------------------------------

// A model with its start date, the first day of its run (the start date
// unless given) and one point source per series text (header included), in
// the given build, without water quality.
struct Positioning : ::testing::Test {
    std::ostringstream out;
    Model m{tavo_behaviours(), out};
    void start(int y, int mo, int d, bool beta = false) {
        m = Model(beta ? beta_behaviours() : tavo_behaviours(), out);
        m.start_year = y;
        m.start_month = mo;
        m.start_day = d;
        m.end_year = y + 1;
        m.end_month = 1;
        m.end_day = 1;
        m.first_day_jd = cal_to_jd(y, mo, d);
    }
    static ListReader series(const std::string& name, const std::string& contents) {
        ListReader s = ListReader::from_text(name, contents);
        s.skip();
        return s;
    }
    void add_series(const std::string& name, const std::string& contents) {
        Array1<reachps_type> old = m.reachps;
        m.reachps.allocate(++m.nreachps);
        for (int k = 1; k < m.nreachps; ++k) m.reachps(k) = old(k);
        reachps_type& ps = m.reachps(m.nreachps);
        ps.reach_no = 1;
        ps.file_name = name;
        ps.unit = 20 + m.nreachps;
        m.input_series.insert_or_assign(ps.unit, series(name, contents));
    }
    void add_cell_series(const std::string& name, const std::string& contents) {
        Array1<cellps_type> old = m.cellps;
        m.cellps.allocate(++m.ncellps);
        for (int k = 1; k < m.ncellps; ++k) m.cellps(k) = old(k);
        cellps_type& ps = m.cellps(m.ncellps);
        ps.file_name = name;
        ps.unit = 40 + m.ncellps;
        m.input_series.insert_or_assign(ps.unit, series(name, contents));
    }
    // The line the next daily read of a series starts from.
    std::string next_line(int unit) {
        std::string line;
        if (!next_series_line(m.input_series.at(unit), line)) return "(end)";
        return line;
    }
    std::string input_error() { return test::error_of<InputError>([&] { scrollpntsrcfiles(m); }); }
};

// Daily lines from (y, mo, d) for n days, value k on day k: dated lines
// "MM/DD/YYYY, flow", or list records "year, month, day, flow" (the
// earlier build's reach series and every cell series).
std::string dated_days(int y, int mo, int d, int n, bool list_records = false) {
    std::string s = "Date,Flow\n";
    int jd = cal_to_jd(y, mo, d);
    for (int k = 0; k < n; ++k, ++jd) {
        int yy = 0, mm = 0, dd = 0;
        jd_to_cal(jd, yy, mm, dd);
        if (list_records)
            s += std::to_string(yy) + "," + std::to_string(mm) + "," + std::to_string(dd) + "," + std::to_string(k) + "\n";
        else
            s += std::string(rtrim(date_text_of(yy, mm, dd))) + "," + std::to_string(k) + "\n";
    }
    return s;
}

std::string psfile_at(int y, int mo, int d) { return (ListLine() << "psfile at: " << y << mo << d).str() + "\n"; }

// Reach series, then cell series, each at its record of the first day:
// cell series are positioned by their dates like reach series, so a run
// that starts later than a series does reads the days it simulates.
TEST_F(Positioning, EachSeriesAtTheFirstDayInBothBuilds) {
    for (bool beta : {false, true}) {
        start(2010, 2, 15, beta);
        // From 1/1/2009, and one with blanks before its dates.
        add_series("a.csv", dated_days(2009, 1, 1, 500, beta));
        add_series("b.csv", beta ? "h\n 2010,2,14,1\n 2010,2,15,2\n" : "h\n 2/14/2010,1\n  2/15/2010 ,2\n");
        add_cell_series("c.csv", dated_days(2009, 12, 25, 100, true));
        scrollpntsrcfiles(m);
        EXPECT_EQ(out.str(), psfile_at(2010, 2, 15) + psfile_at(2010, 2, 15) + psfile_at(2010, 2, 15)) << beta;
        EXPECT_EQ(next_line(21), beta ? "2010,2,15,410" : "02/15/2010,410");
        EXPECT_EQ(next_line(22), beta ? " 2010,2,15,2" : "  2/15/2010 ,2");
        EXPECT_EQ(next_line(41), "2010,2,15,52");
        out.str("");
    }
    // The first day is that of the evaporation series, when it has no
    // record of the start date.
    start(2010, 2, 15);
    m.first_day_jd = cal_to_jd(2010, 2, 17);
    add_cell_series("c.csv", dated_days(2009, 12, 25, 100, true));
    scrollpntsrcfiles(m);
    EXPECT_EQ(out.str(), psfile_at(2010, 2, 17));
    EXPECT_EQ(next_line(41), "2010,2,17,54");
}

// A series without a record of the first day would feed the run the days
// of other dates: whole dates are compared, and a series that begins after
// the first day, or skips it, ends the run as an input error.
TEST_F(Positioning, SeriesWithoutARecordOfTheFirstDayEndTheRun) {
    struct {
        bool cell;
        std::string contents;
        const char* message;
    } cases[] = {
        {false, dated_days(2010, 1, 5, 30), "late.csv line 2: date found 01/05/2010, date expected 12/20/2009"},
        {true, dated_days(2010, 1, 5, 30, true), "late.csv line 2: date found 01/05/2010, date expected 12/20/2009"},
        {true, "h\n2009,12,19,1\n2009,12,21,1\n", "late.csv line 3: date found 12/21/2009, date expected 12/20/2009"},
    };
    for (const auto& c : cases) {
        start(2009, 12, 20);
        if (c.cell)
            add_cell_series("late.csv", c.contents);
        else
            add_series("late.csv", c.contents);
        EXPECT_EQ(input_error(), c.message);
    }
}

// A series that ends before the run's first day is bad input like one
// that skips it, in both builds and both kinds of series; the console
// names the file as it reaches its end.
TEST_F(Positioning, SeriesEndingBeforeTheFirstDayEndTheRun) {
    for (bool beta : {false, true}) {
        start(2010, 3, 1, beta);
        add_series("ok.csv", dated_days(2010, 2, 1, 40, beta));
        add_series("short.csv", dated_days(2010, 2, 1, 28, beta));
        EXPECT_EQ(input_error(), "short.csv: the point-source series ends before the run's first day 03/01/2010; it "
                                 "needs a record for every day of the run");
        EXPECT_EQ(out.str(), psfile_at(2010, 3, 1) + "\n end of file reached for file:\n   short.csv\n") << beta;
        out.str("");
    }
    start(2010, 3, 1);
    add_cell_series("short.csv", dated_days(2010, 2, 1, 28, true));
    EXPECT_THAT(input_error(), HasSubstr("short.csv: the point-source series ends before the run's first day"));
    out.str("");
}

TEST_F(Positioning, DatesThatCannotBeReadEndTheRunNamingFileAndLine) {
    struct {
        bool beta;
        const char* line;
        const char* message;
    } cases[] = {
        {false, "2010-02-15,1,0", "s.csv line 2: a date written month/day/year and a comma were expected before the "
                                  "values, found '2010-02-15'"},
        {false, "2/15/2010 1 0", "s.csv line 2: a date written month/day/year and a comma were expected"},
        {false, "2/30/2010,1", "s.csv line 2: the date 2/30/2010 (month/day/year) is not a calendar date"},
        {false, "x/15/2010,1,0", "s.csv line 2: a date written month/day/year"},
        // The earlier build's list records have no place for a dated line.
        {true, "02/15/2010,1", "s.csv line 2: value 2 (month) is missing: the record ends at a slash"},
        {true, "2010,13,1,1", "s.csv line 2: the date 13/1/2010 (year, month, day) is not a calendar date"},
    };
    for (const auto& c : cases) {
        start(2010, 2, 1, c.beta);
        add_series("s.csv", std::string("h\n") + c.line + "\n");
        EXPECT_THAT(input_error(), HasSubstr(c.message)) << c.line;
    }
}

}  // namespace
}  // namespace tavo

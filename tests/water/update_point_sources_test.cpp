// The day's point-source records of reaches and cells.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/errors.h"
#include "core/model.h"
#include "core/set_transport_options.h"
#include "core/utility_routines.h"
#include "water/water.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

enum class Mode { none, basic, advanced };

// A model of the given build and mode with a 2 x 1 grid: cell (1, 1) holds
// a canal of 10 x 1,000 ft, 1 ft deep; (2, 1) is land. Sources are added
// with their series text (no header: the reader has read it).
struct PointSources : ::testing::Test {
    std::ostringstream out;
    Model m{tavo_behaviours(), out};

    void model(Mode mode, bool beta = false) {
        m = Model(beta ? beta_behaviours() : tavo_behaviours(), out);
        m.transport_option = mode == Mode::none ? "none" : mode == Mode::basic ? "Basic" : "Advanced: Single Layer";
        set_transport_options(m);
        m.can_min_depth = 0.25f;
        day(2010, 1, 15);
        test::hand_grid(m, 2, 1);
        test::CellRef canal = test::list_cell(m, 1, 1);
        canal.cp.feature = 'C';
        canal.cp.can_wid = 10.0f;
        canal.cp.can_len = 1000.0f;
        canal.cs.SW_depth = 1.0;
        test::list_cell(m, 2, 1);
    }
    // The day being simulated.
    void day(int y, int mo, int d) {
        m.jd = cal_to_jd(y, mo, d);
        m.date_text = date_text_of(y, mo, d);
    }
    void next_day() {
        int y = 0, mo = 0, d = 0;
        jd_to_cal(m.jd + 1, y, mo, d);
        day(y, mo, d);
    }
    int open(const std::string& name, const std::string& text) {
        const int unit = 30 + static_cast<int>(m.input_series.size());
        m.input_series.insert_or_assign(unit, ListReader::from_text(name, "header\n" + text));
        m.input_series.at(unit).skip();
        return unit;
    }
    void reach_source(int reach, const std::string& text) {
        m.reachps.allocate(++m.nreachps);
        m.reachps(m.nreachps).reach_no = reach;
        m.reachps(m.nreachps).unit = open("r.csv", text);
    }
    void cell_source(int i, int j, const std::string& text) {
        m.cellps.allocate(++m.ncellps);
        cellps_type& ps = m.cellps(m.ncellps);
        ps.i = i;
        ps.j = j;
        ps.into_canal = i == 1;
        ps.unit = open("c.csv", text);
    }
    std::string error() { return test::error_of<InputError>([&] { rpsadd(m); }); }
};

// The edge case of an advanced run: flow 5 cfs, a spare value, then eight
// concentrations in mg/l kept as mass per cubic foot.
TEST_F(PointSources, AdvancedReachLineGivesFlowAndConcentrations) {
    model(Mode::advanced);
    reach_source(1, "01/15/2010,5.0,0.0,1.2,0.4,0.1,2.0,3.0,7.5,0.8,0.05\n");
    rpsadd(m);
    const reachps_type& ps = m.reachps(1);
    EXPECT_EQ(ps.ps_flow, 5.0f);
    const float mass_per_cuft[8] = {33.96f, 11.32f, 2.83f, 56.6f, 84.9f, 212.25f, 22.64f, 1.415f};
    for (int k = 1; k <= 8; ++k) EXPECT_FLOAT_EQ(ps.ps_conc(k), mass_per_cuft[k - 1]) << k;
}

// Every mode reads one record a day from every reach series, in the layout
// of its build: the flow and the run's constituents (none, five or eight).
// Both builds keep the concentrations as mass per cubic foot.
TEST_F(PointSources, OneRecordADayInEveryModeAndBuild) {
    for (bool beta : {false, true}) {
        for (Mode mode : {Mode::none, Mode::basic, Mode::advanced}) {
            model(mode, beta);
            const std::string concs = ",1,2,3,4,5,6,7,8\n";
            if (beta)
                reach_source(2, "2010,1,15,4.5" + concs + "2010,1,16,-2.5" + concs);
            else
                reach_source(2, "01/15/2010,4.5,99" + concs + "01/16/2010,-2.5,99" + concs);
            rpsadd(m);
            const reachps_type& ps = m.reachps(1);
            EXPECT_EQ(ps.ps_flow, 4.5f);
            for (int k = 1; k <= 8; ++k) {
                const float expected = k > m.nwq ? 0.0f : 28.3f * k;
                EXPECT_FLOAT_EQ(ps.ps_conc(k), expected) << beta << " " << m.nwq << " " << k;
            }
            // A negative flow is a withdrawal (routing takes it at the
            // reach's own concentrations).
            next_day();
            rpsadd(m);
            EXPECT_EQ(ps.ps_flow, -2.5f);
            next_day();
            EXPECT_THAT(error(), HasSubstr("r.csv line 3: unexpected end of file; the record of 01/17/2010 "
                                           "was expected"));
        }
    }
}

// Lines are read whole, however long; blank lines are passed over.
TEST_F(PointSources, LongLinesAndBlankLines) {
    model(Mode::advanced);
    const std::string wide(200, ' ');
    reach_source(1, "01/15/2010," + wide + "5.0,0" + wide + ",1,2,3,4,5,6,7,8.5\n\n   \n");
    rpsadd(m);
    EXPECT_EQ(m.reachps(1).ps_flow, 5.0f);
    EXPECT_FLOAT_EQ(m.reachps(1).ps_conc(8), 28.3f * 8.5f);
}

// A text holding slashes may be quoted: a dated line's date is read in
// single or double quotes, with blanks inside or around them, as it is bare.
TEST_F(PointSources, QuotedDates) {
    model(Mode::basic);
    reach_source(1, "'01/15/2010',5.0,0,1,2,3,4,5\n \" 1/16/2010 \" ,6.0,0,1,2,3,4,5\n");
    rpsadd(m);
    EXPECT_EQ(m.reachps(1).ps_flow, 5.0f);
    next_day();
    rpsadd(m);
    EXPECT_EQ(m.reachps(1).ps_flow, 6.0f);
    // A quote that is not closed leaves no date.
    model(Mode::basic);
    reach_source(1, "'01/15/2010,5.0,0,1,2,3,4,5\n");
    EXPECT_THAT(error(), HasSubstr("r.csv line 2: a date written month/day/year and a comma were expected before the "
                                   "values, found ''01/15/2010'"));
}

TEST_F(PointSources, IncompleteOrImpossibleRecordsEndTheRun) {
    struct {
        bool reach;
        const char* line;
        const char* message;
    } cases[] = {
        {true, "01/15/2010,5.0,0,1,2,3,4", "r.csv line 2: a record of 8 or 11 values was expected, 7 found on the line"},
        {true, "01/15/2010,5.0,0,1,-2,3,4,5", "r.csv line 2: the concentration of constituent 2 must not be "
                                              "negative, found -2.0"},
        {true, "5.0,0,1,2,3,4,5", "r.csv line 2: a date written month/day/year and a comma were expected"},
        {false, "2010,1,15,0.5,1,2,3,4", "c.csv line 2: a record of 9 or 12 values was expected, 8 found on the line"},
        {false, "2010,1,15,0.5,1,2,3,4,-5", "c.csv line 2: the concentration of constituent 5 must not be "
                                            "negative, found -5.0"},
        // Each day's record is that day's.
        {true, "01/16/2010,5.0,0,1,2,3,4,5", "r.csv line 2: date found 01/16/2010, date expected 01/15/2010"},
        {false, "2010,1,14,0.5,1,2,3,4,5", "c.csv line 2: date found 01/14/2010, date expected 01/15/2010"},
    };
    for (const auto& c : cases) {
        model(Mode::basic);
        if (c.reach)
            reach_source(1, std::string(c.line) + "\n");
        else
            cell_source(2, 1, std::string(c.line) + "\n");
        EXPECT_THAT(error(), HasSubstr(c.message)) << c.line;
    }
}

// Water enters through point sources in every run: without water quality
// a line needs only its date and its flow, in both builds and both kinds of
// series; what follows the flow, a whole record of a water-quality run, is
// not read.
TEST_F(PointSources, WithoutWaterQualityALineIsItsDateAndFlow) {
    for (bool beta : {false, true}) {
        model(Mode::none, beta);
        reach_source(1, beta ? "2010,1,15,3.5\n2010,1,16,-1.5,x,2,3,4,5\n"
                             : "01/15/2010,3.5\n01/16/2010, -1.5 ,x,y,2,3,4,5,6,7,8\n");
        cell_source(1, 1, "2010,1,15,0.5\n2010,1,16,0.25,x,2,3,4,5\n");
        rpsadd(m);
        EXPECT_EQ(m.reachps(1).ps_flow, 3.5f) << beta;
        EXPECT_EQ(test::cell_at(m, 1, 1).cs.ps_vol, 43200.0f) << beta;
        next_day();
        rpsadd(m);
        EXPECT_EQ(m.reachps(1).ps_flow, -1.5f) << beta;
        EXPECT_EQ(test::cell_at(m, 1, 1).cs.ps_vol, 64800.0f) << beta;
    }
}

// An advanced run takes a cell record of eight concentrations, one per
// constituent, or the five of a basic run: soluble nitrogen as ammonia,
// soluble phosphorus as inorganic phosphorus and the particulate parts as
// organic nitrogen and phosphorus; it simulates no suspended solids.
TEST_F(PointSources, AdvancedCellRecordOfFiveOrEightConcentrations) {
    for (bool beta : {false, true}) {
        model(Mode::advanced, beta);
        cell_source(2, 1,
                    "2010,1,15,1.0,1,2,3,4,5\n"
                    "2010,1,16,1.0,1,2,3,4,5,6,7,8\n"
                    "2010,1,17,1.0,1,2,3,4,5,6\n");
        const test::CellRef c = test::cell_at(m, 2, 1);
        // 1 cfs for a day carries 28.3 x 86,400 = 2,445,120 times the mg/l.
        rpsadd(m);
        const float five[8] = {3, 0, 4, 0, 0, 0, 1, 2};
        for (int k = 1; k <= 8; ++k) EXPECT_FLOAT_EQ(c.cs.ps_mass(k), 2445120.0f * five[k - 1]) << k;
        next_day();
        rpsadd(m);
        for (int k = 1; k <= 8; ++k) EXPECT_FLOAT_EQ(c.cs.ps_mass(k), 2445120.0f * (five[k - 1] + k)) << k;
        next_day();
        EXPECT_THAT(error(), HasSubstr("c.csv line 4: a record of 9 or 12 values was expected, 10 found: value 10 "
                                       "('6') stands after the last column of a record of 9: a comma inside a "
                                       "number splits it in two"));
    }
}

// A cell source on land: 0.5 cfs adds 43,200 cu ft a day to the cell's
// point-source volume and 28.3 x c x 43,200 to each constituent's mass; the
// values after the fifth go to the constituents of an advanced run in
// their order.
TEST_F(PointSources, CellSourceOnLandIsRecordedDayByDay) {
    model(Mode::advanced);
    cell_source(2, 1, "2010,1,15,0.5,1,2,3,4,5,6,7,8\n2010,1,16,0.5,1,2,3,4,5,6,7,8\n");
    rpsadd(m);
    test::CellRef c = test::cell_at(m, 2, 1);
    EXPECT_EQ(c.cs.ps_vol, 43200.0f);
    for (int k = 1; k <= 8; ++k) EXPECT_FLOAT_EQ(c.cs.ps_mass(k), 1222560.0f * k) << k;
    next_day();
    rpsadd(m);
    EXPECT_EQ(c.cs.ps_vol, 86400.0f);
    EXPECT_FLOAT_EQ(c.cs.ps_mass(3), 2.0f * 3667680.0f);
    EXPECT_EQ(c.cs.SW_depth, 0.0);
}

// A cell source with a canal: the day's water mixes into the canal; a
// withdrawal leaves at the canal's concentrations and never takes the canal
// below its minimum depth of 0.25 ft.
TEST_F(PointSources, CellSourceFeedsAndDrawsOnItsCanal) {
    model(Mode::basic);
    cell_source(1, 1,
                "2010,1,15,0.5,2,0,0,0,0\n"
                "2010,1,16,-0.01,9,9,9,9,9\n"
                "2010,1,17,-1.0,9,9,9,9,9\n");
    test::CellRef c = test::cell_at(m, 1, 1);
    c.cs.canal_conc(2) = 10.0f;

    // 43,200 cu ft on a canal of 10,000 sq ft holding 10,000 cu ft.
    rpsadd(m);
    EXPECT_NEAR(c.cs.SW_depth, 5.32, 1e-6);
    EXPECT_NEAR(c.cs.canal_conc(1), 56.6 * 43200.0 / 53200.0, 1e-4);  // 45.96
    EXPECT_NEAR(c.cs.canal_conc(2), 10.0 * 10000.0 / 53200.0, 1e-5);
    EXPECT_EQ(c.cs.ps_vol, 43200.0f);
    EXPECT_FLOAT_EQ(c.cs.ps_mass(1), 56.6f * 43200.0f);

    // 864 cu ft out: 0.0864 ft, concentrations unchanged.
    const float before = c.cs.canal_conc(1);
    next_day();
    rpsadd(m);
    EXPECT_NEAR(c.cs.SW_depth, 5.2336, 1e-6);
    EXPECT_EQ(c.cs.canal_conc(1), before);
    EXPECT_EQ(c.cs.ps_vol, 43200.0f - 864.0f);
    EXPECT_FLOAT_EQ(c.cs.ps_mass(1), 56.6f * 43200.0f - before * 864.0f);

    // 86,400 cu ft asked for, 49,836 above the minimum depth.
    next_day();
    rpsadd(m);
    EXPECT_NEAR(c.cs.SW_depth, 0.25, 1e-6);
    EXPECT_EQ(c.cs.canal_conc(1), before);
    EXPECT_NEAR(c.cs.ps_vol, 43200.0f - 864.0f - 49836.0f, 0.01f);
}

}  // namespace
}  // namespace tavo

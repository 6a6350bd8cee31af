// Runoff concentrations of basic and advanced runs, and the build-up and
// removal variants that the run never selects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "core/model.h"
#include "quality/quality.h"
#include "runoff_cell.h"
#include "test_support.h"

namespace tavo {
namespace {

// A row of three cells in March: (1, 1) and (2, 1) active, (3, 1) inactive.
// Every runoff concentration starts at 7, so that what a routine leaves
// alone shows.
struct RunoffCells : ::testing::Test {
    std::ostringstream out;
    Model m{tavo_behaviours(), out};
    void SetUp() override {
        test::hand_grid(m, 3, 1);
        test::list_cell(m, 1, 1);
        test::list_cell(m, 2, 1);
        m.month = 3;
        m.temp_monthly(3) = 20.0f;
        for (int k = 1; k <= 3; ++k) m.runoff_rating(k) = 1.0f;
        for (int i = 1; i <= 3; ++i) {
            test::CellRef c = cell(i);
            c.cst.runoff_conc.fill(7.0f);
            // Other months hold other values: only March may show.
            for (int e = 1; e <= 3; ++e)
                for (int mo = 1; mo <= 12; ++mo) c.cq.emc(e, mo) = 1000.0f * static_cast<float>(mo);
        }
    }
    test::CellRef cell(int i) { return test::cell_at(m, i, 1); }
    void basic() {
        m.basic_wq = true;
        m.nwq = 5;
    }
    void advanced() {
        m.advanced_wq = true;
        m.nwq = 8;
    }
    // The same five build-up and removal coefficients for the three groups.
    static void every_group(Fixed2<float, 5, 3>& table, const float (&coef)[5]) {
        for (int e = 1; e <= 3; ++e)
            for (int p = 1; p <= 5; ++p) table(p, e) = coef[p - 1];
    }
    // Nitrogen 10, phosphorus 4, solids (or CBOD) 100 in March.
    void march_values(const test::CellRef& c) {
        c.cq.emc(1, 3) = 10.0f;
        c.cq.emc(2, 3) = 4.0f;
        c.cq.emc(3, 3) = 100.0f;
    }
};

TEST_F(RunoffCells, BasicRatingCurveAndShares) {
    basic();
    struct Row {
        float surf_out, ifw_out;
        float pn, pp, sn, sp, tss;
    };
    // Rating 0.5 ft, exponent 2; soluble shares 1/4 of nitrogen and 1/2 of
    // phosphorus. Phosphorus rises with 1 + V (V in ft) whatever the cell's
    // curve.
    //   V = 1:   nitrogen 10 (1 + 2^2) = 50, phosphorus 4 (1 + 1) = 8, solids 500
    //   V = 0.5: nitrogen 10 (1 + 1) = 20, phosphorus 4 x 1.5 = 6, solids 200
    //   V = 0:   nothing
    //   V < 0 (a land balance's rounding a hair below 0): nothing, as no
    //   runoff carries no mass
    const Row rows[] = {
        {0.75f, 0.25f, 37.5f, 4.0f, 12.5f, 4.0f, 500.0f},
        {0.0f, 0.5f, 15.0f, 3.0f, 5.0f, 3.0f, 200.0f},
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {-1.0e-3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Row& r : rows) {
        test::CellRef c = cell(1);
        march_values(c);
        c.cq.rating_div = 0.5f;
        c.cq.rating_exp = 2.0f;
        c.cq.sol_frac(1) = 0.25f;
        c.cq.sol_frac(2) = 0.5f;
        c.cst.runoff_conc.fill(7.0f);
        c.cst.surf_out = r.surf_out;
        c.cst.ifw_out = r.ifw_out;
        runoff_wqual(m);
        const float want[6] = {0.0f, r.pn, r.pp, r.sn, r.sp, r.tss};
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(c.cst.runoff_conc(k), want[k]) << "V " << r.surf_out + r.ifw_out << " k " << k;
        // Only the five basic variables are written.
        for (int k = 6; k <= 8; ++k) EXPECT_EQ(c.cst.runoff_conc(k), 7.0f);
    }
    // The inactive cell is passed over.
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(cell(3).cst.runoff_conc(k), 7.0f);
    // One console line per call, with the month.
    EXPECT_EQ(out.str(), " adv wq            3\n adv wq            3\n adv wq            3\n adv wq            3\n");
}

TEST_F(RunoffCells, BasicRatingWithoutExponentIsFlat) {
    // A curve with exponent 0 adds the event-mean value once, whatever the
    // divisor (0 included).
    basic();
    test::CellRef c = cell(1);
    march_values(c);
    c.cq.rating_div = 0.0f;
    c.cq.rating_exp = 0.0f;
    c.cst.surf_out = 0.1f;
    runoff_wqual(m);
    EXPECT_EQ(c.cst.runoff_conc(1), 20.0f);
    EXPECT_EQ(c.cst.runoff_conc(5), 200.0f);
}

// The run's pass takes the month's values and the day's factors on the
// first sub-step of each day and keeps them for the day's other sub-steps:
// a new day in another month, or with other factors, shows at once.
TEST_F(RunoffCells, EachDayTakesItsOwnMonthAndFactors) {
    basic();
    test::CellRef c = cell(1);
    c.cq.rating_exp = 0.0f;  // a flat curve: nitrogen is twice the event-mean value
    c.cst.surf_out = 0.1f;
    m.step_of_day = 1;
    runoff_quality(m);
    EXPECT_EQ(c.cst.runoff_conc(1), 6000.0f);  // March
    m.step_of_day = 2;
    c.cst.runoff_conc(1) = 0.0f;
    runoff_quality(m);
    EXPECT_EQ(c.cst.runoff_conc(1), 6000.0f);
    m.month = 4;
    m.step_of_day = 1;
    runoff_quality(m);
    EXPECT_EQ(c.cst.runoff_conc(1), 8000.0f);  // April

    m.basic_wq = false;
    advanced();
    test::advanced_runoff_values(c, 4, 8.0f, 4.0f, 6.0f);
    for (float factor : {1.0f, 2.0f}) {
        m.mult_n = m.mult_p = m.mult_c = factor;
        m.step_of_day = 1;
        runoff_quality(m);
        EXPECT_EQ(c.cs.runoff_tn, 8.0f * factor);
        for (int step = 2; step <= 3; ++step) {
            m.step_of_day = step;
            c.cst.runoff_conc.fill(0.0f);
            runoff_quality(m);
            EXPECT_EQ(c.cst.runoff_conc(5), 6.0f * factor) << step;
        }
    }
}

TEST_F(RunoffCells, AdvancedSpeciesFromTheDayFactors) {
    advanced();
    for (int i = 1; i <= 2; ++i) test::advanced_runoff_values(cell(i), 3, 8.0f, 4.0f, 6.0f);
    // Cell 1 runs off, cell 2 does not: both get the same concentrations.
    cell(1).cst.surf_out = 0.3f;
    runoff_adv_wqual(m, 1.25f, 0.75f, 1.5f);
    // TN 1.25 x 8 = 10, TP 0.75 x 4 = 3, CBOD 1.5 x 6 = 9. Oxygen: 80 % of
    // saturation at 20 C, 0.8 x (14.38 - 6.508 + 1.28) = 7.3216 mg/l.
    const float want[9] = {0.0f, 2.5f, 5.0f, 0.75f, 1.5f, 9.0f, 7.3216f * 28.3f, 2.5f, 2.25f};
    for (int i = 1; i <= 2; ++i) {
        const test::CellRef c = cell(i);
        EXPECT_EQ(c.cs.runoff_tn, 10.0f);
        EXPECT_EQ(c.cs.runoff_tp, 3.0f);
        EXPECT_EQ(c.cs.runoff_bod, 9.0f);
        for (int k = 1; k <= 8; ++k) EXPECT_FLOAT_EQ(c.cst.runoff_conc(k), want[k]) << "cell " << i << " k " << k;
        // The species add up to the totals.
        EXPECT_EQ(c.cst.runoff_conc(1) + c.cst.runoff_conc(2) + c.cst.runoff_conc(7), c.cs.runoff_tn);
        EXPECT_EQ(c.cst.runoff_conc(3) + c.cst.runoff_conc(8), c.cs.runoff_tp);
    }
    EXPECT_FLOAT_EQ(cell(1).cst.runoff_conc(6) / 28.3f, 0.8f * 9.152f);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(cell(3).cst.runoff_conc(k), 7.0f);
    EXPECT_EQ(out.str(), "");
}

TEST_F(RunoffCells, RunoffQualityPicksTheRoutineOfTheMode) {
    // Neither mode: nothing is written.
    runoff_quality(m);
    EXPECT_EQ(cell(1).cst.runoff_conc(1), 7.0f);
    // Basic, event-mean routine: no runoff gives nothing.
    basic();
    runoff_quality(m);
    EXPECT_EQ(cell(1).cst.runoff_conc(1), 0.0f);
    EXPECT_EQ(out.str(), " adv wq            3\n");
}

// The build-up and removal stores: parameters (b1..b5) = (2, 0.5, 1, 1, 1)
// for every basic group, V = 0.5 ft and stores of 3; event-mean values 4, 2
// and 6.
//   S1 = 3 - 1 (0.5 / 1)^1 + 0.5 (2 x 4 - 3) = 5
//   S2 = 3 - 0.5 + 0.5 (4 - 3) = 3
//   S3 = 3 - 0.5 + 0.5 (12 - 3) = 7
TEST_F(RunoffCells, BasicBuildUpAndRemoval) {
    basic();
    m.buwo_runoff = true;
    every_group(m.buwo_basic, {2.0f, 0.5f, 1.0f, 1.0f, 1.0f});
    test::CellRef c = cell(1);
    c.cq.emc(1, 3) = 4.0f;
    c.cq.emc(2, 3) = 2.0f;
    c.cq.emc(3, 3) = 6.0f;
    c.cq.sol_frac(1) = 0.25f;
    c.cq.sol_frac(2) = 0.5f;
    c.cs.runoff_tn = c.cs.runoff_tp = c.cs.runoff_bod = 3.0f;
    c.cst.surf_out = 0.5f;
    runoff_quality(m);
    EXPECT_EQ(c.cs.runoff_tn, 5.0f);
    EXPECT_EQ(c.cs.runoff_tp, 3.0f);
    EXPECT_EQ(c.cs.runoff_bod, 7.0f);
    const float want[6] = {0.0f, 3.75f, 1.5f, 1.25f, 1.5f, 7.0f};
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(c.cst.runoff_conc(k), want[k]) << k;
    EXPECT_EQ(out.str(), "");  // the event-mean routine did not run
}

// Advanced stores of 4, parameters (a1..a5) = (2, 0.5, 0.5, 1, 1), V = 0.5:
// the runoff removes a quarter of the store. Group 3 removes at a3 = 10,
// more than the store holds, and loses only the store.
//   S1 = 4 - 1 + 0.5 (2 x 4 - 4) = 5;  S2 = 4 - 1 + 0.5 (4 - 4) = 3
//   S3 = 4 - 4 + 0.5 (12 - 4) = 4
TEST_F(RunoffCells, AdvancedBuildUpAndRemoval) {
    advanced();
    m.buwo_runoff = true;
    every_group(m.buwo_adv, {2.0f, 0.5f, 0.5f, 1.0f, 1.0f});
    m.buwo_adv(3, 3) = 10.0f;
    m.mult_n = m.mult_p = m.mult_c = 100.0f;  // not used by the stores
    test::CellRef c = cell(1);
    test::advanced_runoff_values(c, 3, 4.0f, 2.0f, 6.0f);
    c.cs.runoff_tn = c.cs.runoff_tp = c.cs.runoff_bod = 4.0f;
    c.cst.surf_out = 0.5f;
    runoff_quality(m);
    EXPECT_EQ(c.cs.runoff_tn, 5.0f);
    EXPECT_EQ(c.cs.runoff_tp, 3.0f);
    EXPECT_EQ(c.cs.runoff_bod, 4.0f);
    const float want[9] = {0.0f, 1.25f, 2.5f, 0.75f, 1.5f, 4.0f, 7.3216f * 28.3f, 1.25f, 2.25f};
    for (int k = 1; k <= 8; ++k) EXPECT_FLOAT_EQ(c.cst.runoff_conc(k), want[k]) << k;
}

}  // namespace
}  // namespace tavo

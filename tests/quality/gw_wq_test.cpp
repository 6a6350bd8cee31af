// The day's groundwater concentrations in basic and advanced runs.
#include <gtest/gtest.h>

#include "core/model.h"
#include "quality/quality.h"
#include "runoff_cell.h"
#include "test_support.h"

namespace tavo {
namespace {

// Cell (1, 1) active, (2, 1) inactive; every groundwater concentration
// starts at 9. April: nitrogen 8 and phosphorus 4 (other months 100).
struct GroundwaterCells : ::testing::Test {
    Model m;
    void SetUp() override {
        test::hand_grid(m, 2, 1);
        test::list_cell(m, 1, 1);
        m.month = 4;
        m.temp_monthly(4) = 20.0f;
        for (int i = 1; i <= 2; ++i) {
            test::CellRef c = cell(i);
            c.cs.gw_conc.fill(9.0f);
            c.cq.gw_n_monthly.fill(100.0f);
            c.cq.gw_p_monthly.fill(100.0f);
            c.cq.gw_cbod_monthly.fill(100.0f);
            c.cq.gw_n_monthly(4) = 8.0f;
            c.cq.gw_p_monthly(4) = 4.0f;
            c.cq.gw_cbod_monthly(4) = 3.0f;
        }
    }
    test::CellRef cell(int i) { return test::cell_at(m, i, 1); }
    void expect(const float (&want)[9], const char* what) {
        for (int k = 1; k <= 8; ++k) EXPECT_FLOAT_EQ(cell(1).cs.gw_conc(k), want[k]) << what << " k " << k;
        for (int k = 1; k <= 8; ++k) EXPECT_EQ(cell(2).cs.gw_conc(k), 9.0f) << what << ": inactive cell";
    }
};

TEST_F(GroundwaterCells, BasicSplitAndNoSolids) {
    m.basic_wq = true;
    m.nwq = 5;
    cell(1).cq.gw_sol_frac(1) = 0.25f;
    cell(1).cq.gw_sol_frac(2) = 0.5f;
    grndwaterconc(m);
    // PN 0.75 x 8, PP 0.5 x 4, SN 0.25 x 8, SP 0.5 x 4, TSS 0; 6 to 8 kept.
    expect({0.0f, 6.0f, 2.0f, 2.0f, 2.0f, 0.0f, 9.0f, 9.0f, 9.0f}, "basic");
}

TEST_F(GroundwaterCells, AdvancedRatiosOfTheLastRunoff) {
    m.advanced_wq = true;
    m.nwq = 8;
    // The first day of a run: no runoff concentration yet.
    grndwaterconc(m);
    expect({0.0f, 0, 0, 0, 0, 0, 0, 0, 0}, "first day");

    // The day after a sub-step that ended without runoff: the advanced
    // runoff concentrations do not depend on the depth.
    test::CellRef c = cell(1);
    test::advanced_runoff_values(c, 4, 8.0f, 4.0f, 6.0f);
    for (int k = 1; k <= 8; ++k) c.cq.gw_ratio(k) = 0.5f;
    c.cq.gw_ratio(4) = 0.0f;
    runoff_adv_wqual(m, 1.0f, 1.0f, 1.0f);
    grndwaterconc(m);
    // Half of NH3 2, NO3 4, IP 1, CBOD 6, DO 0.8 x 9.152 mg/l, ON 2, OP 3;
    // no phytoplankton.
    expect({0.0f, 1.0f, 2.0f, 0.5f, 0.0f, 3.0f, 0.4f * 9.152f * 28.3f, 1.0f, 1.5f}, "ratios");
}

TEST_F(GroundwaterCells, AdvancedMonthlyVariant) {
    m.advanced_wq = true;
    m.nwq = 8;
    m.gw_conc_option = 1;
    test::CellRef c = cell(1);
    c.cq.gw_frac(1) = 0.25f;
    c.cq.gw_frac(2) = 0.5f;
    c.cq.gw_frac(3) = 0.25f;
    grndwaterconc(m);
    // NH3 2, NO3 4, IP 1, no phytoplankton, CBOD 3, a third of saturation
    // at 20 C, ON 2, OP 3.
    expect({0.0f, 2.0f, 4.0f, 1.0f, 0.0f, 3.0f, 28.3f * 9.152f / 3.0f, 2.0f, 3.0f}, "monthly");
}

TEST_F(GroundwaterCells, RunsWithoutWaterQualityAreLeftAlone) {
    grndwaterconc(m);
    expect({0.0f, 9, 9, 9, 9, 9, 9, 9, 9}, "no water quality");
}

}  // namespace
}  // namespace tavo

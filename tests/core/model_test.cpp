// Sizing the model's parallel arrays and the resets of days and steps.
#include <gtest/gtest.h>

#include "core/model.h"

namespace tavo {
namespace {

// Three reaches give arrays indexed from 0 to 3. The extra record 0 starts with an area of 1,
// while reach 1 starts at 0.
TEST(ModelArrays, ReachesIncludeTheOutfallWithUnitArea) {
    Model m;
    allocate_reaches(m, 3);
    EXPECT_EQ(m.reach_par.lo(), 0);
    EXPECT_EQ(m.reach_par.hi(), 3);
    EXPECT_EQ(m.reach_state.hi(), 3);
    EXPECT_EQ(m.reach_day.lo(), 0);
    EXPECT_EQ(m.reach_par(0).area, 1.0f);
    EXPECT_EQ(m.reach_par(1).area, 0.0f);
}

// A 2 by 3 grid is filled and then reallocated as 3 by 2. After that, the new corner cell (3, 2)
// and the totals of cell (1, 1) read zero, and the first extent of cell_irr follows num_i.
TEST(ModelArrays, ReallocatingTheGridStartsEveryRecordAnew) {
    Model m;
    allocate_grid(m, 2, 3);
    m.cell_state(2, 3).gwhgt = 5.0;
    m.cell_tot(1, 1).tot_rain = 2.0;
    allocate_grid(m, 3, 2);
    EXPECT_EQ(m.num_i, 3);
    EXPECT_EQ(m.num_j, 2);
    EXPECT_EQ(m.cell_state(3, 2).gwhgt, 0.0);
    EXPECT_EQ(m.cell_tot(1, 1).tot_rain, 0.0);
    EXPECT_EQ(m.cell_irr.n1(), 3);
}

// The morning reset clears what the day adds up and nothing that a cell,
// reach or reservoir carries from one day to the next.
TEST(DayReset, ClearsDayTotalsAndKeepsCarriedState) {
    Model m;
    // Each count is set before its allocation, and the test then indexes up to it, e.g.
    // runoff_load(5) with nwq = 5.
    m.nwq = 5;
    allocate_grid(m, 1, 2);
    m.nreach = 1;
    allocate_reaches(m, 1);
    m.nres = 1;
    allocate_reservoirs(m, 1);
    m.nreachcon = 1;
    allocate_links(m, 1);

    cell_day_type& d = m.cell_day(1, 2);
    d.rain = 1.0;
    d.rech = 0.1;
    d.runoff_load(5) = 3.0;
    d.Can_evap = 0.2f;
    m.cell_state(1, 2).SW_depth = 2.5;
    m.cell_state(1, 2).lzs = 1.1f;
    m.cell_tot(1, 2).tot_rain = 9.0;
    m.reachcon(1).flow_sum = 100.0;
    m.link_flow(1).flow = 4.0f;
    m.reach_day(1).stage_sum = 7.0f;
    m.reach_state(1).depth = 3.0;
    m.res_day(1).flowin = 8.0f;
    m.res_state(1).depth = 0.5f;
    m.irr_ext = 1.0;
    m.irr_pcan = 2.0;
    m.irr_dem = 4.0;

    // One value of each kind was set above, so the checks below can tell cleared day totals from
    // kept state. Cell day sums, link flow sums, reach and reservoir day values, and the
    // irrigation extraction and canopy values go to zero.
    reset_day_totals(m);
    EXPECT_EQ(m.cell_day(1, 2).rain, 0.0);
    EXPECT_EQ(m.cell_day(1, 2).rech, 0.0);
    EXPECT_EQ(m.cell_day(1, 2).runoff_load(5), 0.0);
    EXPECT_EQ(m.cell_day(1, 2).Can_evap, 0.0f);
    EXPECT_EQ(m.reachcon(1).flow_sum, 0.0);
    EXPECT_EQ(m.reach_day(1).stage_sum, 0.0f);
    EXPECT_EQ(m.res_day(1).flowin, 0.0f);
    EXPECT_EQ(m.irr_ext, 0.0);
    EXPECT_EQ(m.irr_pcan, 0.0);
    // Carried and run values stay; the demand total is not a day total.
    EXPECT_EQ(m.cell_state(1, 2).SW_depth, 2.5);
    EXPECT_EQ(m.cell_state(1, 2).lzs, 1.1f);
    EXPECT_EQ(m.cell_tot(1, 2).tot_rain, 9.0);
    EXPECT_EQ(m.link_flow(1).flow, 4.0f);
    EXPECT_EQ(m.reach_state(1).depth, 3.0);
    EXPECT_EQ(m.res_state(1).depth, 0.5f);
    EXPECT_EQ(m.irr_dem, 4.0);
}

TEST(StepReset, ClearsExternalInflowsOfReachesAndReservoirs) {
    Model m;
    m.nwq = 8;
    m.nreach = 2;
    allocate_reaches(m, 2);
    m.nres = 1;
    allocate_reservoirs(m, 1);
    m.reach_step(2).lateral_in = 5.0f;
    // With nwq = 8, index 8 and the pair (5, 8) reach the top of the constituent range, so the
    // reset is seen to clear up to nwq.
    m.reach_step(2).mass_in_lower(8) = 1.0f;
    m.reach_step(2).dvolume = 3.0;
    m.res_step(1).qin = 2.0f;
    m.res_step(1).side_mass_rate(5, 8) = 1.0f;
    m.res_step(1).mass_in_rate(8) = 1.0f;
    reset_step_inflows(m);
    EXPECT_EQ(m.reach_step(2).lateral_in, 0.0f);
    EXPECT_EQ(m.reach_step(2).mass_in_lower(8), 0.0f);
    EXPECT_EQ(m.res_step(1).qin, 0.0f);
    EXPECT_EQ(m.res_step(1).side_mass_rate(5, 8), 0.0f);
    EXPECT_EQ(m.res_step(1).mass_in_rate(8), 0.0f);
    // Not an inflow of the step.
    EXPECT_EQ(m.reach_step(2).dvolume, 3.0);
}

}  // namespace
}  // namespace tavo

// Irrigation: the day's steps, depth and volume, its sources and stores,
// the canal withdrawals of the irrigated sub-steps, the water balance of an
// irrigated, partly impervious cell; and the high-water-table flags.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/init_numerics.h"
#include "core/model.h"
#include "output/output.h"
#include "test_support.h"
#include "water/water.h"

namespace tavo {
namespace {

// An active irrigated cell of 48,000 sq ft without a canal: threshold 2 in,
// factor 1, rate 0.125 in per step, soil water 1.5 in, so a deficit of
// 0.5 in that takes 4 steps.
test::CellRef irrigated_cell(Model& m, int i, int j) {
    test::CellRef c = test::cell_at(m, i, j);
    c.cp.active = true;
    c.cp.irrigated = true;
    c.cp.feature = 'F';
    c.cp.area = 48000.0f;
    c.cp.irr_thresh = 2.0f;
    c.cp.irr_factor = 1.0f;
    c.cp.irr_rate = 0.125f;
    c.cs.uzs = 0.5f;
    c.cs.lzs = 1.0f;
    return c;
}

// Yesterday's values, which every irrigated cell must replace.
void stale(const test::CellRef& c) {
    c.ci.irr_nsteps = 7;
    c.ci.irr_depth = 9.0f;
    c.ci.irr_vol = 9.0f;
    c.ci.app_step_spr = c.ci.app_step_surf = c.ci.app_step_uz = c.ci.app_step_lz = c.ci.app_gw = 1.0f;
    c.ci.irr_ext_vol = c.ci.irr_ext_all = c.ci.irr_can_step = c.ci.Cann_irr = c.ci.irr_gw_vol = 5.0f;
}

TEST(Irrigation, StepsDepthAndVolume) {
    struct Case {
        const char* what;
        void (*set)(const test::CellRef&);
        int steps;
        float depth;  // in
    } cases[] = {
        {"deficit a whole number of steps", [](const test::CellRef&) {}, 4, 0.5f},
        {"a remainder adds a step", [](const test::CellRef& c) { c.cp.irr_rate = 0.15f; }, 4, 0.6f},
        {"factor on the deficit", [](const test::CellRef& c) { c.cp.irr_factor = 1.5f; }, 6, 0.75f},
        {"more than a day is cut to 48 steps", [](const test::CellRef& c) { c.cp.irr_thresh = 20.0f; }, 48, 6.0f},
        {"a quarter impervious", [](const test::CellRef& c) { c.cp.fimp = 0.25f; }, 4, 0.375f},
        {"fully impervious: steps, no depth", [](const test::CellRef& c) { c.cp.fimp = 1.0f; }, 4, 0.0f},
        {"soil water at the threshold", [](const test::CellRef& c) { c.cs.uzs = 1.0f; }, 0, 0.0f},
        {"soil water above the threshold", [](const test::CellRef& c) { c.cs.uzs = 3.0f; }, 0, 0.0f},
        {"no factor", [](const test::CellRef& c) { c.cp.irr_factor = 0.0f; }, 0, 0.0f},
        {"no rate", [](const test::CellRef& c) { c.cp.irr_rate = 0.0f; }, 0, 0.0f},
        {"negative rate", [](const test::CellRef& c) { c.cp.irr_rate = -0.1f; }, 0, 0.0f},
    };
    const int n = static_cast<int>(std::size(cases));
    Model m;
    init_timesteps(m);
    allocate_grid(m, 1, n + 2);
    for (int j = 1; j <= n; ++j) {
        const test::CellRef c = irrigated_cell(m, 1, j);
        c.cp.app_frac_spr = c.cp.app_frac_surf = c.cp.app_frac_uz = c.cp.app_frac_lz = c.cp.app_frac_gw = 0.2f;
        c.cp.src_frac_can = 0.5f;
        stale(c);
        cases[j - 1].set(c);
    }
    // An inactive irrigated cell and an active dry cell are left alone.
    irrigated_cell(m, 1, n + 1).cp.active = false;
    irrigated_cell(m, 1, n + 2).cp.irrigated = false;

    irrigation(m);
    for (int j = 1; j <= n; ++j) {
        const Case& k = cases[j - 1];
        const test::CellRef c = test::cell_at(m, 1, j);
        SCOPED_TRACE(k.what);
        EXPECT_EQ(c.ci.irr_nsteps, k.steps);
        EXPECT_FLOAT_EQ(c.ci.irr_depth, k.depth);
        EXPECT_FLOAT_EQ(c.ci.irr_vol, k.depth / 12.0f * 48000.0f);
        if (k.steps == 0) {
            for (float v : {c.ci.app_step_spr, c.ci.app_step_surf, c.ci.app_step_uz, c.ci.app_step_lz, c.ci.app_gw,
                            c.ci.irr_ext_vol, c.ci.irr_ext_all, c.ci.irr_can_step, c.ci.Cann_irr, c.ci.irr_gw_vol})
                EXPECT_EQ(v, 0.0f);
        } else {
            // Each store takes its share of the rate in every irrigated
            // step; a cell without pervious land has no stores to take it.
            EXPECT_FLOAT_EQ(c.ci.app_step_uz, c.cp.fimp < 1.0f ? 0.2f * c.cp.irr_rate : 0.0f);
        }
        // The shares add to the whole: nothing is lost on the way.
        EXPECT_NEAR(c.ci.irr_lost, 0.0f, 1e-6f * c.ci.irr_vol);
    }
    EXPECT_EQ(m.cell_irr(1, n + 1), cell_irr_type{});
    EXPECT_EQ(m.cell_irr(1, n + 2), cell_irr_type{});
}

// A quarter-impervious cell irrigates 0.375 in (1,500 cu ft) in 4 steps:
// half from its canal, a quarter from the aquifer, the rest from outside.
struct IrrigatedCells : ::testing::Test {
    Model m;
    void SetUp() override {
        init_timesteps(m);
        m.can_min_depth = 0.25f;
        allocate_grid(m, 1, 4);
        for (int j = 1; j <= 4; ++j) {
            const test::CellRef c = irrigated_cell(m, 1, j);
            c.cp.fimp = 0.25f;
            c.cp.src_frac_can = 0.5f;
            c.cp.src_frac_gw = 0.25f;
            c.cp.app_frac_spr = 0.25f;
            c.cp.app_frac_surf = 0.25f;
            c.cp.app_frac_uz = 0.25f;
            c.cp.app_frac_lz = 0.125f;
            c.cp.app_frac_gw = 0.125f;
            c.cp.can_wid = 10.0f;
            c.cp.can_len = 500.0f;
            c.cs.SW_depth = 2.0;
        }
        m.cell_par(1, 1).feature = 'C';  // a canal that runs low: 0.1 ft above its minimum
        m.cell_state(1, 1).SW_depth = 0.35;
        m.cell_par(1, 2).feature = 'R';  // a canal with plenty
        m.cell_par(1, 3).feature = 'S';
        m.cell_state(1, 3).SW_depth = 0.2;  // a canal below its minimum
        // (1, 4) has no canal: its canal share comes from outside.
    }
};

TEST_F(IrrigatedCells, SourcesAndStores) {
    irrigation(m);
    for (int j = 1; j <= 4; ++j) {
        const test::CellRef c = test::cell_at(m, 1, j);
        SCOPED_TRACE(j);
        EXPECT_EQ(c.ci.irr_nsteps, 4);
        EXPECT_EQ(c.ci.irr_depth, 0.375f);
        EXPECT_EQ(c.ci.irr_vol, 1500.0f);
        EXPECT_EQ(c.ci.irr_ext_vol, 375.0f);
        EXPECT_EQ(c.ci.irr_can_step, 187.5f);
        EXPECT_EQ(c.ci.irr_gw_vol, 375.0f);
        EXPECT_EQ(c.ci.Cann_irr, 0.0f);
        // Per step over the pervious part: shares of the 0.125 in rate.
        EXPECT_EQ(c.ci.app_step_spr, 0.03125f);
        EXPECT_EQ(c.ci.app_step_surf, 0.03125f);
        EXPECT_EQ(c.ci.app_step_uz, 0.03125f);
        EXPECT_EQ(c.ci.app_step_lz, 0.015625f);
        // To the aquifer: its share of the day's depth over the cell.
        EXPECT_EQ(c.ci.app_gw, 0.046875f);
        // In inches over the cell, the day's and the run's.
        EXPECT_EQ(c.ci.irr_gw_day, 0.09375f);
        EXPECT_EQ(c.ct.irr_gw_sum, 0.09375f);
        EXPECT_EQ(c.ci.irr_can_day, 0.0f);
    }
    EXPECT_EQ(m.cell_irr(1, 1).irr_ext_all, 375.0f);
    EXPECT_EQ(m.cell_irr(1, 1).irr_ext_day, 0.09375f);
    EXPECT_EQ(m.cell_irr(1, 4).irr_ext_all, 1125.0f);
    EXPECT_EQ(m.cell_irr(1, 4).irr_ext_day, 0.28125f);
    // The basin's demand and external water of the day, cu ft.
    EXPECT_EQ(m.irr_dem, 6000.0);
    EXPECT_EQ(m.irr_ext, 3.0 * 375.0 + 1125.0);

    // Next day: the demand is the day's, the run totals grow.
    reset_day_totals(m);
    irrigation(m);
    EXPECT_EQ(m.irr_dem, 6000.0);
    EXPECT_EQ(m.irr_ext, 3.0 * 375.0 + 1125.0);
    EXPECT_EQ(m.cell_tot(1, 1).irr_gw_sum, 0.1875f);
    EXPECT_EQ(m.cell_tot(1, 4).irr_ext_sum, 0.5625f);
}

// Application shares that add to less than the whole lose the rest of the
// water on the way: a cell applying 30 % above the canopy, 10 % to the upper
// zone and 10 % to the aquifer withdraws 1,500 cu ft a day and loses 750,
// booked as the day's and the run's lost water. A console line at start-up
// names every such cell; cells whose shares add to the whole, and cells that
// are not simulated, get none.
TEST_F(IrrigatedCells, UnappliedSharesLeaveTheBasin) {
    std::ostringstream out;
    m.console = &out;
    const test::CellRef c = test::cell_at(m, 1, 2);
    c.cp.app_frac_spr = 0.3f;
    c.cp.app_frac_surf = c.cp.app_frac_lz = 0.0f;
    c.cp.app_frac_uz = 0.1f;
    c.cp.app_frac_gw = 0.1f;
    m.cell_par(1, 3).app_frac_spr = 0.0f;
    m.cell_par(1, 3).active = false;
    check_irrigation_shares(m);
    EXPECT_EQ(out.str(),
              " warning: irrigated cell (1, 2) applies 50.00 % of the water it withdraws: 50.00 % is withdrawn and "
              "never applied, and leaves the basin\n");

    irrigation(m);
    EXPECT_FLOAT_EQ(c.ci.irr_lost, 750.0f);
    EXPECT_EQ(m.cell_irr(1, 1).irr_lost, 0.0f);
    // Applied over the day: 0.4 of the 0.125 in rate on the pervious three
    // quarters in four steps, and 0.1 of the day's 0.375 in to the aquifer.
    const float applied = 0.75f * 4.0f * (c.ci.app_step_spr + c.ci.app_step_uz) + c.ci.app_gw;
    EXPECT_FLOAT_EQ(applied / 12.0f * c.cp.area + c.ci.irr_lost, c.ci.irr_vol);
    reset_day_totals(m);
    irrigation(m);
    EXPECT_EQ(c.ct.tot_irr_lost, 1500.0);
}

// The canal gives what it holds above 0.25 ft, in the first irr_nsteps
// sub-steps only; what it cannot give comes from outside.
TEST_F(IrrigatedCells, CanalWithdrawalsWithAndWithoutEnoughWater) {
    irrigation(m);
    const double ext_before = m.irr_ext;
    // Canal area 5,000 sq ft: 187.5 cu ft a step lowers a canal 0.0375 ft;
    // the low canal holds 500 cu ft above its minimum.
    const double low_depth[5] = {0.3125, 0.275, 0.25, 0.25, 0.25};
    const float low_given[5] = {187.5f, 375.0f, 500.0f, 500.0f, 500.0f};
    const float low_ext[5] = {375.0f, 375.0f, 437.5f, 625.0f, 625.0f};
    for (int k = 1; k <= 48; ++k) {
        m.step_of_day = k;
        get_irr_surfacewater_canals(m);
        const int s = std::min(k, 5) - 1;
        SCOPED_TRACE(k);
        EXPECT_NEAR(m.cell_state(1, 1).SW_depth, low_depth[s], 1e-12);
        EXPECT_EQ(m.cell_irr(1, 1).Cann_irr, low_given[s]);
        EXPECT_EQ(m.cell_irr(1, 1).irr_ext_all, low_ext[s]);
        EXPECT_NEAR(m.cell_state(1, 2).SW_depth, 2.0 - 0.0375 * std::min(k, 4), 1e-12);
    }
    const test::CellRef low = test::cell_at(m, 1, 1), wet = test::cell_at(m, 1, 2), dry = test::cell_at(m, 1, 3),
                        none = test::cell_at(m, 1, 4);
    EXPECT_EQ(wet.ci.Cann_irr, 750.0f);
    EXPECT_EQ(wet.ci.irr_ext_all, 375.0f);
    EXPECT_EQ(dry.cs.SW_depth, 0.2);
    EXPECT_EQ(dry.ci.Cann_irr, 0.0f);
    EXPECT_EQ(dry.ci.irr_ext_all, 375.0f + 750.0f);
    EXPECT_EQ(none.cs.SW_depth, 2.0);
    EXPECT_EQ(none.ci.irr_ext_all, 1125.0f);
    // Every cell's sources give its whole volume.
    for (const test::CellRef* c : {&low, &wet, &dry, &none})
        EXPECT_EQ(c->ci.Cann_irr + c->ci.irr_ext_all + c->ci.irr_gw_vol, c->ci.irr_vol);
    // In inches over the cell for the check files and the budgets.
    EXPECT_EQ(low.ci.irr_can_day, 0.125f);
    EXPECT_EQ(low.ct.irr_can_sum, 0.125f);
    EXPECT_EQ(low.ci.irr_ext_day, 0.15625f);
    EXPECT_EQ(low.ct.irr_ext_sum, 0.15625f);
    EXPECT_EQ(wet.ci.irr_can_day, 0.1875f);
    EXPECT_EQ(m.irr_ext, ext_before + 250.0 + 750.0);
}

// Several days on an irrigated cell, 30 % impervious, with rain, evaporation
// and a high water table on the last day: the stores of the land balance
// change by rain and irrigation less what leaves, the day's irrigation
// total is the irrigated depth less the aquifer's share, and the
// aquifer's share and the water drawn from it enter the recharge.
TEST(IrrigationBalance, PartlyImperviousCellClosesItsSurfaceBudget) {
    Model m;
    init_timesteps(m);
    allocate_grid(m, 1, 1);
    m.num_rainfall_ids = 1;
    m.rain_hourly.allocate(1, 24);
    m.month = 5;
    m.evap = 0.25f;
    const test::CellRef c = irrigated_cell(m, 1, 1);
    c.cp.icolrf = 1;
    c.cp.area = 40000.0f;
    c.cp.fimp = 0.3f;
    c.cp.elev = 20.0f;
    c.cp.porosity = 0.2f;
    c.cl.pet_coef(5) = 1.0f;
    c.cl.icept_cap = 0.1f;
    c.cl.uz_nominal = 0.9f;
    c.cl.lz_nominal = 6.0f;
    c.cl.infil_index = 0.05f;
    c.cl.infil_ratio = 1.8f;
    c.cl.infil_exp = 2.0f;
    c.cl.ifw_index = 2.0f;
    c.cl.ifw_recess = 0.3f;
    c.cl.lz_et_par = 0.4f;
    c.cl.ovl_n = 0.2f;
    c.cl.ovl_n_imp = 0.05f;
    c.cl.ovl_len = 5000.0f;
    c.cl.ovl_slope = 0.02f;
    c.cl.ret_cap = 0.05f;
    c.cp.irr_thresh = 8.0f;
    c.cp.irr_factor = 0.05f;
    c.cp.irr_rate = 0.02f;
    c.cp.src_frac_gw = 0.5f;
    c.cp.app_frac_spr = 0.4f;
    c.cp.app_frac_surf = 0.1f;
    c.cp.app_frac_uz = 0.2f;
    c.cp.app_frac_lz = 0.2f;
    c.cp.app_frac_gw = 0.1f;
    init_pw(m);

    auto pervious = [&] { return static_cast<double>(c.cs.icept) + c.cs.surs + c.cs.ifws + c.cs.uzs + c.cs.lzs; };
    auto impervious = [&] { return static_cast<double>(c.cs.ret_store) + c.cs.surs_imp; };
    auto whole = [&] { return pervious() * 0.7 + impervious() * 0.3; };
    const double start = whole();
    double irrigated = 0.0;
    for (int day = 1; day <= 4; ++day) {
        SCOPED_TRACE(day);
        for (int h = 1; h <= 24; ++h) m.rain_hourly(1, h) = day == 2 && h >= 8 && h <= 12 ? 0.3f : 0.0f;
        c.cs.gwhgt = day == 4 ? 19.9 : 10.0;
        reset_day_totals(m);
        irrigation(m);
        highwatertable(m);
        EXPECT_EQ(c.cs.high_wt, day == 4);
        EXPECT_GT(c.ci.irr_nsteps, 0);
        m.step_of_day = 0;
        for (int h = 1; h <= 24; ++h)
            for (int s = 1; s <= 2; ++s) {
                m.step_of_day += 1;
                land_step(m, h);
            }
        add_day_to_run_totals(m);
        // Withdrawn = applied to the land + applied to the aquifer.
        EXPECT_NEAR(c.cd.irrigation, 0.9 * c.ci.irr_depth, 1e-6);
        EXPECT_NEAR(c.ci.irr_vol, (c.cd.irrigation + c.ci.app_gw) / 12.0 * 40000.0, 1e-3);
        irrigated += c.cd.irrigation;
        const double percolation = c.cd.rech;
        assemble_recharge(m);
        EXPECT_NEAR(c.cd.rech, percolation + c.ci.app_gw / 12.0 - c.ci.irr_gw_vol / 40000.0, 1e-9);
    }
    EXPECT_GT(c.ct.tot_runoff, 0.0);
    EXPECT_GT(c.ct.tot_infil, 0.0);
    EXPECT_NEAR(c.ct.tot_irr, irrigated, 1e-9);
    // Rounding of 192 steps of float stores; booking the irrigation at
    // (1 - fimp) twice would leave 0.3 x 0.7 of it (some 0.1 in) here.
    const double net = c.ct.tot_rain + c.ct.tot_irr - c.ct.tot_et - c.ct.tot_runoff - c.ct.tot_ifwo - c.ct.tot_infil;
    EXPECT_NEAR(whole() - start, net, 1e-5);
}

// The water table is high when the head reaches the depth that the soil
// water fills at the aquifer's porosity: 1.5 in at 0.25 is 0.5 ft below a
// land surface of 20 ft.
TEST(HighWaterTable, FlagsOfActiveCells) {
    const struct {
        double head;
        bool active, flagged;
    } cases[] = {
        {19.5, true, true},     // at the threshold
        {19.75, true, true},    // above
        {19.499, true, false},  // just below
        {25.0, false, false},   // inactive: cleared, never set
    };
    Model m;
    allocate_grid(m, 4, 1);
    for (int i = 1; i <= 4; ++i) {
        const test::CellRef c = test::cell_at(m, i, 1);
        c.cp.active = cases[i - 1].active;
        c.cp.elev = 20.0f;
        c.cp.porosity = 0.25f;
        c.cs.uzs = 0.5f;
        c.cs.lzs = 1.0f;
        c.cs.gwhgt = cases[i - 1].head;
        c.cs.high_wt = !cases[i - 1].flagged;
    }
    highwatertable(m);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(m.cell_state(i, 1).high_wt, cases[i - 1].flagged) << i;
}

}  // namespace
}  // namespace tavo

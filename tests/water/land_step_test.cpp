// The land pass of the sub-step (land_step) around the two balances:
// blending the pervious and impervious results, the basin's land totals of
// a step, threads, and the end-of-day check of the land storages.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "core/errors.h"
#include "core/init_numerics.h"
#include "core/model.h"
#include "core/parallel.h"
#include "water/land_cells.h"
#include "test_support.h"
#include "water/water.h"

namespace tavo {
namespace {

// The blending that the land pass applies to each active cell after its two
// balances, on the same pervious and impervious results with impervious
// fractions 0, 0.25 and 1; the expected values are worked by hand.
TEST(LandStep, BlendingByTheImperviousFraction) {
    const float fimp[3] = {0.0f, 0.25f, 1.0f};
    struct Want {
        double surf, perc, ifw, et, supply;
    } want[3] = {
        {1.2, 0.6, 0.3, 0.024, 0.5},        // no impervious part: the pervious results stand
        {1.5, 0.45, 0.225, 0.021, 0.55},    // a quarter impervious
        {2.4, 0.0, 0.0, 0.012, 0.7},        // fully impervious: no percolation or interflow
    };
    for (int k = 0; k < 3; ++k) {
        cell_step_type c;
        c.surf_out = 1.2f;
        c.perc_step = 0.6f;
        c.ifw_out = 0.3f;
        c.et_step = 0.024f;
        c.supply = 0.5f;
        c.pet_step = 0.03f;
        c.surf_out_imp = 2.4f;
        c.evap_imp = 0.012f;
        c.supply_imp = 0.7f;
        cell_lday_type d;
        blend_land_cell(fimp[k], c, d);
        const Want& w = want[k];
        EXPECT_NEAR(d.surf_runoff, w.surf, 1e-6) << k;
        EXPECT_NEAR(d.percolation, w.perc, 1e-6) << k;
        EXPECT_NEAR(d.interflow, w.ifw, 1e-6) << k;
        EXPECT_NEAR(d.ET, w.et, 1e-7) << k;
        EXPECT_NEAR(d.PET, 0.03, 1e-7) << k;  // pervious potential evaporation, never blended
        EXPECT_NEAR(c.supply, w.supply, 1e-6) << k;
        // The step's fluxes go on in feet; percolation recharges the aquifer.
        EXPECT_NEAR(c.surf_out, w.surf / 12.0, 1e-7) << k;
        EXPECT_NEAR(c.perc_step, w.perc / 12.0, 1e-7) << k;
        EXPECT_NEAR(c.ifw_out, w.ifw / 12.0, 1e-7) << k;
        EXPECT_NEAR(c.et_step, w.et / 12.0, 1e-8) << k;
        EXPECT_NEAR(d.rech, w.perc / 12.0, 1e-7) << k;
    }
}

// The land pass records the runoff and percolation of each active cell for
// the basin totals, in cubic feet; an inactive cell is neither blended nor
// counted, even when its impervious part runs off. Here every canopy holds
// all the rain; a fully impervious cell whose surface drains without
// friction sends its rain on at once (6 in, 0.5 ft over 1,000 sq ft, in each
// of two steps), and a pervious cell whose surface water (0.06 in) all
// infiltrates sends half of it on to the aquifer (0.0025 ft over 1,000 sq
// ft, in the first step).
TEST(LandStep, BasinTotalsOfActiveCellsInCubicFeet) {
    Model m;
    allocate_grid(m, 3, 1);
    init_timesteps(m);
    for (int i = 1; i <= 3; ++i) {
        test::CellRef c = test::cell_at(m, i, 1);
        c.cp.active = i != 3;
        c.cp.area = 1000.0f;
        test::hand_pervious_part(c);
        c.cl.icept_cap = 100.0f;
        c.cl.ovl_out_coef_imp = std::numeric_limits<float>::infinity();
    }
    m.cell_par(1, 1).fimp = 1.0f;
    m.cell_state(2, 1).surs = 0.06f;
    m.cell_par(3, 1).fimp = 1.0f;
    m.cell_step(3, 1).supply_imp = 6.0f;
    m.basin_flux.fill(0.0f);
    test::land_pass(m, 6.0f, 0.0f);
    add_land_basin_flux(m);
    m.step_of_day = 2;
    land_step(m, 1);
    add_land_basin_flux(m);
    EXPECT_EQ(m.basin_flux(6), 1000.0f);
    EXPECT_NEAR(m.basin_flux(7), 2.5f, 1e-5f);
    // The inactive cell ran off, but only its impervious step record shows it.
    EXPECT_EQ(m.cell_step(3, 1).surf_out_imp, 6.0f);
    EXPECT_EQ(m.cell_step(3, 1).surf_out, 0.0f);
    EXPECT_EQ(m.cell_lday(3, 1), cell_lday_type{});
}

// A grid of unlike cells (impervious shares, a storage-outflow table,
// irrigation, a high water table, an inactive cell with an impervious part;
// 35 kinds repeated along the columns, enough cells for four threads to
// take the land pass) through two days of sub-steps whose months differ.
// The land pass on several threads leaves every record and the basin
// totals exactly as on one thread, and each day's first step takes that
// day's potential evaporation.
constexpr int kLandRows = 5, kLandColumns = 4 * kCellWork.per_thread / kLandRows;

struct LandRun {
    Model m;
    explicit LandRun(int threads) {
        init_timesteps(m);
        m.threads = threads;
        allocate_grid(m, kLandRows, kLandColumns);
        m.num_rainfall_ids = 2;
        m.rain_hourly.allocate(2, 24);
        m.evap = 0.25f;
        for (int j = 1; j <= kLandColumns; ++j)
            for (int i = 1; i <= kLandRows; ++i) {
                test::CellRef c = test::cell_at(m, i, j);
                const int k = (i + kLandRows * (j - 1) - 1) % 35 + 1;
                c.cp.active = i + kLandRows * (j - 1) != 9;
                c.cp.icolrf = 1 + k % 2;
                c.cp.area = 1000.0f * static_cast<float>(k);
                c.cp.fimp = static_cast<float>(k % 4) * 0.25f;
                c.cl.pet_coef(5) = 0.8f;
                c.cl.pet_coef(6) = 1.2f + 0.01f * static_cast<float>(k);
                c.cl.icept_cap = 0.1f;
                c.cl.uz_nominal = 0.5f + 0.05f * static_cast<float>(k % 5);
                c.cl.lz_nominal = 6.0f;
                c.cl.infil_index = 0.05f + 0.01f * static_cast<float>(k % 3);
                c.cl.infil_ratio = 1.8f;
                c.cl.infil_exp = 2.0f;
                c.cl.ifw_index = 2.0f;
                c.cl.ifw_recess = 0.1f + 0.1f * static_cast<float>(k % 4);
                c.cl.lz_et_par = 0.4f;
                c.cl.ovl_n = 0.2f;
                c.cl.ovl_n_imp = 0.05f;
                c.cl.ovl_len = 3000.0f + 100.0f * static_cast<float>(k);
                c.cl.ovl_slope = 0.02f;
                c.cl.ret_cap = 0.05f;
                if (k % 6 == 0) {
                    c.ci.irr_nsteps = 3;
                    c.ci.app_step_spr = 0.02f;
                    c.ci.app_step_surf = 0.01f;
                    c.ci.app_step_uz = 0.005f;
                    c.ci.app_step_lz = 0.004f;
                }
            }
        init_pw(m);
        // Cell 3 routes its surface water by table.
        cell_land_type& table = m.cell_land(3, 1);
        table.ovl_opt = 3;
        table.ovl_tab_n = 3;
        const float x[3] = {0.0f, 0.2f, 1.0f}, y[3] = {0.0f, 0.02f, 0.4f};
        for (int n = 1; n <= 3; ++n) {
            table.ovl_tab_x(n) = x[n - 1];
            table.ovl_tab_y(n) = y[n - 1];
        }
        m.cell_state(2, 3).high_wt = true;
        // The inactive cell keeps an impervious supply of its own.
        m.cell_par(4, 2).fimp = 0.5f;
        m.cell_step(4, 2).supply_imp = 0.01f;
        m.cell_state(4, 2).surs_imp = 0.2f;
    }
    void day(int month) {
        m.month = month;
        for (int h = 1; h <= 24; ++h) {
            m.rain_hourly(1, h) = h >= 6 && h <= 10 ? 0.3f : 0.0f;
            m.rain_hourly(2, h) = month == 6 ? 0.02f * static_cast<float>(h % 3) : 0.0f;
        }
        m.basin_flux.fill(0.0f);
        m.step_of_day = 0;
        for (int h = 1; h <= 24; ++h)
            for (int s = 1; s <= 2; ++s) {
                m.step_of_day += 1;
                land_step(m, h);
                add_land_basin_flux(m);
            }
    }
};

TEST(LandStep, ThreadsLeaveEveryCellAsOneThreadDoes) {
    LandRun one(1), four(4);
    for (int month : {5, 6}) {
        SCOPED_TRACE(month);
        one.day(month);
        four.day(month);
        // The day's potential evaporation, per sub-step, from the month of
        // that day (not the month of the first day).
        EXPECT_EQ(one.m.cell_step(1, 1).pet_step, 0.25f * one.m.cell_land(1, 1).pet_coef(month) / 48.0f);
        EXPECT_EQ(one.m.basin_flux(6), four.m.basin_flux(6));
        EXPECT_EQ(one.m.basin_flux(7), four.m.basin_flux(7));
        EXPECT_GT(one.m.basin_flux(6), 0.0f);
        for (int j = 1; j <= kLandColumns; ++j)
            for (int i = 1; i <= kLandRows; ++i) {
                SCOPED_TRACE(::testing::Message() << "cell (" << i << ", " << j << ")");
                EXPECT_TRUE(one.m.cell_state(i, j) == four.m.cell_state(i, j));
                EXPECT_TRUE(one.m.cell_step(i, j) == four.m.cell_step(i, j));
                EXPECT_TRUE(one.m.cell_day(i, j) == four.m.cell_day(i, j));
            }
    }
    // The inactive cell's impervious part is still balanced on the supply
    // it holds (it has no outflow coefficient, so its surface fills), the
    // irrigated cells took their water and the table cell ran off.
    EXPECT_GT(one.m.cell_state(4, 2).surs_imp, 0.2f);
    EXPECT_GT(one.m.cell_day(1, 2).irrigation, 0.0);
    EXPECT_GT(one.m.cell_day(3, 1).surf_runoff, 0.0);
}

// At the end of a day every land storage of every active cell must be a
// finite number; the first that is not (in storage order) stops the run,
// naming the cell, the day and the storage.
TEST(LandStep, StoragesThatAreNoLongerFiniteStopTheRun) {
    std::ostringstream out;
    Model m(tavo_behaviours(), out);
    allocate_grid(m, 2, 2);
    m.date_text = "01/05/2000 ";
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) m.cell_par(i, j).active = true;
    EXPECT_NO_THROW(check_land_storages(m));

    const float inf = std::numeric_limits<float>::infinity();
    m.cell_par(2, 2).active = false;
    m.cell_state(2, 2).uzs = inf;  // inactive: never simulated, never checked
    EXPECT_NO_THROW(check_land_storages(m));
    m.cell_state(1, 2).surs_imp = std::numeric_limits<float>::quiet_NaN();
    m.cell_state(2, 1).lzs = -inf;
    const std::string expected = "cell (2, 1): the lower-zone storage lzs is -Infinity at the end of the day 01/05/2000, "
                                 "not a finite number";
    EXPECT_EQ(test::error_of<StopRun>([&] { check_land_storages(m); }), expected);
    EXPECT_EQ(out.str(), " " + expected + "\n");
    m.cell_state(2, 1).lzs = 1.0f;
    EXPECT_EQ(test::error_of<StopRun>([&] { check_land_storages(m); }),
              "cell (1, 2): the impervious surface detention storage surs_imp is NaN at the end of the day 01/05/2000, not "
              "a finite number");
}

}  // namespace
}  // namespace tavo

// The cell work around the land balances: blending the pervious and
// impervious results, and the basin's land totals of a step.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "core/errors.h"
#include "core/model.h"
#include "test_support.h"
#include "water/water.h"

namespace tavo {
namespace {

// Three cells with the same pervious and impervious results and impervious
// fractions 0, 0.25 and 1; the expected values are worked by hand.
TEST(LandStep, BlendingByTheImperviousFraction) {
    Model m;
    allocate_grid(m, 1, 3);
    const float fimp[3] = {0.0f, 0.25f, 1.0f};
    for (int j = 1; j <= 3; ++j) {
        test::CellRef c = test::cell_at(m, 1, j);
        c.cp.active = true;
        c.cp.fimp = fimp[j - 1];
        c.cst.surf_out = 1.2f;
        c.cst.perc_step = 0.6f;
        c.cst.ifw_out = 0.3f;
        c.cst.et_step = 0.024f;
        c.cst.supply = 0.5f;
        c.cst.pet_step = 0.03f;
        c.cst.surf_out_imp = 2.4f;
        c.cst.evap_imp = 0.012f;
        c.cst.supply_imp = 0.7f;
    }
    blend_land_fluxes(m);
    struct Want {
        double surf, perc, ifw, et, supply;
    } want[3] = {
        {1.2, 0.6, 0.3, 0.024, 0.5},        // no impervious part: the pervious results stand
        {1.5, 0.45, 0.225, 0.021, 0.55},    // a quarter impervious
        {2.4, 0.0, 0.0, 0.012, 0.7},        // fully impervious: no percolation or interflow
    };
    for (int j = 1; j <= 3; ++j) {
        const test::CellRef c = test::cell_at(m, 1, j);
        const Want& w = want[j - 1];
        EXPECT_NEAR(c.cd.surf_runoff, w.surf, 1e-6) << j;
        EXPECT_NEAR(c.cd.percolation, w.perc, 1e-6) << j;
        EXPECT_NEAR(c.cd.interflow, w.ifw, 1e-6) << j;
        EXPECT_NEAR(c.cd.ET, w.et, 1e-7) << j;
        EXPECT_NEAR(c.cd.PET, 0.03, 1e-7) << j;  // pervious potential evaporation, never blended
        EXPECT_NEAR(c.cst.supply, w.supply, 1e-6) << j;
        // The step's fluxes go on in feet; percolation recharges the aquifer.
        EXPECT_NEAR(c.cst.surf_out, w.surf / 12.0, 1e-7) << j;
        EXPECT_NEAR(c.cst.perc_step, w.perc / 12.0, 1e-7) << j;
        EXPECT_NEAR(c.cst.ifw_out, w.ifw / 12.0, 1e-7) << j;
        EXPECT_NEAR(c.cst.et_step, w.et / 12.0, 1e-8) << j;
        EXPECT_NEAR(c.cd.rech, w.perc / 12.0, 1e-7) << j;
    }
}

// Inactive cells are neither blended nor counted in the basin totals.
TEST(LandStep, BasinTotalsOfActiveCellsInCubicFeet) {
    Model m;
    allocate_grid(m, 2, 1);
    for (int i = 1; i <= 2; ++i) {
        test::CellRef c = test::cell_at(m, i, 1);
        c.cp.active = i == 1;
        c.cp.area = 1000.0f;
        c.cst.surf_out = 6.0f;  // in: 0.5 ft once blended
        c.cst.ifw_out = 3.0f;
        c.cst.perc_step = 1.5f;
    }
    blend_land_fluxes(m);
    add_land_basin_flux(m);
    add_land_basin_flux(m);
    EXPECT_EQ(m.basin_flux(6), 1500.0f);
    EXPECT_EQ(m.basin_flux(7), 250.0f);
    EXPECT_EQ(m.cell_step(2, 1).surf_out, 6.0f);
    EXPECT_EQ(m.cell_day(2, 1).surf_runoff, 0.0);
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
    const std::string expected = "cell (2, 1): the lower-zone storage lzs is -Infinity at the end of 01/05/2000, "
                                 "not a finite number";
    EXPECT_EQ(test::error_of<StopRun>([&] { check_land_storages(m); }), expected);
    EXPECT_EQ(out.str(), " " + expected + "\n");
    m.cell_state(2, 1).lzs = 1.0f;
    EXPECT_EQ(test::error_of<StopRun>([&] { check_land_storages(m); }),
              "cell (1, 2): the impervious surface detention storage surs_imp is NaN at the end of 01/05/2000, not "
              "a finite number");
}

}  // namespace
}  // namespace tavo

// Impervious land balance, through the land pass of the sub-step
// (land_step) on a one- or few-cell model: retention, surface detention and
// outflow, evaporation, and which cells have their impervious part balanced.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/init_numerics.h"
#include "core/model.h"
#include "water/water.h"
#include "test_support.h"

namespace tavo {
namespace {

// One cell, a quarter impervious (its pervious part balanced beside it),
// with the coefficients of roughness 0.05 on a 1 % slope over 5000 ft and a
// retention capacity of 0.05 in.
struct ImperviousCell : ::testing::Test {
    Model m;
    void SetUp() override {
        allocate_grid(m, 1, 1);
        init_timesteps(m);
        test::CellRef c = cell();
        c.cp.active = true;
        c.cp.fimp = 0.25f;
        test::hand_pervious_part(c);
        c.cl.ret_cap = 0.05f;
        c.cl.ovl_det_coef_imp = 1.0736816f;
        c.cl.ovl_out_coef_imp = 0.408f;
    }
    test::CellRef cell() { return test::cell_at(m, 1, 1); }
};

TEST_F(ImperviousCell, RetentionAtBelowAndAboveCapacity) {
    struct Case {
        const char* what;
        float ret_store, supply, surs, pet;
        float ret_after, surs_after, outflow, evap;
    };
    const Case cases[] = {
        // Below capacity: the supply is retained; the surface drains at
        // 1.6 times its storage, 0.408 x 0.16^1.67.
        {"below", 0.01f, 0.02f, 0.1f, 0.005f, 0.025f, 0.080877677f, 0.019122321f, 0.005f},
        // At capacity: the whole supply goes to the surface, where it drains
        // from a storage below its equilibrium with that supply.
        {"at", 0.05f, 0.02f, 0.0f, 0.005f, 0.045f, 0.019813335f, 0.00018666465f, 0.005f},
        // Above: the retention fills up and spills the rest; evaporation
        // empties it but takes nothing from the surface.
        {"above", 0.04f, 0.02f, 0.5f, 0.1f, 0.0f, 0.22421649f, 0.2857835f, 0.05f},
    };
    for (const Case& k : cases) {
        SetUp();
        test::CellRef c = cell();
        c.cs.ret_store = k.ret_store;
        c.cs.surs_imp = k.surs;
        test::land_pass(m, k.supply, k.pet);
        SCOPED_TRACE(k.what);
        EXPECT_EQ(c.cst.supply_imp, k.supply);
        EXPECT_EQ(c.cst.pet_imp, k.pet);
        EXPECT_NEAR(c.cs.ret_store, k.ret_after, 1e-8f);
        EXPECT_NEAR(c.cs.surs_imp, k.surs_after, 1e-7f);
        EXPECT_NEAR(c.cst.surf_out_imp, k.outflow, 1e-7f);
        EXPECT_NEAR(c.cst.evap_imp, k.evap, 1e-9f);
    }
}

TEST_F(ImperviousCell, OutflowNeverExceedsTheSurfaceWater) {
    test::CellRef c = cell();
    c.cl.ovl_out_coef_imp = 1000.0f;
    c.cs.ret_store = 0.05f;
    c.cs.surs_imp = 0.2f;
    test::land_pass(m, 0.3f, 0.0f);
    EXPECT_NEAR(c.cst.surf_out_imp, 0.5f, 1e-7f);
    EXPECT_EQ(c.cs.surs_imp, 0.0f);

    // No roughness: an infinite coefficient drains a wet surface and takes
    // nothing (not inf x 0) from a dry one.
    for (float surs : {0.2f, 0.0f}) {
        SetUp();
        c.cl.ovl_out_coef_imp = std::numeric_limits<float>::infinity();
        c.cl.ovl_det_coef_imp = 0.0f;
        c.cs.surs_imp = surs;
        test::land_pass(m, 0.0f, 0.0f);
        EXPECT_EQ(c.cst.surf_out_imp, surs);
        EXPECT_EQ(c.cs.surs_imp, 0.0f);
    }
}

// Only a positive impervious fraction is balanced, and the active flag is
// not looked at: an inactive cell gets no rain, but balances the impervious
// supply it holds.
TEST_F(ImperviousCell, WhichCellsAreBalanced) {
    allocate_grid(m, 3, 1);
    for (int i = 1; i <= 3; ++i) {
        test::CellRef c = test::cell_at(m, i, 1);
        test::hand_pervious_part(c);
        c.cl.ret_cap = 0.05f;
        c.cl.ovl_out_coef_imp = 0.408f;
        c.cst.supply_imp = 0.1f;
        c.cst.surf_out_imp = 7.0f;
        c.cst.evap_imp = 7.0f;
    }
    m.cell_par(1, 1).active = true;  // fimp 0
    m.cell_par(2, 1).active = false;
    m.cell_par(2, 1).fimp = 0.5f;
    m.cell_par(3, 1).active = true;
    m.cell_par(3, 1).fimp = 0.5f;
    test::land_pass(m, 0.1f, 0.0f);
    const test::CellRef c = test::cell_at(m, 1, 1);
    EXPECT_EQ(c.cs.ret_store, 0.0f);
    EXPECT_EQ(c.cs.surs_imp, 0.0f);
    EXPECT_EQ(c.cst.supply_imp, 0.1f);
    EXPECT_EQ(c.cst.surf_out_imp, 7.0f);
    EXPECT_EQ(c.cst.evap_imp, 7.0f);
    EXPECT_EQ(m.cell_state(2, 1).ret_store, 0.05f);
    EXPECT_EQ(m.cell_state(3, 1).ret_store, 0.05f);
    EXPECT_NE(m.cell_step(2, 1).surf_out_imp, 7.0f);
}

}  // namespace
}  // namespace tavo

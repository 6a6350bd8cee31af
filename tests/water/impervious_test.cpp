// Impervious land balance: retention, surface detention and outflow,
// evaporation; and the build-up and wash-off routines kept beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/init_numerics.h"
#include "core/model.h"
#include "water/water.h"
#include "test_support.h"

namespace tavo {
namespace {

// One cell, a quarter impervious, with the coefficients of roughness 0.05 on
// a 1 % slope over 5000 ft and a retention capacity of 0.05 in.
struct ImperviousCell : ::testing::Test {
    Model m;
    void SetUp() override {
        m.num_i = 1;
        m.num_j = 1;
        allocate_grid(m, 1, 1);
        init_timesteps(m);
        test::CellRef c = cell();
        c.cp.active = true;
        c.cp.fimp = 0.25f;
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
        c.cst.supply_imp = k.supply;
        c.cs.surs_imp = k.surs;
        c.cst.pet_imp = k.pet;
        imperv(m);
        SCOPED_TRACE(k.what);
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
    c.cst.supply_imp = 0.3f;
    c.cs.surs_imp = 0.2f;
    imperv(m);
    EXPECT_NEAR(c.cst.surf_out_imp, 0.5f, 1e-7f);
    EXPECT_EQ(c.cs.surs_imp, 0.0f);

    // No roughness: an infinite coefficient drains a wet surface and takes
    // nothing (not inf x 0) from a dry one.
    for (float surs : {0.2f, 0.0f}) {
        SetUp();
        c.cl.ovl_out_coef_imp = std::numeric_limits<float>::infinity();
        c.cl.ovl_det_coef_imp = 0.0f;
        c.cs.surs_imp = surs;
        imperv(m);
        EXPECT_EQ(c.cst.surf_out_imp, surs);
        EXPECT_EQ(c.cs.surs_imp, 0.0f);
    }
}

// Only a positive impervious fraction is balanced; the active flag is not
// looked at.
TEST_F(ImperviousCell, WhichCellsAreBalanced) {
    allocate_grid(m, 3, 1);
    m.num_i = 3;
    for (int i = 1; i <= 3; ++i) {
        test::CellRef c = test::cell_at(m, i, 1);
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
    const cell_state_type state = m.cell_state(1, 1);
    const cell_step_type step = m.cell_step(1, 1);
    imperv(m);
    EXPECT_EQ(m.cell_state(1, 1), state);
    EXPECT_EQ(m.cell_step(1, 1), step);
    EXPECT_EQ(m.cell_state(2, 1).ret_store, 0.05f);
    EXPECT_EQ(m.cell_state(3, 1).ret_store, 0.05f);
    EXPECT_NE(m.cell_step(2, 1).surf_out_imp, 7.0f);
}

TEST_F(ImperviousCell, SolidsBuildUpAndWashOff) {
    m.month = 3;
    test::CellRef c = cell();
    c.cs.imp_solids = 10.0f;
    c.cq.imp_solids_loss(3) = 0.1f;
    c.cq.imp_solids_accum(3) = 2.0f;
    c.cq.imp_wash_coef = 0.5f;
    c.cq.imp_wash_exp = 1.5f;
    float out[6] = {1, 1, 1, 1, 1, 1};
    // 0.9 x 10 + 2 builds up; 0.5 x (0.2 / 0.5)^1.5 washes off.
    imp_sed(m, 1, 1, 0.2f, out[0], out[1], out[2], out[3], out[4], out[5]);
    EXPECT_NEAR(c.cs.imp_solids, 10.8735089f, 1e-6f);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(out[k], 28.3f * 0.2f / 12.0f);
    for (int k = 3; k < 6; ++k) EXPECT_EQ(out[k], 28.3f);

    // The wash-off cannot take more than the store.
    c.cq.imp_wash_coef = 100.0f;
    imp_sed(m, 1, 1, 0.2f, out[0], out[1], out[2], out[3], out[4], out[5]);
    EXPECT_EQ(c.cs.imp_solids, 0.0f);

    // Without runoff nothing changes and every output is 0.
    c.cs.imp_solids = 10.0f;
    imp_sed(m, 1, 1, 0.0f, out[0], out[1], out[2], out[3], out[4], out[5]);
    EXPECT_EQ(c.cs.imp_solids, 10.0f);
    for (float v : out) EXPECT_EQ(v, 0.0f);
}

TEST_F(ImperviousCell, ConstituentsBuildUpAndWashOff) {
    m.month = 3;
    test::CellRef c = cell();
    c.cs.imp_wq_store(1) = 1.0f;
    c.cs.imp_wq_store(2) = 0.5f;
    c.cq.imp_wq_rate(1) = 2.0f;
    c.cq.imp_wq_rate(2) = 0.0f;
    c.cq.imp_wq_tab2(1, 3) = 0.2f;
    c.cq.imp_wq_tab1(1, 3) = 0.5f;
    c.cq.imp_wq_tab1(2, 3) = 1.0f;
    float out[4] = {1, 1, 1, 1};
    // Store 1: 1 + 0.2 x 0.5 + 0.5 x 0.4 = 1.3, of which 1 - exp(-0.2 x 2)
    // washes off; store 2 gains 0.4 and, with rate 0, keeps it.
    imp_wqual(m, 1, 1, 0.2f, 0.4f, out[0], out[1], out[2], out[3]);
    EXPECT_NEAR(c.cs.imp_wq_store(1), 0.87141606f, 1e-6f);
    EXPECT_NEAR(c.cs.imp_wq_store(2), 0.9f, 1e-7f);
    EXPECT_FLOAT_EQ(out[0], 28.3f * 0.2f / 12.0f);
    EXPECT_FLOAT_EQ(out[1], 28.3f * 0.2f / 12.0f);
    EXPECT_EQ(out[2], 28.3f);
    EXPECT_EQ(out[3], 28.3f);

    imp_wqual(m, 1, 1, -0.1f, 0.4f, out[0], out[1], out[2], out[3]);
    EXPECT_NEAR(c.cs.imp_wq_store(2), 0.9f, 1e-7f);
    for (float v : out) EXPECT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace tavo

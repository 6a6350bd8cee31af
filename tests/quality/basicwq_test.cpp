// Basic decay of canal water and reaches in one sub-step.
#include <gtest/gtest.h>

#include <cmath>

#include "core/model.h"
#include "core/units.h"
#include "quality/quality.h"
#include "test_support.h"

namespace tavo {
namespace {

struct BasicDecay : ::testing::Test {
    Model m;
    void SetUp() override {
        m.basic_wq = true;
        m.nwq = 5;
        m.decay_floor(1) = 0.1f;
        m.decay_floor(2) = 0.01f;
    }
};

// Factors 2 to 5 of 0.5, 0.25, 0.5, 0.5 (factor 1, were it applied, would
// empty the water). Above the floors: PN kept, PP halved, SN quartered, SP
// and TSS halve their excess over 0.1 and 0.01. Below the floors: both rise
// to the floor exactly.
TEST_F(BasicDecay, ReachesDecayTowardTheFloors) {
    m.nreach = 2;
    allocate_reaches(m, 2);
    const float start[2][9] = {{0, 7.0f, 8.0f, 8.0f, 1.1f, 0.51f, 5.0f, 5.0f, 5.0f},
                               {0, 7.0f, 0.0f, 0.0f, 0.05f, 0.0f, 5.0f, 5.0f, 5.0f}};
    const float want[2][9] = {{0, 7.0f, 4.0f, 2.0f, 0.6f, 0.26f, 5.0f, 5.0f, 5.0f},
                              {0, 7.0f, 0.0f, 0.0f, 0.1f, 0.01f, 5.0f, 5.0f, 5.0f}};
    for (int n = 1; n <= 2; ++n) {
        reach_wq_type& q = m.reach_wq(n);
        q.decay_factor(1) = 0.0f;
        q.decay_factor(2) = 0.5f;
        q.decay_factor(3) = 0.25f;
        q.decay_factor(4) = 0.5f;
        q.decay_factor(5) = 0.5f;
        for (int k = 1; k <= 8; ++k) m.reach_state(n).conc(k) = start[n - 1][k];
    }
    m.reach_state(0).conc.fill(3.0f);  // the outfall is not a water body
    decaybasic(m);
    for (int n = 1; n <= 2; ++n)
        for (int k = 1; k <= 8; ++k) EXPECT_FLOAT_EQ(m.reach_state(n).conc(k), want[n - 1][k]) << n << " k " << k;
    EXPECT_EQ(m.reach_state(2).conc(4), 0.1f);
    EXPECT_EQ(m.reach_state(2).conc(5), 0.01f);
    EXPECT_EQ(m.reach_state(0).conc(2), 3.0f);

    // A half-life of 48 sub-steps halves the excess in a day.
    m.reach_wq(1).decay_factor(4) = half_life_factor(48.0f);
    m.reach_state(1).conc(4) = 2.1f;
    for (int s = 0; s < 48; ++s) decaybasic(m);
    EXPECT_NEAR(m.reach_state(1).conc(4), 1.1f, 1e-5f);
}

// Canal water decays in canal and reach-canal cells only, whatever the
// cell's state; the canal factors of PP and SN keep them.
TEST_F(BasicDecay, CanalWaterOfCanalAndReachCanalCells) {
    test::hand_grid(m, 5, 1);
    const char features[] = {'C', 'R', 'S', 'G', 'C'};
    for (int i = 1; i <= 5; ++i) {
        test::CellRef c = test::list_cell(m, i, 1);
        c.cp.feature = features[i - 1];
        c.cq.decay_factor(2) = 1.0f;
        c.cq.decay_factor(3) = 1.0f;
        c.cq.decay_factor(4) = 0.5f;
        c.cq.decay_factor(5) = 0.5f;
        for (int k = 1; k <= 16; ++k) c.cs.canal_conc(k) = 2.1f;
    }
    m.cell_par(5, 1).active = false;
    decaybasic(m);
    for (int i = 1; i <= 5; ++i) {
        const test::CellRef c = test::cell_at(m, i, 1);
        const bool decays = features[i - 1] == 'C' || features[i - 1] == 'R';
        EXPECT_EQ(c.cs.canal_conc(1), 2.1f) << i;
        EXPECT_EQ(c.cs.canal_conc(2), 2.1f) << i;
        EXPECT_EQ(c.cs.canal_conc(3), 2.1f) << i;
        EXPECT_FLOAT_EQ(c.cs.canal_conc(4), decays ? 1.1f : 2.1f) << i;
        EXPECT_FLOAT_EQ(c.cs.canal_conc(5), decays ? 1.055f : 2.1f) << i;
        for (int k = 6; k <= 16; ++k) EXPECT_EQ(c.cs.canal_conc(k), 2.1f) << i;
    }
}

TEST_F(BasicDecay, LocalStorageAndRunsWithoutVariables) {
    test::hand_grid(m, 2, 1);
    for (int i = 1; i <= 2; ++i) {
        test::CellRef c = test::list_cell(m, i, 1);
        c.cs.ls_conc.fill(4.0f);
        c.cq.ls_decay.fill(kLn2);
        c.cq.ls_decay(2) = 0.0f;
    }
    m.cell_par(1, 1).ls_rel = 1.0f;
    decaybasic(m);
    const test::CellRef c = test::cell_at(m, 1, 1);
    EXPECT_EQ(c.cs.ls_conc(1), 4.0f);
    EXPECT_EQ(c.cs.ls_conc(2), 4.0f);
    for (int k = 3; k <= 5; ++k) EXPECT_FLOAT_EQ(c.cs.ls_conc(k), 2.0f) << k;
    EXPECT_EQ(c.cs.ls_conc(6), 4.0f);
    EXPECT_EQ(test::cell_at(m, 2, 1).cs.ls_conc(3), 4.0f);  // no release: not decayed

    // With fewer than two variables nothing changes.
    m.nwq = 1;
    m.cell_par(2, 1).feature = 'C';
    decaybasic(m);
    EXPECT_FLOAT_EQ(c.cs.ls_conc(3), 2.0f);
    EXPECT_EQ(test::cell_at(m, 2, 1).cs.canal_conc(4), 0.0f);
}

}  // namespace
}  // namespace tavo

// Advanced kinetics of canal water, in both builds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/model.h"
#include "core/units.h"
#include "kinetics_block.h"
#include "quality/quality.h"
#include "test_support.h"

namespace tavo {
namespace {

using test::hand_block;
using test::kHandConc;

// A grid of 3 x 2 cells and two reaches 4 ft deep. Canals 4 ft deep with
// the hand block and concentrations lie in cells (1, 1), (2, 1) (an
// inactive cell), (3, 1) and (3, 2); cell (1, 2) is marked as a canal cell
// but holds no canal. Noon of a day of light 300 (solar 100) and 25
// degrees; March, whose default solar radiation is 409 and default air
// temperature 22 degrees.
struct CanalModel {
    std::ostringstream out;
    Model m;
    explicit CanalModel(bool beta = false) : m(beta ? beta_behaviours() : tavo_behaviours(), out) {
        m.advanced_wq = m.transport_simulated = true;
        m.nwq = 8;
        allocate_grid(m, 3, 2);
        m.nreach = 2;
        allocate_reaches(m, 2);
        m.reach_state(1).depth = m.reach_state(2).depth = 4.0;
        test::hand_noon(m);
        for (auto [i, j] : {std::pair{1, 1}, {2, 1}, {3, 1}, {3, 2}}) {
            test::CellRef c = test::cell_at(m, i, j);
            c.cp.active = !(i == 2 && j == 1);
            c.cp.canal_flag = true;
            c.cp.feature = 'C';
            c.cs.SW_depth = 4.0;
            c.cq.wq_par = hand_block();
            set_mg(i, j, kHandConc);
            for (int k = 9; k <= 16; ++k) c.cs.canal_conc(k) = static_cast<float>(k);
        }
        test::CellRef no_canal = test::cell_at(m, 1, 2);
        no_canal.cp.active = true;
        no_canal.cp.feature = 'C';
        no_canal.cq.wq_par = hand_block();
        for (int k = 1; k <= 8; ++k) no_canal.cs.canal_conc(k) = kHandConc[k - 1] * kConcPerMgL;
    }
    void set_mg(int i, int j, const float (&mg)[8]) {
        for (int k = 1; k <= 8; ++k) m.cell_state(i, j).canal_conc(k) = mg[k - 1] * kConcPerMgL;
    }
    float mg(int i, int j, int k) const { return m.cell_state(i, j).canal_conc(k) / kConcPerMgL; }
    bool unchanged(int i, int j) const {
        for (int k = 1; k <= 8; ++k)
            if (m.cell_state(i, j).canal_conc(k) != kHandConc[k - 1] * kConcPerMgL) return false;
        return true;
    }
};

// The current build: the single-layer reach kinetics on the canal's own
// block and depth, worked by hand for a reach of the same depth, block and
// concentrations; the canal's floor of 0.01 mg/L is not reached. The
// earlier build takes its depth from the reach of the cell's row number
// (reaches 1 and 2, 3 ft, not the canal's 4 ft), March's default solar radiation
// (light 409, no factor 3) and air temperature (22 degrees), settling
// velocities per day but that of IORG-P, loss by death alone, and its own
// light term: with x = 0.25 x (1 + 2) x 3 = 2.25 and a = 409 / 300,
// (2.7 / x) (e^(-a e^-x) - e^-a) = 0.732424, so G = 0.1 x 1.066^2 x
// 0.732424 x 0.776119 = 0.0645952 per hour.
TEST(CanalKinetics, OneStepByHandInBothBuilds) {
    const struct {
        bool beta;
        double want[8];
    } cases[] = {
        {false, {test::kHandStep[0][0], test::kHandStep[0][1], test::kHandStep[0][2], test::kHandStep[0][3],
                 test::kHandStep[0][4], test::kHandStep[0][5], test::kHandStep[0][6], test::kHandStep[0][7]}},
        {true, {0.294517712, 0.5971725, 0.0682322535, 2.04888798, 3.98283757, 10.079873, 0.495923111, 0.0994584222}},
    };
    for (const auto& c : cases) {
        CanalModel t(c.beta);
        t.m.reach_state(1).depth = t.m.reach_state(2).depth = 3.0;
        advancedwq_canals(t.m);
        // The inactive cell's canal reacts too.
        for (auto [i, j] : {std::pair{1, 1}, {2, 1}})
            for (int k = 1; k <= 8; ++k)
                EXPECT_NEAR(t.mg(i, j, k), c.want[k - 1], 2e-6 * c.want[k - 1]) << c.beta << " " << i << " " << k;
        for (int k = 9; k <= 16; ++k) EXPECT_EQ(t.m.cell_state(1, 1).canal_conc(k), static_cast<float>(k)) << k;
    }
}

// At night canal phytoplankton lose at the loss rate and never fall below
// 0.01 mg/L; a canal without any reads 0.01 after one step. The earlier
// build loses by death alone and has no floor.
TEST(CanalKinetics, NightLossAndTheCanalsPhytoplanktonFloor) {
    const struct {
        bool beta;
        float start;
        double want;
    } cases[] = {
        {false, 2.0f, 2.0 * (1.0 - 0.5 * 0.0393866)},  // 0.01 + 0.02 x 1.08^5 per hour
        {false, 0.003f, 0.01},
        {false, 0.0f, 0.01},
        {true, 2.0f, 2.0 * (1.0 - 0.5 * 0.01)},
        {true, 0.0f, 0.0},
    };
    for (const auto& c : cases) {
        CanalModel t(c.beta);
        t.m.step_of_day = 5;
        t.m.air_temperature = 25.0f;
        t.m.temp_monthly(3) = 25.0f;
        t.m.cell_wq(1, 1).wq_par.phyt_settling() = 0.0f;
        t.m.cell_state(1, 1).canal_conc(4) = c.start * kConcPerMgL;
        advancedwq_canals(t.m);
        EXPECT_NEAR(t.mg(1, 1, 4), c.want, 1e-6 * c.want) << c.beta << " " << c.start;
        if (c.want == 0.01) {
            EXPECT_EQ(t.m.cell_state(1, 1).canal_conc(4), 0.01f * kConcPerMgL);
        }
    }
}

// Which canals react: never a cell without a canal, whatever its feature;
// never a canal without water. The earlier build takes the depth from the
// reach of the cell's row number: a canal whose reach is dry keeps its
// concentrations, and so do the canals of rows beyond the last reach, with
// one warning for the run.
TEST(CanalKinetics, WhichCanalsReact) {
    const std::string warning =
        " warning: canal cell (3, 1) has no reach 3 to take the depth of its kinetics from: canals without one "
        "keep their concentrations\n";
    for (bool beta : {false, true}) {
        CanalModel t(beta);
        t.m.cell_state(2, 1).SW_depth = 0.0;
        const cell_state_type no_canal = t.m.cell_state(1, 2);
        advancedwq_canals(t.m);
        EXPECT_EQ(t.m.cell_state(1, 2), no_canal) << beta;
        EXPECT_TRUE(t.unchanged(2, 1)) << beta;
        EXPECT_FALSE(t.unchanged(1, 1)) << beta;
        EXPECT_EQ(t.unchanged(3, 1), beta);
        EXPECT_EQ(t.unchanged(3, 2), beta);
        EXPECT_EQ(t.out.str(), beta ? warning : "");
        advancedwq_canals(t.m);
        EXPECT_EQ(t.out.str(), beta ? warning : "") << "warned once a run";
    }
    for (double reach_depth : {0.0, -1.0}) {
        CanalModel t(true);
        t.m.reach_state(1).depth = reach_depth;
        advancedwq_canals(t.m);
        EXPECT_TRUE(t.unchanged(1, 1)) << reach_depth;
        EXPECT_FALSE(t.unchanged(2, 1)) << reach_depth;
    }
}

// A canal without water keeps its concentrations in both builds, also in
// the earlier build, whose kinetics take their depth from a reach: here
// reach 1, 4 ft deep, the reach of the dry canal's row. The wet canal of
// the same row reacts.
TEST(CanalKinetics, ADryCanalKeepsItsConcentrationsEvenBesideAWetReach) {
    for (bool beta : {false, true})
        for (double dry : {0.0, 1.0e-7, -0.25}) {
            CanalModel t(beta);
            t.m.cell_state(1, 1).SW_depth = dry;
            ASSERT_EQ(t.m.reach_state(1).depth, 4.0);
            advancedwq_canals(t.m);
            EXPECT_TRUE(t.unchanged(1, 1)) << beta << " " << dry;
            EXPECT_EQ(t.m.cell_state(1, 1).SW_depth, dry) << beta << " " << dry;
            EXPECT_FALSE(t.unchanged(2, 1)) << beta << " " << dry;
        }
}

// A thin column of water: every value stays a number in both builds (the
// earlier build's light term meets its limit as the column thins).
TEST(CanalKinetics, ThinWaterGivesNumbers) {
    for (bool beta : {false, true}) {
        CanalModel t(beta);
        t.m.cell_state(1, 1).SW_depth = 2e-6;
        t.m.reach_state(1).depth = 2e-6;
        advancedwq_canals(t.m);
        for (int k = 1; k <= 8; ++k) EXPECT_TRUE(std::isfinite(t.mg(1, 1, k))) << beta << " " << k;
    }
}

}  // namespace
}  // namespace tavo

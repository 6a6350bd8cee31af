// Advanced kinetics of two-layer reaches: exchange, settling between the
// layers and to the bed, and each layer's reactions with its own light and
// oxygen terms, in both builds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "core/model.h"
#include "core/units.h"
#include "kinetics_block.h"
#include "quality/quality.h"

namespace tavo {
namespace {

using test::hand_block;
using test::kHandConc;

// Lower-layer concentrations, mg/L, in the order of kHandConc.
constexpr float kLowerConc[8] = {0.4f, 0.2f, 0.1f, 1.0f, 3.0f, 6.0f, 0.6f, 0.2f};

// A two-layer model of `nreach` reaches 4 ft deep (two layers of 2 ft)
// with the hand block, an exchange of 0.4 sq ft per hour, the hand
// concentrations above and kLowerConc below, at noon of a day of light
// 300 (solar 100) and 25 degrees; March's default air temperature is 22
// degrees.
struct TwoLayerModel {
    std::ostringstream out;
    Model m;
    explicit TwoLayerModel(bool beta = false, int nreach = 1) : m(beta ? beta_behaviours() : tavo_behaviours(), out) {
        test::hand_reaches(m, nreach, true);
        for (int r = 1; r <= nreach; ++r) {
            m.reach_par(r).layer_exchange = 0.4f;
            set_block(r, hand_block());
            set(r, kHandConc, kLowerConc);
        }
    }
    void set_block(int r, wq_par_type p) {
        p.lower_layer_frac() = 0.5f;
        m.reach_wq(r).wq_par = p;
    }
    void set(int r, const float (&upper)[8], const float (&lower)[8]) {
        for (int k = 1; k <= 8; ++k) {
            m.reach_state(r).conc(k) = upper[k - 1] * kConcPerMgL;
            m.reach_state(r).conc_lower(k) = lower[k - 1] * kConcPerMgL;
        }
    }
    wq_par_type& block(int r = 1) { return m.reach_wq(r).wq_par; }
    float up(int k, int r = 1) const { return m.reach_state(r).conc(k) / kConcPerMgL; }
    float low(int k, int r = 1) const { return m.reach_state(r).conc_lower(k) / kConcPerMgL; }
};

// One step worked by hand for both layers. The current build: the layers
// mix by 0.5 x 0.4 / 2 / 2 = 0.05 of their difference; the upper layer
// settles its particles into the lower one, which loses as much to the bed
// (Phyt-C: 2 -> 1.95 -> 1.755 above, 1 -> 1.05 -> 0.945 + 0.195 = 1.14
// below); with 1.066^5 = 1.376531, light 300 / 600 and the nutrient terms,
// the upper layer grows at 0.1 x 1.376531 x 0.5 x (1 - e^-x) / x x
// 0.778 = 0.0419750 per hour with x = 0.25 x (0.5 + 0.25 x 1.755) x 2 and
// the lower layer, whose light comes through the upper layer, at 0.0317828;
// CBOD decays explicitly; oxygen is reaerated above (saturation 8.245 mg/L)
// and drawn by the bed below (0.04 x 1.06^5 / 2 per hour). The earlier
// build: no light, 22 degrees, a mixing share of 0.5 x 0.4 / 2 = 0.1,
// settling velocities per day and no settling of IORG-P, loss by death
// alone.
TEST(TwoLayerKinetics, OneStepByHandInBothBuilds) {
    const struct {
        bool beta;
        double upper[8], lower[8];
    } cases[] = {
        {false,
         {0.305647304, 0.578915283, 0.0647534524, 1.75727139, 3.14679443, 9.76055673, 0.4543933, 0.0944897629},
         {0.397174537, 0.220532644, 0.09595566, 1.13566584, 3.21026048, 6.17055067, 0.584107265, 0.185552694}},
        {true,
         {0.313349629, 0.561206348, 0.0825362071, 1.88262292, 3.85304815, 9.45957824, 0.505134696, 0.10924197},
         {0.392563504, 0.24143778, 0.0986491977, 1.09781667, 3.09126044, 6.32073803, 0.586720781, 0.189155386}},
    };
    for (const auto& c : cases) {
        TwoLayerModel t(c.beta);
        advancedllwq(t.m);
        for (int k = 1; k <= 8; ++k) {
            EXPECT_NEAR(t.up(k), c.upper[k - 1], 2e-6 * c.upper[k - 1]) << c.beta << " upper " << k;
            EXPECT_NEAR(t.low(k), c.lower[k - 1], 2e-6 * c.lower[k - 1]) << c.beta << " lower " << k;
        }
    }
}

// Exchange alone (a block without reactions or settling): the upper layer
// gives up a share of the difference, never more than full mixing, and the
// lower layer takes the mass it gives; layers that agree exchange nothing.
TEST(TwoLayerKinetics, ExchangeAloneKeepsTheMassAndNeverOvershoots) {
    const float upper[8] = {8.0f, 2.0f, 5.0f, 1.0f, 6.0f, 7.0f, 3.0f, 4.0f};
    const float lower[8] = {0.0f, 2.0f, 1.0f, 3.0f, 6.0f, 9.0f, 3.0f, 0.0f};
    const struct {
        bool beta;
        float frac;      // lower layer's share of the 4 ft
        float exchange;  // sq ft per hour
        double upper1, lower1;  // NH3-N after the step, from 8 above and 0 below
    } cases[] = {
        {false, 0.5f, 0.8f, 7.2, 0.8},    // 0.5 x 0.8 / 2 / 2 = 0.1
        {true, 0.5f, 0.8f, 6.4, 1.6},     // 0.5 x 0.8 / 2 = 0.2
        {false, 0.5f, 100.0f, 4.0, 4.0},  // 12.5, full mixing
        {true, 0.5f, 100.0f, 4.0, 4.0},   // 25, full mixing
        {false, 0.5f, 0.0f, 8.0, 0.0},
        // Layers of 3 ft and 1 ft: 0.8 mg/L leave the upper layer, and the
        // lower layer, a third as deep, gains three times as much; at most
        // the layers end at the mean 24 / 4 = 6.
        {false, 0.25f, 0.8f, 7.2, 2.4},
        {false, 0.25f, 100.0f, 6.0, 6.0},
    };
    for (const auto& c : cases) {
        TwoLayerModel t(c.beta);
        wq_par_type inert;
        t.set_block(1, inert);
        t.block().lower_layer_frac() = c.frac;
        t.m.reach_par(1).layer_exchange = c.exchange;
        t.set(1, upper, lower);
        advancedllwq(t.m);
        const double hu = 4.0 * (1.0 - c.frac), hw = 4.0 * c.frac;
        EXPECT_NEAR(t.up(1), c.upper1, 1e-5) << c.beta << " " << c.frac << " " << c.exchange;
        EXPECT_NEAR(t.low(1), c.lower1, 1e-5) << c.beta << " " << c.frac << " " << c.exchange;
        for (int k = 1; k <= 8; ++k) {
            const double before = hu * upper[k - 1] + hw * lower[k - 1];
            EXPECT_NEAR(hu * t.up(k) + hw * t.low(k), before, 1e-6 * before) << c.beta << " " << c.frac << " " << k;
            if (upper[k - 1] == lower[k - 1]) {
                EXPECT_EQ(t.m.reach_state(1).conc(k), t.m.reach_state(1).conc_lower(k)) << k;
                EXPECT_FLOAT_EQ(t.up(k), upper[k - 1]) << k;
            } else {
                // Never past each other.
                EXPECT_GE((t.up(k) - t.low(k)) * (upper[k - 1] - lower[k - 1]), -1e-5) << c.exchange << " " << k;
            }
        }
    }
}

// Settling alone at 0.8 ft per hour through layers of 2 ft: the lower
// layer loses a fifth of what it holds to the bed, then takes the fifth
// that leaves the upper layer (5 -> 4 + 2 = 6 below, 10 -> 8 above). The
// earlier build reads the velocities per day (a 120th leaves each layer)
// and leaves IORG-P where it is. Settling faster than a layer can hold
// moves what the layer holds and no more.
TEST(TwoLayerKinetics, SettlingAloneLosesMassOnlyToTheBed) {
    const float upper[8] = {1.0f, 1.0f, 10.0f, 10.0f, 10.0f, 7.0f, 10.0f, 10.0f};
    const float lower[8] = {2.0f, 2.0f, 5.0f, 5.0f, 5.0f, 6.0f, 5.0f, 5.0f};
    const struct {
        bool beta;
        float velocity;
        double upper, lower;        // each settling variable but IORG-P
        double upper_ip, lower_ip;  // IORG-P
    } cases[] = {
        {false, 0.8f, 8.0, 6.0, 8.0, 6.0},
        {true, 0.8f, 10.0 * 119.0 / 120.0, 5.0 * 119.0 / 120.0 + 10.0 / 120.0, 10.0, 5.0},
        {false, 100.0f, 0.0, 10.0, 0.0, 10.0},
    };
    for (const auto& c : cases) {
        TwoLayerModel t(c.beta);
        wq_par_type p;
        p.phyt_settling() = p.cbod_settling() = p.on_settling() = p.op_settling() = p.ip_settling() = c.velocity;
        t.set_block(1, p);
        t.m.reach_par(1).layer_exchange = 0.0f;
        t.set(1, upper, lower);
        advancedllwq(t.m);
        for (int k : {4, 5, 7, 8}) {
            // Phytoplankton emptied out of the upper layer read the floor.
            const double want_upper = k == 4 && c.upper == 0.0 ? 0.005 : c.upper;
            EXPECT_NEAR(t.up(k), want_upper, 1e-5 * c.lower) << c.beta << " " << c.velocity << " " << k;
            EXPECT_NEAR(t.low(k), c.lower, 1e-5 * c.lower) << c.beta << " " << c.velocity << " " << k;
        }
        EXPECT_NEAR(t.up(3), c.upper_ip, 1e-5 * c.lower_ip) << c.beta << " " << c.velocity;
        EXPECT_NEAR(t.low(3), c.lower_ip, 1e-5 * c.lower_ip) << c.beta << " " << c.velocity;
        for (int k : {1, 2, 6}) {  // solutes stay where they are
            EXPECT_FLOAT_EQ(t.up(k), upper[k - 1]) << k;
            EXPECT_FLOAT_EQ(t.low(k), lower[k - 1]) << k;
        }
    }
}

// Oxygen: the upper layer is reaerated (toward 8.245 mg/L at 25 degrees,
// 8.77 at the earlier build's 22) and never meets the bed; the lower layer
// meets the bed (0.04 x 1.06^(T - 20) per hour over its 2 ft) and never
// the air.
TEST(TwoLayerKinetics, AirAboveTheUpperLayerAndBedBelowTheLowerOne) {
    const struct {
        bool beta;
        double upper, lower;
    } cases[] = {
        {false, 5.0 + 0.05 * (8.245 - 5.0), 5.0 - 0.5 * 0.04 * 1.3382255776 / 2.0},
        {true, 5.0 + 0.05 * (8.77 - 5.0), 5.0 - 0.5 * 0.04 * 1.1236 / 2.0},
    };
    for (const auto& c : cases) {
        TwoLayerModel t(c.beta);
        wq_par_type p;
        p.reaeration_rate() = 2.4f;
        p.sod_rate() = 0.96f;
        p.sod_theta() = 1.06f;
        t.set_block(1, p);
        const float five[8] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 5.0f, 0.0f, 0.0f};
        t.set(1, five, five);
        advancedllwq(t.m);
        EXPECT_NEAR(t.up(6), c.upper, 1e-6 * c.upper) << c.beta;
        EXPECT_NEAR(t.low(6), c.lower, 1e-6 * c.lower) << c.beta;
    }
}

// Phytoplankton of each layer over layers of 4 ft with the extinction 1
// per ft (optical depth 1 per layer), light 300 / 600, 25 degrees and
// nutrients limiting to 0.8: the upper layer has (1 - e^-1) of the surface
// light on average and the lower layer e^-1 x (1 - e^-1); clear water
// lights both fully. At night they lose at the death rate and keep the
// floor of 0.005 mg/L; the earlier build's layers have no light and no
// floor.
TEST(TwoLayerKinetics, LightOfEachLayerAndThePhytoplanktonFloor) {
    const struct {
        bool beta;
        float ke;
        int step;  // 24 noon, 5 night
        float phyt;
        double upper, lower;
    } cases[] = {
        {false, 1.0f, 24, 1.0f, 1.0174026720, 1.0064020852},
        {false, 0.0f, 24, 1.0f, 1.0275306217, 1.0275306217},
        {true, 1.0f, 24, 1.0f, 1.0, 1.0},
        {false, 1.0f, 5, 0.001f, 0.005, 0.005},
        {true, 1.0f, 5, 0.001f, 0.000995, 0.000995},
    };
    for (const auto& c : cases) {
        TwoLayerModel t(c.beta);
        t.m.reach_state(1).depth = 8.0;
        wq_par_type p;
        p.ke_background() = c.ke;
        p.phyt_growth_rate() = 2.4f;
        p.phyt_growth_theta() = 1.066f;
        p.light_half_sat() = 300.0f;
        p.n_half_sat() = 0.1f;
        p.p_half_sat() = 0.02f;
        if (c.step == 5) p.phyt_death_rate() = 0.24f;
        t.set_block(1, p);
        const float mg[8] = {0.9f, 0.0f, 0.08f, c.phyt, 0.0f, 8.0f, 0.0f, 0.0f};
        t.set(1, mg, mg);
        t.m.step_of_day = c.step;
        advancedllwq(t.m);
        EXPECT_NEAR(t.up(4), c.upper, 1e-6 * c.upper) << c.beta << " " << c.ke << " " << c.step;
        EXPECT_NEAR(t.low(4), c.lower, 1e-6 * c.lower) << c.beta << " " << c.ke << " " << c.step;
    }
}

// A reach whose layers hold no water keeps both layers; the next reach
// reacts.
TEST(TwoLayerKinetics, ReachWithoutWaterInBothLayersKeepsItsConcentrations) {
    const struct {
        double depth;
        float frac;
    } cases[] = {{0.0, 0.5f}, {1e-6, 0.5f}, {-2.0, 0.5f}, {std::numeric_limits<double>::quiet_NaN(), 0.5f},
                 {4.0, 0.0f}, {4.0, 1.0f}};
    for (const auto& c : cases) {
        TwoLayerModel t(false, 2);
        t.m.reach_state(1).depth = c.depth;
        t.block(1).lower_layer_frac() = c.frac;
        const reach_state_type before = t.m.reach_state(1);
        advancedllwq(t.m);
        EXPECT_EQ(t.m.reach_state(1).conc, before.conc) << c.depth << " " << c.frac;
        EXPECT_EQ(t.m.reach_state(1).conc_lower, before.conc_lower) << c.depth << " " << c.frac;
        EXPECT_NEAR(t.up(4, 2), 1.75727139, 2e-6) << c.depth << " " << c.frac;
    }
    // A film of water gives numbers: the bed draws the film's oxygen out.
    TwoLayerModel t;
    t.m.reach_state(1).depth = 4e-6;
    advancedllwq(t.m);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_TRUE(std::isfinite(t.up(k))) << k;
        EXPECT_TRUE(std::isfinite(t.low(k))) << k;
    }
    EXPECT_EQ(t.low(6), 0.0f);
}

}  // namespace
}  // namespace tavo

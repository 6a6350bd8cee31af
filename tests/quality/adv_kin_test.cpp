// Advanced kinetics of single-layer reaches and the pieces every water
// column shares.
#include "quality/adv_kin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>
#include <vector>

#include "core/model.h"
#include "core/units.h"
#include "quality/quality.h"
#include "kinetics_block.h"

namespace tavo {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using test::hand_block;
using test::kHandConc;

// An advanced single-layer model of `nreach` reaches 4 ft deep holding the
// hand block and concentrations, at noon of a day of light 300 (solar 100)
// and 25 degrees.
struct KineticsModel {
    std::ostringstream out;
    Model m;
    explicit KineticsModel(bool beta = false, int nreach = 1) : m(beta ? beta_behaviours() : tavo_behaviours(), out) {
        test::hand_reaches(m, nreach, false);
    }
    void set_mg(int r, const float (&mg)[8]) {
        for (int k = 1; k <= 8; ++k) m.reach_state(r).conc(k) = mg[k - 1] * kConcPerMgL;
    }
    float mg(int r, int k) const { return m.reach_state(r).conc(k) / kConcPerMgL; }
    wq_par_type& block(int r = 1) { return m.reach_wq(r).wq_par; }
    // Total nitrogen and phosphorus in mg/L, phytoplankton included.
    double total_n(int r = 1) const { return mg(r, 1) + mg(r, 2) + mg(r, 7) + block_of(r).phyt_n_to_c() * mg(r, 4); }
    double total_p(int r = 1) const { return mg(r, 3) + mg(r, 8) + block_of(r).phyt_p_to_c() * mg(r, 4); }
    const wq_par_type& block_of(int r) const { return m.reach_wq(r).wq_par; }
};

// One step worked by hand. At 25 degrees: growth factor 1.066^5 = 1.376531,
// 1.08^5 = 1.469328, Os = 14.38 - 8.135 + 2.0 = 8.245 mg/L, below the 10
// mg/L held, so reaeration takes oxygen out. Settling over 4 ft for half an
// hour: Phyt-C 2 -> 1.9, CBOD 4 -> 3.6, ON-N 0.5 -> 0.475, OP-P 0.1 ->
// 0.095, IORG-P 0.08 -> 0.072. Optical depth 0.25 x (0.5 + 0.25 x 2) x 4 =
// 1, light factor 1 - 1/e = 0.632121; light 300 / (300 + 300) = 0.5;
// nutrients min(0.9 / 1.0, 0.072 / 0.092) = 0.782609; G = 0.1 x 1.376531 x
// 0.5 x 0.632121 x 0.782609 = 0.0340487 per hour. Ammonia preference
// 0.18 / 0.28 + 0.03 / 0.63 = 0.690476. Loss L = 0.01 + 0.02 x 1.469328 =
// 0.0393866 per hour (the earlier build: 0.01), so Phyt-C = 1.9 x (1 + 0.5
// x (G - L)) = 1.894929 (1.922846).
TEST(AdvancedReachKinetics, OneStepByHandInBothBuilds) {
    for (bool beta : {false, true}) {
        KineticsModel k(beta);
        advancedwq(k.m);
        const double* want = test::kHandStep[beta];
        for (int q = 1; q <= 8; ++q) EXPECT_NEAR(k.mg(1, q), want[q - 1], 2e-6 * want[q - 1]) << beta << " " << q;
    }
}

// With no settling and no denitrification nitrogen and phosphorus only
// change form: phytoplankton take them up and give them back.
TEST(AdvancedReachKinetics, TotalNitrogenAndPhosphorusKeptWithoutSettlingAndDenitrification) {
    for (bool beta : {false, true})
        for (int step : {24, 30, 40}) {  // full light, afternoon, night
            KineticsModel k(beta);
            wq_par_type& p = k.block();
            p.phyt_settling() = p.cbod_settling() = p.on_settling() = p.op_settling() = p.ip_settling() = 0.0f;
            p.denitrif_rate() = 0.0f;
            p.phyt_growth_rate() = 24.0f;  // growth well above loss by day
            init_advanced(k.m);
            k.m.step_of_day = step;
            const double n0 = k.total_n(), p0 = k.total_p(), phyt0 = k.mg(1, 4);
            advancedwq(k.m);
            EXPECT_NEAR(k.total_n(), n0, 1e-6 * n0) << beta << " " << step;
            EXPECT_NEAR(k.total_p(), p0, 1e-6 * p0) << beta << " " << step;
            if (step == 40)
                EXPECT_LT(k.mg(1, 4), phyt0) << beta;
            else
                EXPECT_GT(k.mg(1, 4), phyt0) << beta << " " << step;
        }
}

// At night there is no growth: phytoplankton lose at L alone, and in the
// current build never below 0.005 mg/L (a reach without any reads 0.005
// after one step); the earlier build loses death alone and has no floor.
TEST(AdvancedReachKinetics, NightLossAndPhytoplanktonFloor) {
    const struct {
        bool beta;
        float start;
        double want;
    } cases[] = {
        {false, 2.0f, 2.0 * (1.0 - 0.5 * 0.0393866)},
        {true, 2.0f, 2.0 * (1.0 - 0.5 * 0.01)},
        {false, 0.001f, 0.005},
        {false, 0.0f, 0.005},
        {true, 0.001f, 0.001 * (1.0 - 0.5 * 0.01)},
        {true, 0.0f, 0.0},
    };
    for (const auto& c : cases) {
        KineticsModel k(c.beta);
        k.block().phyt_settling() = 0.0f;
        init_advanced(k.m);
        k.m.step_of_day = 5;
        k.m.solar_radiation = 500.0f;
        float mg[8];
        std::copy(std::begin(kHandConc), std::end(kHandConc), mg);
        mg[3] = c.start;
        k.set_mg(1, mg);
        advancedwq(k.m);
        EXPECT_NEAR(k.mg(1, 4), c.want, 1e-6 * c.want + 1e-9) << c.beta << " " << c.start;
    }
    KineticsModel k;
    k.set_mg(1, {0.3f, 0.6f, 0.08f, 0.0f, 4.0f, 10.0f, 0.5f, 0.1f});
    advancedwq(k.m);
    EXPECT_EQ(k.m.reach_state(1).conc(4), 0.005f * kConcPerMgL);
}

// A reach without water keeps everything it holds; the next reach reacts.
TEST(AdvancedReachKinetics, DryReachKeepsItsConcentrations) {
    for (double depth : {0.0, 1e-6, -3.0, static_cast<double>(kNaN)}) {
        KineticsModel k(false, 2);
        k.m.reach_state(1).depth = depth;
        const Fixed1<float, 8> before = k.m.reach_state(1).conc;
        advancedwq(k.m);
        EXPECT_EQ(k.m.reach_state(1).conc, before) << depth;
        EXPECT_NEAR(k.mg(2, 4), 1.89492904, 2e-6) << depth;
    }
    KineticsModel k;
    k.m.reach_state(1).depth = 2e-6;
    advancedwq(k.m);
    for (int q = 1; q <= 8; ++q) EXPECT_TRUE(std::isfinite(k.mg(1, q))) << q;
    EXPECT_EQ(k.mg(1, 6), 0.0f);  // the bed's oxygen demand over a film of water
}

// Where the formulas meet 0/0 or 0 x infinity they take their limits; every
// result stays a number.
TEST(AdvancedReachKinetics, LimitsOfTheFormulas) {
    const struct {
        const char* what;
        void (*set)(KineticsModel&);
        int variable;  // checked against `want`, mg/L (0: none)
        double want;
    } cases[] = {
        // No extinction: the whole surface light reaches every depth.
        // G = 0.1 x 1.376531 x 0.5 x 1 x 0.782609 = 0.0538643.
        {"clear water",
         [](KineticsModel& k) { k.block().ke_background() = k.block().ke_phyt() = 0.0f; }, 4,
         1.9 * (1.0 + 0.5 * (0.0538643 - 0.0393866))},
        // Rates of 0 with coefficients of 0: no factor is formed.
        {"rates of 0",
         [](KineticsModel& k) {
             wq_par_type& p = k.block();
             p.on_mineral_rate() = p.denitrif_rate() = p.cbod_decay_rate() = p.sod_rate() = 0.0f;
             p.phyt_growth_rate() = p.phyt_resp_rate() = p.op_mineral_rate() = 0.0f;
             p.on_mineral_theta() = p.denitrif_theta() = p.cbod_decay_theta() = p.sod_theta() = 0.0f;
             p.phyt_growth_theta() = p.phyt_resp_theta() = p.op_mineral_theta() = 0.0f;
         },
         4, 1.9 * (1.0 - 0.5 * 0.01)},
        // Half-saturation constants of 0 over concentrations of 0: no
        // growth, no decay, nothing divides.
        {"empty reach, constants 0",
         [](KineticsModel& k) {
             wq_par_type& p = k.block();
             p.nitrif_do_half_sat() = p.denitrif_do_half_sat() = p.cbod_do_half_sat() = 0.0f;
             p.light_half_sat() = p.n_half_sat() = p.p_half_sat() = p.mineral_phyt_half_sat() = 0.0f;
             k.m.solar_radiation = 0.0f;
             k.set_mg(1, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
         },
         4, 0.005},
        // Settling faster than the column can hold leaves nothing: the
        // CBOD left is what dead phytoplankton give less what
        // denitrification and the half-implicit decay of the 4 mg/L held
        // at the start take, 0.5 x (0.01 x 2.5 x 2 - 2.857143 x 0.005 x
        // 0.6 x (0.5 / 10.5) x 1.05^5 - 0.5 x 0.0221210 x 4) / (1 + 0.5 x
        // 0.0221210), kb = 0.02 x (10 / 11) x 1.04^5.
        {"fast settling", [](KineticsModel& k) { k.block().cbod_settling() = 100.0f; }, 5, 0.00258992667},
    };
    for (const auto& c : cases) {
        KineticsModel k;
        c.set(k);
        advancedwq(k.m);
        for (int q = 1; q <= 8; ++q) EXPECT_TRUE(std::isfinite(k.mg(1, q))) << c.what << " " << q;
        EXPECT_NEAR(k.mg(1, c.variable), c.want, 1e-5 * c.want + 1e-9) << c.what;
    }
}

TEST(KineticsPieces, LightFactorTemperatureFactorSaturationAndFloors) {
    // (1 - e^-x) / x
    EXPECT_EQ(light_factor(0.0f), 1.0f);
    const struct {
        float x;
        double want;
    } light[] = {{1e-8f, 1.0}, {1e-4f, 0.99995000}, {0.005f, 0.99750416}, {0.02f, 0.99006633},
                 {1.0f, 0.63212056}, {20.0f, 0.05}};
    for (const auto& l : light) EXPECT_NEAR(light_factor(l.x), l.want, 1e-6) << l.x;

    EXPECT_NEAR(temp_factor(0.1f, 1.08f, 30.0f), 2.1589250, 1e-6);
    EXPECT_EQ(temp_factor(0.1f, 1.08f, 20.0f), 1.0f);
    for (float theta : {0.0f, -1.0f, kNaN}) EXPECT_EQ(temp_factor(0.0f, theta, 12.0f), 1.0f) << theta;

    EXPECT_EQ(saturation(0.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(saturation(1.0f, 4.0f), 0.25f);

    EXPECT_EQ(at_least(kNaN, 0.005f), 0.005f);
    EXPECT_EQ(at_most(kNaN, 1.0f), 1.0f);
    EXPECT_EQ(at_least(-1.0f, 0.0f), 0.0f);
    EXPECT_EQ(at_least(2.0f, 0.0f), 2.0f);

    // Settling takes no more than the column holds, and books what it
    // takes; a value below 0 is raised to 0 and booked as floored.
    const struct {
        float c, v;
        float left;
        double settled, floored;
    } settling[] = {{1.0f, 100.0f, 0.0f, 1.0, 0.0}, {1.0f, 0.8f, 0.9f, 0.1, 0.0}, {-0.5f, 0.8f, 0.0f, 0.0, 0.5}};
    // Booked as mass of water of which 1 mg/L is a mass of 1.
    kinetic_moves_type day;
    ColumnBook book(day, 1.0 / kConcPerMgL);
    book.mass = 1.0f;
    for (const auto& c : settling) {
        day = kinetic_moves_type{};
        EXPECT_FLOAT_EQ(settle(c.c, c.v, 4.0f, book, 5), c.left) << c.c << " " << c.v;
        EXPECT_NEAR(day.settled(5), c.settled, 1e-7) << c.c << " " << c.v;
        EXPECT_EQ(day.floored(5), c.floored) << c.c << " " << c.v;
        EXPECT_EQ(day.removed(5) + day.added(5), 0.0f);
    }
    day = kinetic_moves_type{};
    EXPECT_EQ(clamp_at_zero(0.25f, book, 2), 0.25f);
    EXPECT_EQ(day.floored(2), 0.0f);
    EXPECT_EQ(clamp_at_zero(-0.25f, book, 2), 0.0f);
    EXPECT_EQ(day.floored(2), 0.25f);
}

// The table of a step's temperature factors gives what temp_factor gives,
// bit for bit, for the thetas it learnt and for those it did not (beyond its
// room, or never learnt); a rate of 0 has the factor 1 whatever its theta.
TEST(KineticsPieces, TemperatureFactorsOfAStepAreTheFactorsBitForBit) {
    for (float temp : {4.5f, 20.0f, 27.3f}) {
        TempFactors f(temp);
        std::vector<float> thetas;
        for (int i = 0; i < 40; ++i) thetas.push_back(1.0f + 0.0037f * static_cast<float>(i));
        wq_par_type p = test::hand_block();
        for (float theta : thetas) {
            p.phyt_growth_theta() = p.phyt_resp_theta() = p.on_mineral_theta() = theta;
            f.learn(p);
        }
        for (float theta : thetas) {
            EXPECT_EQ(f(0.3f, theta), temp_factor(0.3f, theta, temp)) << temp << " " << theta;
            EXPECT_EQ(f(0.0f, theta), 1.0f);
        }
        for (float theta : {0.0f, -0.0f, kNaN}) EXPECT_EQ(f(0.0f, theta), 1.0f) << theta;
        EXPECT_EQ(f(0.1f, 1.0f), 1.0f);
    }
}

TEST(KineticsPieces, AmmoniaPreference) {
    const struct {
        float nh3, no3, kn;
        double want;
    } cases[] = {
        {0.3f, 0.6f, 0.1f, 0.69047619},  // 0.18 / 0.28 + 0.03 / 0.63
        {0.0f, 0.6f, 0.1f, 0.0},         // no ammonia
        {0.0f, 0.0f, 0.1f, 0.0},         // no nitrogen: the pool is taken as 0.0001
        {0.5f, 0.0f, 0.1f, 1.0},         // ammonia alone
        {1e-5f, 0.0f, 0.1f, 0.1},        // 0.1 x 1e-5 / (0.1 x 0.0001)
        {0.0f, 0.0f, 0.0f, 0.0},         // 0/0 on both sides
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ammonia_preference(c.nh3, c.no3, c.kn), c.want, 1e-6) << c.nh3 << " " << c.no3 << " " << c.kn;
}

}  // namespace
}  // namespace tavo

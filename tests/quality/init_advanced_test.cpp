// The light and temperature curves and the monthly defaults of advanced
// runs.
#include <gtest/gtest.h>

#include <sstream>

#include "core/model.h"
#include "quality/adv_kin.h"
#include "quality/quality.h"

namespace tavo {
namespace {

// The light curve is the parabola 1 - ((i - 24) / 12)^2 between steps 12
// and 36, scaled to a mean of 1: its sum is 25 - 2 x 650 / 144 = 2300 /
// 144, so the scale is 48 x 144 / 2300 = 3.0052174.
TEST(InitAdvanced, LightCurveDarkOutsideTheDayMeanOnePeakAtNoon) {
    std::ostringstream out;
    Model m{tavo_behaviours(), out};
    init_advanced(m);
    const double scale = 48.0 * 144.0 / 2300.0;
    double sum = 0.0;
    for (int i = 1; i <= 48; ++i) {
        const float v = m.light_curve(i);
        sum += v;
        if (i <= 12 || i >= 36) {
            EXPECT_EQ(v, 0.0f) << i;
        } else {
            EXPECT_GT(v, 0.0f) << i;
            EXPECT_EQ(v, m.light_curve(48 - i)) << i;  // symmetric about noon
        }
        if (i != 24) {
            EXPECT_LT(v, m.light_curve(24)) << i;
        }
        EXPECT_EQ(m.temp_curve(i), 0.0f) << i;
    }
    EXPECT_NEAR(sum / 48.0, 1.0, 1e-6);
    EXPECT_NEAR(m.light_curve(24), scale, 1e-6);
    EXPECT_NEAR(m.light_curve(18), 0.75 * scale, 1e-6);
    EXPECT_NEAR(m.light_curve(35), (1.0 - 121.0 / 144.0) * scale, 1e-6);
}

// The kinetics see 3 x the day's solar radiation on average over the day,
// and the day's air temperature in every sub-step.
TEST(InitAdvanced, DayLightAveragesThreeTimesSolarAndWaterTakesAirTemperature) {
    std::ostringstream out;
    Model m{tavo_behaviours(), out};
    init_advanced(m);
    m.solar_radiation = 400.0f;
    m.air_temperature = 18.5f;
    double light = 0.0;
    for (m.step_of_day = 1; m.step_of_day <= 48; ++m.step_of_day) {
        const KineticsClimate k = kinetics_climate(m);
        light += k.light;
        EXPECT_EQ(k.temp, 18.5f);
        EXPECT_NEAR(k.o2_sat, 14.38 - 0.3254 * 18.5 + 0.0032 * 18.5 * 18.5, 1e-5);
    }
    EXPECT_NEAR(light / 48.0, 1200.0, 1e-3);
}

TEST(InitAdvanced, MonthlySolarRadiationAndAirTemperature) {
    std::ostringstream out;
    Model m{tavo_behaviours(), out};
    init_advanced(m);
    const float solar[12] = {279, 348, 409, 474, 489, 479, 446, 425, 380, 356, 289, 255};
    const float temp[12] = {19.87f, 20.60f, 22.86f, 24.94f, 27.81f, 29.34f,
                            30.47f, 30.44f, 28.95f, 26.70f, 23.19f, 20.53f};
    for (int mo = 1; mo <= 12; ++mo) {
        EXPECT_EQ(m.solar_monthly(mo), solar[mo - 1]) << mo;
        EXPECT_EQ(m.temp_monthly(mo), temp[mo - 1]) << mo;
    }
}

}  // namespace
}  // namespace tavo

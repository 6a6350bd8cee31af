// The fixed tables of advanced runs: how the day's light and temperature
// spread over its 48 sub-steps, and the monthly solar radiation and air
// temperature that stand in when no daily file is given.
#include "core/model.h"
#include "core/units.h"
#include "quality/quality.h"

namespace tavo {

namespace {

// Sub-steps of sunrise, noon and sunset: the light is a parabola over the
// half-day between sunrise and sunset and 0 outside it.
constexpr int kSunriseStep = 12;
constexpr int kNoonStep = 24;
constexpr int kSunsetStep = 36;

constexpr float kSolarMonthly[kMonths] = {279.0f, 348.0f, 409.0f, 474.0f, 489.0f, 479.0f,
                                          446.0f, 425.0f, 380.0f, 356.0f, 289.0f, 255.0f};
constexpr float kTempMonthly[kMonths] = {19.87f, 20.60f, 22.86f, 24.94f, 27.81f, 29.34f,
                                         30.47f, 30.44f, 28.95f, 26.70f, 23.19f, 20.53f};

}  // namespace

void init_advanced(Model& m) {
    m.light_curve.fill(0.0f);
    const float half_day = static_cast<float>(kNoonStep - kSunriseStep);
    for (int i = kSunriseStep; i <= kSunsetStep; ++i) {
        const float d = static_cast<float>(i - kNoonStep) / half_day;
        m.light_curve(i) = 1.0f - d * d;
    }
    // Scaled to a mean of 1 over the day (sum in step order), so that the
    // day's light averages its daily value.
    float sum = 0.0f;
    for (int i = 1; i <= kStepsPerDay; ++i) sum += m.light_curve(i);
    const float mean = sum / static_cast<float>(kStepsPerDay);
    for (int i = 1; i <= kStepsPerDay; ++i) m.light_curve(i) = m.light_curve(i) / mean;

    // Water follows the day's air temperature in every sub-step.
    m.temp_curve.fill(0.0f);

    for (int mo = 1; mo <= kMonths; ++mo) {
        m.solar_monthly(mo) = kSolarMonthly[mo - 1];
        m.temp_monthly(mo) = kTempMonthly[mo - 1];
    }
}

}  // namespace tavo

#include <gtest/gtest.h>

#include "core/units.h"

namespace tavo {
namespace {

// exp(-ln 2 / h): the share left after one step of a constituent that halves
// in h steps.
TEST(HalfLife, FactorPerStep) {
    const struct {
        float half_life, factor;
    } cases[] = {
        {1.0f, 0.5f},          {2.0f, 0.70710678f}, {0.5f, 0.25f},
        {15.0f, 0.95484160f},  {96.0f, 0.99280572f},
        {0.0f, 1.0f},          {-3.0f, 1.0f},  // no half-life: no decay
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(half_life_factor(c.half_life), c.factor) << c.half_life;
}

}  // namespace
}  // namespace tavo

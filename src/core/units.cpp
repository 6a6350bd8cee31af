// Unit conversions that need a function (core/units.h).
#include "core/units.h"

#include <cmath>

namespace tavo {

float half_life_factor(float half_life) { return half_life > 0.0f ? std::exp(-kLn2 / half_life) : 1.0f; }

}  // namespace tavo

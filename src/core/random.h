// The run's uniform random generator: a combined multiplicative
// congruential generator (moduli 2147483563 and 2147483399, multipliers
// 40014 and 40692). It is never reseeded, so every run draws the same
// sequence and results are repeatable.
#pragma once

#include <cstdint>

namespace tavo {

class UniformRandom {
public:
    // Next draw in (0, 1).
    float next() {
        s1_ = (40014 * s1_) % 2147483563;
        s2_ = (40692 * s2_) % 2147483399;
        std::int64_t z = s1_ - s2_;
        if (z <= 0) z += 2147483562;
        return static_cast<float>(static_cast<double>(z) * 4.656612873077392578125e-10);  // 2^-31
    }

private:
    std::int64_t s1_ = 2147483562;
    std::int64_t s2_ = 2147483398;
};

}  // namespace tavo

// The run's uniform random generator: a combined multiplicative
// congruential generator (moduli 2147483563 and 2147483399, multipliers
// 40014 and 40692). It is never reseeded, so every run draws the same
// sequence and results are repeatable. A continued run takes up the
// sequence where the run it continues left it (the hot-start file carries
// the two states).
#pragma once

#include <cstdint>

namespace tavo {

class UniformRandom {
public:
    // Next draw in (0, 1).
    float next() {
        s1_ = (40014 * s1_) % kModulus1;
        s2_ = (40692 * s2_) % kModulus2;
        std::int64_t z = s1_ - s2_;
        if (z <= 0) z += 2147483562;
        return static_cast<float>(static_cast<double>(z) * 4.656612873077392578125e-10);  // 2^-31
    }

    // The moduli: each state lies within 1 and its modulus less 1.
    static constexpr std::int64_t kModulus1 = 2147483563;
    static constexpr std::int64_t kModulus2 = 2147483399;

    std::int64_t state1() const { return s1_; }
    std::int64_t state2() const { return s2_; }
    // Takes up a sequence at the states another generator had reached.
    void resume(std::int64_t s1, std::int64_t s2) {
        s1_ = s1;
        s2_ = s2;
    }

private:
    std::int64_t s1_ = 2147483562;
    std::int64_t s2_ = 2147483398;
};

}  // namespace tavo

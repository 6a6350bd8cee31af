// The reaches.csv column that fills each member of the water-quality
// parameter block (0: not read), written out once for the reader tests.
#pragma once

namespace tavo::test {

inline constexpr int kReachColumnOfMember[58] = {0,
    39, 40, 41, 42, 43, 44, 45, 46, 47, 48,   // 1-10
    0,  0,  49, 56, 0,  58, 59, 60, 0,  62,   // 11-20
    0,  0,  0,  61, 63, 0,  57, 26, 27, 0,    // 21-30
    0,  28, 29, 0,  30, 0,  0,  31, 32, 33,   // 31-40
    34, 35, 36, 37, 38, 0,  0,  0,  50, 51,   // 41-50
    52, 53, 54, 0,  0,  55, 57};              // 51-57

}  // namespace tavo::test

// Exponents of the overland-flow equation shared by the pervious and the
// impervious balances.
//
// The two outflow exponents differ on purpose: the pervious routing (an
// iterative solution in double precision) uses 1.667, the impervious one (a
// single explicit step in float) 1.67. Both stand for 5/3; changing either
// changes every result.
#pragma once

namespace tavo {

// Equilibrium detention storage grows with the supply rate to this power.
inline constexpr double kDetentionExponent = 0.6;
inline constexpr float kDetentionExponentF = 0.6f;
// Outflow grows with the detention storage to these powers.
inline constexpr double kPerviousOutflowExponent = 1.667;
inline constexpr float kImperviousOutflowExponent = 1.67f;

}  // namespace tavo

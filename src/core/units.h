// Unit factors and fixed counts that every subsystem shares. Each has one
// name here; a bare 28.3, 86400 or 12 elsewhere is a bug waiting to happen.
#pragma once

namespace tavo {

// Concentrations are carried in mass per cubic foot: 28.3 times milligrams
// per litre (inputs in mg/l are multiplied by it, outputs divided).
inline constexpr float kConcPerMgL = 28.3f;

// Masses are concentrations (28.3 x mg/l) times cubic feet, that is
// milligrams; daily loads are printed in kilograms.
inline constexpr float kMgPerKg = 1.0e6f;

inline constexpr float kInchesPerFoot = 12.0f;
inline constexpr float kSqFtPerAcre = 43560.0f;
inline constexpr float kSecondsPerDay = 86400.0f;
inline constexpr double kSecondsPerDayD = 86400.0;
inline constexpr int kMonths = 12;
inline constexpr int kHoursPerDay = 24;
// Sub-steps of 1,800 s in a day.
inline constexpr int kStepsPerDay = 48;
// The longest run, in days (a century).
inline constexpr int kMaxDays = 36500;

// Natural logarithm of 2 in single precision.
inline constexpr float kLn2 = 0.6931472f;

// The per-step factor of a constituent that halves in `half_life` steps;
// 1 (no decay) without a positive half-life.
float half_life_factor(float half_life);

}  // namespace tavo

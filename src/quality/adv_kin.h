// The pieces of the advanced kinetics that every water column shares
// (single-layer reaches, the two layers of a reach, canal water): the
// step's light and water temperature, the temperature, light and
// half-saturation factors with their limits, the ammonia preference,
// settling, the phytoplankton loss and floor, the reactions of one column
// of water over a step, and one step of a well-mixed column.
//
// Inside the kinetics concentrations are in mg/L and rates per hour; a
// step is half an hour.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/array.h"
#include "core/units.h"
#include "core/wq_par.h"

namespace tavo {

struct Behaviours;
struct Model;

// Length of a kinetics step, hours.
inline constexpr float kKineticsStepHours = 0.5f;

// A column of water at or below this depth (ft) has nothing to react: it
// keeps its concentrations until water returns.
inline constexpr double kDryDepth = 1.0e-6;

// The optical depth of a column is a quarter of its extinction times its
// depth.
inline constexpr float kOpticalDepthShare = 0.25f;

// Phytoplankton carbon of a reach never falls below this, mg/L.
inline constexpr float kReachPhytFloor = 0.005f;

// Stoichiometry, mg per mg: oxygen used by nitrifying ammonia nitrogen,
// CBOD consumed by denitrifying nitrate nitrogen, oxygen released by fixing
// carbon (32/12) and the further oxygen released per carbon grown on
// nitrate instead of ammonia.
inline constexpr float kO2PerNitrified = 4.571429f;
inline constexpr float kCbodPerDenitrified = 2.857143f;
inline constexpr float kO2PerCarbonFixed = 2.6666667f;
inline constexpr float kO2PerCarbonOnNitrate = 4.0f;

// The temperature factor theta^(T - 20) of a rate. A rate of 0 needs no
// factor (its coefficient may then be anything, 0 included): 1.
inline float temp_factor(float rate, float theta, float temp) {
    return rate != 0.0f ? std::pow(theta, temp - 20.0f) : 1.0f;
}

// The temperature factors of one sub-step's water columns, all at one
// water temperature. The blocks of a basin's reaches or canals share a few
// thetas: the factor of each is computed once a sub-step, as the columns'
// blocks are learnt, and read as often as it is used (a theta beyond the
// table's room, or not learnt, is computed where it is used). The factor
// read is the one temp_factor gives, bit for bit.
class TempFactors {
public:
    explicit TempFactors(float temp = 0.0f) : temp_(temp) {}
    // Learns the thetas of the block's rates that are not 0.
    void learn(const wq_par_type& p);
    float operator()(float rate, float theta) const {
        if (!(rate != 0.0f)) return 1.0f;
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(theta);
        for (int i = 0; i < n_; ++i)
            if (bits_[i] == bits) return factor_[i];
        return temp_factor(rate, theta, temp_);
    }

private:
    static constexpr int kRoom = 16;
    void learn(float rate, float theta);
    float temp_;
    int n_ = 0;
    std::array<std::uint32_t, kRoom> bits_{};
    std::array<float, kRoom> factor_{};
};

// The light falling on the water in the current sub-step, the water
// temperature (degrees Celsius), its oxygen saturation (mg/L) and the
// temperature factors at it.
struct KineticsClimate {
    float light = 0.0f;
    float temp = 0.0f;
    float o2_sat = 0.0f;
    TempFactors factors;
};
// A climate of the given light and water temperature.
KineticsClimate climate_of(float light, float temp);
// The current build's: light 3 x the day's solar radiation x the light
// curve of the sub-step, the day's air temperature plus the temperature
// curve of the sub-step.
KineticsClimate kinetics_climate(const Model& m);

// A rate per day as a rate per hour.
inline float per_hour(float per_day) { return per_day / static_cast<float>(kHoursPerDay); }

// The larger of v and a floor, the smaller of v and a ceiling; a NaN never
// passes either: it gives the floor or the ceiling.
inline float at_least(float v, float floor) { return v > floor ? v : floor; }
inline float at_most(float v, float ceiling) { return v < ceiling ? v : ceiling; }

// A half-saturation term num / den (den the constant plus the
// concentration). A term whose constant and concentration are both 0 has
// nothing to saturate: 0.
inline float saturation(float num, float den) { return den != 0.0f ? num / den : 0.0f; }

// The WQ variables of one column of water in mg/L, 1..8 (those past nwq
// hold 0).
using MgConc = Fixed1<float, 8>;

// Stored concentrations (mass per cu ft) in mg/L, and back.
template <int N>
MgConc to_mg(const Fixed1<float, N>& conc, int nwq) {
    MgConc c;
    for (int k = 1; k <= nwq; ++k) c(k) = conc(k) / kConcPerMgL;
    return c;
}
template <int N>
void store_mg(Fixed1<float, N>& conc, const MgConc& c, int nwq) {
    for (int k = 1; k <= nwq; ++k) conc(k) = c(k) * kConcPerMgL;
}

// Light extinction of a column per ft of depth as the optical depth counts
// it: a quarter of the background extinction plus that of its
// phytoplankton carbon (mg/L).
float column_extinction(const wq_par_type& p, float phyt);

// The mean share of the surface light over a column of optical depth x,
// (1 - e^-x) / x; 1 at x = 0, where the quotient would be 0/0 (and near it,
// where it loses its digits, its series takes over).
float light_factor(float x);

// The half-saturation term of the light falling on the water.
inline float surface_light(const wq_par_type& p, float light) { return saturation(light, p.light_half_sat() + light); }

// The share of phytoplankton nitrogen uptake taken as ammonia, from the
// ammonia and nitrate concentrations and the nitrogen half-saturation
// constant, within 0 to 1; 0 without ammonia.
float ammonia_preference(float nh3, float no3, float kn);

// Nutrient limitation of growth: the smaller of the nitrogen and the
// phosphorus half-saturation terms.
float nutrient_limit(float nh3, float no3, float ip, float kn, float kp);

// Where a column of water books what its processes move: the day's
// bookings of its water body (see kinetic_moves_type), for the water whose
// concentrations the column's stand for. Amounts are given in mg/L and
// booked as mass.
struct ColumnBook {
    kinetic_moves_type& day;
    float mass;  // mass per mg/L: kConcPerMgL x the water's cu ft
    ColumnBook(kinetic_moves_type& d, double volume) : day(d), mass(static_cast<float>(kConcPerMgL * volume)) {}
    void settled(int k, float mg) { day.settled(k) += mass * mg; }
    void removed(int k, float mg) { day.removed(k) += mass * mg; }
    void added(int k, float mg) { day.added(k) += mass * mg; }
    void floored(int k, float mg) { day.floored(k) += mass * mg; }
};

// Concentration v of WQ variable k held at or above 0: what the clamp adds
// to a value below 0 is booked as floored (a value that is no number books
// as no number, so that the balance shows it).
inline float clamp_at_zero(float v, ColumnBook& book, int k) {
    if (v > 0.0f) return v;
    book.floored(k, -v);
    return 0.0f;
}

// Concentration c of WQ variable k after settling at `velocity` ft/h over a
// step through a column `depth` ft deep; settling never leaves less than 0.
// What settled, never more than the column held, is booked.
inline float settle(float c, float velocity, float depth, ColumnBook& book, int k) {
    const float gone = kKineticsStepHours * velocity * c / depth;
    const float left = c - gone;
    if (left > 0.0f) {
        book.settled(k, gone);
        return left;
    }
    // The column loses all it holds (a value below 0 is raised to it).
    if (c > 0.0f)
        book.settled(k, c);
    else
        book.floored(k, -c);
    return 0.0f;
}

// Settling velocities, ft/h, of the particulate variables in the order they
// settle: Phyt-C, CBOD, ON-N, OP-P, IORG-P.
struct Settling {
    float phyt = 0.0f, cbod = 0.0f, on = 0.0f, op = 0.0f, ip = 0.0f;
};
Settling settling_of(const wq_par_type& p);
// The velocities of Phyt-C, CBOD, ON-N and OP-P taken as per day (the
// earlier build's reading); IORG-P's unchanged.
Settling organic_settling_per_day(Settling v);

// Phytoplankton growth rate per hour at the water temperature of the
// factors, with the light term of the column (the light's half-saturation
// term times the column's share of it) and the nutrient limitation.
float phyt_growth_rate(const wq_par_type& p, const TempFactors& f, float light_term, float nutrients);

// Phytoplankton loss rate per hour: death and respiration at the water
// temperature of the factors (death alone in the earlier build).
float phyt_loss_rate(const wq_par_type& p, const TempFactors& f, const Behaviours& b);

// Phytoplankton carbon after a step of growth and loss from `c`, kept at
// or above `floor` (no floor in the earlier build); the carbon grown, lost
// and added by the floor booked.
float phyt_after_step(float c, float growth, float loss, float floor, const Behaviours& b, ColumnBook& book);

// The values of a column at the start of a step that the rates act on.
struct ColumnStart {
    float nh3, no3, phyt, cbod, o2, on, op;
};
inline ColumnStart start_of(const MgConc& c) { return {c(1), c(2), c(4), c(5), c(6), c(7), c(8)}; }

// What sets one column apart in the reactions.
struct ColumnTerms {
    float light_term = 0.0f;  // growth's light term, 0 to 1
    bool air = true;          // the column meets the air and is reaerated
    float bed_depth = 0.0f;   // the column lies on the bed: its depth, over
                              // which the bed's oxygen demand acts (0: no bed)
    bool cbod_half_implicit = true;  // CBOD decay half implicit, or explicit
    float phyt_floor = 0.0f;  // least phytoplankton carbon, mg/L
};

// Settling of a column `depth` ft deep in the order Phyt-C, CBOD, ON-N,
// OP-P, IORG-P, booked.
void settle_column(MgConc& c, const Settling& v, float depth, ColumnBook& book);

// One step of growth and loss of phytoplankton, the nitrogen, phosphorus,
// CBOD and oxygen balances. `c` holds the column after settling and takes
// the new values; the rates act on `s`. Each process's amount over the step
// is booked, a conversion as removed from the one WQ variable and added to
// the other.
void column_reactions(MgConc& c, const ColumnStart& s, const wq_par_type& p, const KineticsClimate& climate,
                      const ColumnTerms& t, const Behaviours& b, ColumnBook& book);

// One step of a well-mixed column of water `depth` ft deep (above
// kDryDepth) open to the air and lying on the bed: settling, then the
// reactions with the rates taken from the values before settling; what
// they move booked.
void column_kinetics(MgConc& c, const wq_par_type& p, const Settling& v, float depth, float light_term,
                     const KineticsClimate& climate, float phyt_floor, const Behaviours& b, ColumnBook& book);

}  // namespace tavo

// The 57-member block of water-quality kinetic parameters, one layout shared
// by reaches, reservoirs and canal cells, and the day's bookings of what
// the kinetics move in each of them.
//
// Members are numbered 1..57 as the input columns and the kinetics number
// them (`wq_par(28)`); the named accessors give the members the kinetics use
// by name. Members without a name are spare: members 5, 32 and 38 are read
// and not used, the others stay 0.
#pragma once

#include "core/array.h"

namespace tavo {

// The named members as X(name, member).
#define TAVO_WQ_PAR_MEMBERS(X) \
    X(phyt_n_to_c, 1) \
    X(on_mineral_rate, 2) \
    X(on_mineral_theta, 3) \
    X(nitrif_rate, 4) \
    X(nitrif_do_half_sat, 6) \
    X(denitrif_rate, 7) \
    X(denitrif_theta, 8) \
    X(denitrif_do_half_sat, 9) \
    X(phyt_n_org_frac, 10) \
    X(on_settling, 13) \
    X(phyt_o2_to_c, 14) \
    X(cbod_decay_rate, 16) \
    X(cbod_decay_theta, 17) \
    X(cbod_do_half_sat, 18) \
    X(sod_theta, 20) \
    X(sod_rate, 24) \
    X(reaeration_rate, 25) \
    X(cbod_settling, 27) \
    X(ke_background, 28) \
    X(ke_phyt, 29) \
    X(lower_layer_frac, 30) \
    X(phyt_growth_rate, 33) \
    X(phyt_growth_theta, 35) \
    X(light_half_sat, 39) \
    X(n_half_sat, 40) \
    X(p_half_sat, 41) \
    X(phyt_resp_rate, 42) \
    X(phyt_resp_theta, 43) \
    X(phyt_settling, 44) \
    X(phyt_death_rate, 45) \
    X(phyt_p_to_c, 49) \
    X(op_mineral_rate, 50) \
    X(op_mineral_theta, 51) \
    X(mineral_phyt_half_sat, 52) \
    X(phyt_p_org_frac, 53) \
    X(op_settling, 56) \
    X(ip_settling, 57)

struct wq_par_type : Fixed1<float, 57> {
#define TAVO_WQ_PAR(name, member)                 \
    float& name() { return v[(member) - 1]; }     \
    float name() const { return v[(member) - 1]; }
    TAVO_WQ_PAR_MEMBERS(TAVO_WQ_PAR)
#undef TAVO_WQ_PAR
};

// Input columns of the members read from a table, as columns of
// reaches.csv (a reservoir row reads column - 11, a cell row column + 185).
// Members not listed here are not read.
struct WqParColumn {
    int member;
    int column;
};
inline constexpr WqParColumn kWqParColumns[] = {
    {28, 26}, {29, 27}, {32, 28}, {33, 29}, {35, 30}, {38, 31}, {39, 32}, {40, 33}, {41, 34},
    {42, 35}, {43, 36}, {44, 37}, {45, 38}, {1, 39},  {2, 40},  {3, 41},  {4, 42},  {5, 43},
    {6, 44},  {7, 45},  {8, 46},  {9, 47},  {10, 48}, {13, 49}, {49, 50}, {50, 51}, {51, 52},
    {52, 53}, {53, 54}, {56, 55}, {14, 56}, {27, 57}, {16, 58}, {17, 59}, {18, 60}, {24, 61},
    {20, 62}, {25, 63},
};

// A cell row of CellData_1.csv holds the block this many columns to the
// right of the reaches.csv columns, a reservoir row this many to the left.
inline constexpr int kCellWqParShift = 185;
inline constexpr int kResWqParShift = -11;

// What the kinetics (and the exchange of oxygen with the air as water
// evaporates or rain falls) moved in one water body, by WQ variable: mass
// (concentration x cu ft) in the day records, mg/L in the kinetics of one
// column over one step. Every process computes its amount once, from its
// own rate, and books it here; nothing is booked from the change of the
// concentrations, so a process whose state update does not match its
// bookings leaves a residual in the water body's balance:
//   change of what the water holds = what transport brought - what it took
//                                    + added + floored - settled - removed.
// - settled: to the bed; in the earlier build's two-layer reaches also the
//   mass the upper layer settles or mixes into the lower one, which is no
//   part of the water that moves;
// - removed: taken by a reaction (decay, uptake by phytoplankton, a
//   conversion into another WQ variable, denitrification to the air, the
//   oxygen that respiration, nitrification, CBOD decay and the bed consume,
//   oxygen given off to the air);
// - added: formed by a reaction (from another WQ variable, by growth,
//   oxygen from photosynthesis or taken up from the air);
// - floored: added by a floor under a concentration (the phytoplankton
//   floor, the background floors of basic decay, the clamps at 0 of the
//   explicit updates): mass that no process brought.
// A conversion between two WQ variables books the one amount it moves as
// removed from the one and added to the other, each in its own unit (a
// carbon, nitrogen, phosphorus or oxygen mass, through the conversion's
// ratio), so that each WQ variable balances on its own. Mixing and settling
// between the two layers of a reach whose transport carries both move mass
// within the reach's water and book nothing.
struct kinetic_moves_type {
    Fixed1<float, 8> settled;
    Fixed1<float, 8> removed;
    Fixed1<float, 8> added;
    Fixed1<float, 8> floored;

    bool operator==(const kinetic_moves_type&) const = default;
};

// Books `mass` of WQ variable k given off to the air as removed, or, where
// it is negative, taken up from the air as added.
inline void book_given_off(kinetic_moves_type& day, int k, double mass) {
    if (mass > 0.0)
        day.removed(k) += static_cast<float>(mass);
    else
        day.added(k) -= static_cast<float>(mass);
}

}  // namespace tavo

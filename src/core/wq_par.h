// The 57-member block of water-quality kinetic parameters, one layout shared
// by reaches, reservoirs and canal cells.
//
// Members are numbered 1..57 as the input columns and the kinetics number
// them (`wq_par(28)`); the named accessors give the members the kinetics use
// by name. Members without a name are spare: members 5, 32 and 38 are read
// and not used, the others stay 0.
#pragma once

#include "core/array.h"

namespace tavo {

struct wq_par_type : Fixed1<float, 57> {
#define TAVO_WQ_PAR(name, member)                 \
    float& name() { return v[(member) - 1]; }     \
    float name() const { return v[(member) - 1]; }

    TAVO_WQ_PAR(phyt_n_to_c, 1)
    TAVO_WQ_PAR(on_mineral_rate, 2)
    TAVO_WQ_PAR(on_mineral_theta, 3)
    TAVO_WQ_PAR(nitrif_rate, 4)
    TAVO_WQ_PAR(nitrif_do_half_sat, 6)
    TAVO_WQ_PAR(denitrif_rate, 7)
    TAVO_WQ_PAR(denitrif_theta, 8)
    TAVO_WQ_PAR(denitrif_do_half_sat, 9)
    TAVO_WQ_PAR(phyt_n_org_frac, 10)
    TAVO_WQ_PAR(on_settling, 13)
    TAVO_WQ_PAR(phyt_o2_to_c, 14)
    TAVO_WQ_PAR(cbod_decay_rate, 16)
    TAVO_WQ_PAR(cbod_decay_theta, 17)
    TAVO_WQ_PAR(cbod_do_half_sat, 18)
    TAVO_WQ_PAR(sod_theta, 20)
    TAVO_WQ_PAR(sod_rate, 24)
    TAVO_WQ_PAR(reaeration_rate, 25)
    TAVO_WQ_PAR(cbod_settling, 27)
    TAVO_WQ_PAR(ke_background, 28)
    TAVO_WQ_PAR(ke_phyt, 29)
    TAVO_WQ_PAR(lower_layer_frac, 30)
    TAVO_WQ_PAR(phyt_growth_rate, 33)
    TAVO_WQ_PAR(phyt_growth_theta, 35)
    TAVO_WQ_PAR(light_half_sat, 39)
    TAVO_WQ_PAR(n_half_sat, 40)
    TAVO_WQ_PAR(p_half_sat, 41)
    TAVO_WQ_PAR(phyt_resp_rate, 42)
    TAVO_WQ_PAR(phyt_resp_theta, 43)
    TAVO_WQ_PAR(phyt_settling, 44)
    TAVO_WQ_PAR(phyt_death_rate, 45)
    TAVO_WQ_PAR(phyt_p_to_c, 49)
    TAVO_WQ_PAR(op_mineral_rate, 50)
    TAVO_WQ_PAR(op_mineral_theta, 51)
    TAVO_WQ_PAR(mineral_phyt_half_sat, 52)
    TAVO_WQ_PAR(phyt_p_org_frac, 53)
    TAVO_WQ_PAR(op_settling, 56)
    TAVO_WQ_PAR(ip_settling, 57)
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

}  // namespace tavo

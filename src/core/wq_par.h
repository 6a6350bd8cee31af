// The 57-member block of water-quality kinetic parameters, one layout shared
// by reaches, reservoirs and canal cells.
//
// Members are numbered 1..57 as the input columns and the kinetics number
// them (`wq_par(28)`); the named accessors give the members the kinetics use
// by name. Members without a name are spare: members 5, 32 and 38 are read
// and not used, the others stay 0.
#pragma once

#include <string>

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

// The name of a member, "" for a spare one.
const char* wq_par_name(int member);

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
// right of the reaches.csv columns.
inline constexpr int kCellWqParShift = 185;

// The reaches.csv column whose value a member takes, 0 for a member no
// table fills; inorganic-phosphorus settling (57) shares the CBOD settling
// column.
int wq_par_column(int member);

// A value of a block that the advanced kinetics cannot run with: a
// half-saturation constant of 0 or less (its terms would divide 0 by 0), a
// temperature coefficient of 0 or less whose rate is not 0 (theta^(T - 20)
// would be 0, infinite or no number), a negative rate, settling velocity,
// extinction or stoichiometric ratio, or a share outside 0 to 1.
struct WqParFault {
    int member = 0;    // 0: the block is sound
    std::string text;  // "column 33 (kinetic parameter n_half_sat, member 40) must be ..., found 0"
};
// The first fault of the block in member order. `column_shift` turns a
// reaches.csv column into the column of the table that was read.
WqParFault wq_par_fault(const wq_par_type& p, int column_shift);

}  // namespace tavo

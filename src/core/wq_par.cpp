/*
 * Checks a block of water-quality kinetic parameters against a fixed rule table and reports the
 * first member that breaks its rule. Each rule is positive, non-negative, a share within 0 to 1,
 * or a temperature coefficient that must be positive only when its paired rate is non-zero. The
 * report names the input column from wq_par_column, shifted by the caller's column_shift, together
 * with the member name from wq_par_name. Members without a table entry are not checked.
 */
#include "core/wq_par.h"

#include "core/format.h"

namespace tavo {

namespace {

enum class Rule { positive, theta, non_negative, share };

struct MemberRule {
    int member;
    Rule rule;
    // For Rule::theta only: the member whose non-zero value makes the coefficient mandatory. The
    // pairing need not be with the neighbouring member; sod_theta pairs with member 24.
    int rate = 0;  // the rate a temperature coefficient belongs to
};

// In member order, so that the first fault of a block is the first column
// a modeller meets.
constexpr MemberRule kRules[] = {
    {1, Rule::non_negative},       // phyt_n_to_c
    {2, Rule::non_negative},       // on_mineral_rate
    {3, Rule::theta, 2},           // on_mineral_theta
    {4, Rule::non_negative},       // nitrif_rate
    {6, Rule::positive},           // nitrif_do_half_sat
    {7, Rule::non_negative},       // denitrif_rate
    {8, Rule::theta, 7},           // denitrif_theta
    {9, Rule::positive},           // denitrif_do_half_sat
    {10, Rule::share},             // phyt_n_org_frac
    {13, Rule::non_negative},      // on_settling
    {14, Rule::non_negative},      // phyt_o2_to_c
    {16, Rule::non_negative},      // cbod_decay_rate
    {17, Rule::theta, 16},         // cbod_decay_theta
    {18, Rule::positive},          // cbod_do_half_sat
    {20, Rule::theta, 24},         // sod_theta
    {24, Rule::non_negative},      // sod_rate
    {25, Rule::non_negative},      // reaeration_rate
    {27, Rule::non_negative},      // cbod_settling
    {28, Rule::non_negative},      // ke_background
    {29, Rule::non_negative},      // ke_phyt
    {33, Rule::non_negative},      // phyt_growth_rate
    {35, Rule::theta, 33},         // phyt_growth_theta
    {39, Rule::positive},          // light_half_sat
    {40, Rule::positive},          // n_half_sat
    {41, Rule::positive},          // p_half_sat
    {42, Rule::non_negative},      // phyt_resp_rate
    {43, Rule::theta, 42},         // phyt_resp_theta
    {44, Rule::non_negative},      // phyt_settling
    {45, Rule::non_negative},      // phyt_death_rate
    {49, Rule::non_negative},      // phyt_p_to_c
    {50, Rule::non_negative},      // op_mineral_rate
    {51, Rule::theta, 50},         // op_mineral_theta
    {52, Rule::positive},          // mineral_phyt_half_sat
    {53, Rule::share},             // phyt_p_org_frac
    {56, Rule::non_negative},      // op_settling
    {57, Rule::non_negative},      // ip_settling
};

// Text that places a member for the modeller. Example: member 4 with shift 2 reads "column
// <wq_par_column(4)+2> (kinetic parameter nitrif_rate, member 4)".
std::string member_text(int member, int column_shift) {
    return "column " + std::to_string(wq_par_column(member) + column_shift) + " (kinetic parameter " +
           wq_par_name(member) + ", member " + std::to_string(member) + ")";
}

}  // namespace

const char* wq_par_name(int member) {
    switch (member) {
#define TAVO_WQ_PAR_NAME(name, number) \
    case number:                       \
        return #name;
        // Expands to one case per listed member, returning the member's identifier as text.
        // Unlisted members get an empty name.
        TAVO_WQ_PAR_MEMBERS(TAVO_WQ_PAR_NAME)
#undef TAVO_WQ_PAR_NAME
        default:
            return "";
    }
}

int wq_par_column(int member) {
    // Member 57 is answered directly as column 57. Others are looked up in kWqParColumns, and a
    // member with no column gives 0.
    if (member == 57) return 57;
    for (const WqParColumn& c : kWqParColumns)
        if (c.member == member) return c.column;
    return 0;
}

// The tests are written as negations, such as !(v > 0), so a NaN value fails every rule and is
// reported.
WqParFault wq_par_fault(const wq_par_type& p, int column_shift) {
    for (const MemberRule& r : kRules) {
        const float v = p(r.member);
        const char* rule = nullptr;
        switch (r.rule) {
            case Rule::positive:
                if (!(v > 0.0f)) rule = "must be greater than 0";
                break;
            case Rule::theta:
                // A zero rate turns its coefficient off, so any value, even 0, is then accepted.
                if (p(r.rate) != 0.0f && !(v > 0.0f)) rule = "must be greater than 0 where its rate";
                break;
            case Rule::non_negative:
                if (!(v >= 0.0f)) rule = "must not be negative";
                break;
            case Rule::share:
                if (!(v >= 0.0f && v <= 1.0f)) rule = "must lie within 0 to 1";
                break;
        }
        if (!rule) continue;
        std::string text = member_text(r.member, column_shift) + " " + rule;
        if (r.rule == Rule::theta) text += " " + member_text(r.rate, column_shift) + " is not 0";
        // Returns at the first fault in table order, with the offending value in its shortest text
        // form. A block that passes gets a default-constructed WqParFault.
        return {r.member, text + ", found " + shortest(v)};
    }
    return {};
}

}  // namespace tavo

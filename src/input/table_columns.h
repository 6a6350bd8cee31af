// The columns of every input table: position, name, kind of value and the
// values each column accepts. The readers check every record against this
// list and docs/inputs.md shows it column by column, so the ranges a
// modeller reads are the ranges the program holds a table to.
//
// A range is either numeric bounds, which check_record applies to every
// record it covers, or a rule that ties the column to another table or to
// the other columns of its record (a reach number, a listed cell), which
// the table's reader checks where it knows the other values; its text is
// then the rule as the modeller reads it. Bounds come from what a value
// means: capacities, depths, lengths, rates, coefficients, conductivities
// and concentrations are never negative; roughness, areas and widths that
// a flow or a volume is divided by are positive; shares lie within 0 to 1
// or 0 to 100. Elevations and levels, which may lie below the datum, and
// values the run does not use take any number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "core/array.h"
#include "core/wq_par.h"

namespace tavo {

class Field;

enum class ValueKind : std::uint8_t { text, integer, number };

// The records a range applies to. The cell tables apply every range to
// simulated cells only.
enum class Scope : std::uint8_t {
    every,              // every record
    simulated,          // simulated cells (TavoGrid.csv)
    basic,              // basic water-quality runs
    advanced,           // advanced water-quality runs
    two_layer,          // advanced runs with two layers in the reaches
    canal,              // cells whose feature holds a canal
    canal_kinetics,     // advanced runs, cells flagged as canal cells in TavoGrid.csv
    irrigated,          // cells irrigated from their own record
    overland_equation,  // cells whose pervious surface drains by the overland-flow equation
    overland_table,     // cells whose pervious surface drains by its storage-to-outflow table
    impervious,         // cells with an impervious share
    cold_start,         // runs that start from the start state, without a hot-start file
};

// Numeric bounds, or a rule the reader checks.
struct Range {
    double lo = 0.0, hi = 0.0;
    bool has_lo = false, has_hi = false;
    bool lo_open = false, hi_open = false;  // the bound itself is outside
    const char* rule = nullptr;             // the whole range text of a rule

    constexpr bool bounded() const { return has_lo || has_hi; }
    constexpr bool holds(double v) const {
        if (has_lo && !(lo_open ? v > lo : v >= lo)) return false;
        if (has_hi && !(hi_open ? v < hi : v <= hi)) return false;
        return true;
    }
    // The same range, also bounded above.
    constexpr Range and_at_most(double v) const {
        Range r = *this;
        r.hi = v;
        r.has_hi = true;
        return r;
    }
    constexpr Range and_below(double v) const {
        Range r = and_at_most(v);
        r.hi_open = true;
        return r;
    }
};

constexpr Range any() { return {}; }
constexpr Range at_least(double v) {
    Range r;
    r.lo = v;
    r.has_lo = true;
    return r;
}
constexpr Range above(double v) {
    Range r = at_least(v);
    r.lo_open = true;
    return r;
}
constexpr Range below(double v) {
    Range r;
    r.hi = v;
    r.has_hi = true;
    r.hi_open = true;
    return r;
}
constexpr Range within(double lo, double hi) { return at_least(lo).and_at_most(hi); }
// A range the reader checks: `text` is what the modeller reads.
constexpr Range rule(const char* text) {
    Range r;
    r.rule = text;
    return r;
}

struct Column {
    int first = 0, last = 0;  // positions, from 1; a run of columns of one meaning
    const char* name = "";
    ValueKind kind = ValueKind::number;
    Range range{};
    Scope scope = Scope::every;
    int unless_zero = 0;             // checked only where this column is not 0
    std::uint8_t outlet_types = 0;   // connections.csv: the outlet types checked (bit t), 0 for all
    const char* note = nullptr;      // said after the range, in its parentheses

    constexpr Column in(Scope s) const {
        Column c = *this;
        c.scope = s;
        return c;
    }
    constexpr Column where_not_zero(int column) const {
        Column c = *this;
        c.unless_zero = column;
        return c;
    }
    constexpr Column for_types(std::initializer_list<int> types) const {
        Column c = *this;
        for (int t : types) c.outlet_types = static_cast<std::uint8_t>(c.outlet_types | (1u << t));
        return c;
    }
    constexpr Column noting(const char* text) const {
        Column c = *this;
        c.note = text;
        return c;
    }
    constexpr Column shifted(int by) const {
        Column c = *this;
        c.first += by;
        c.last += by;
        if (c.unless_zero) c.unless_zero += by;
        return c;
    }
};

constexpr Column text_column(int c, const char* name, const char* rule_text = nullptr) {
    return {c, c, name, ValueKind::text, rule_text ? rule(rule_text) : any()};
}
constexpr Column integer_column(int c, const char* name, Range r = {}) { return {c, c, name, ValueKind::integer, r}; }
constexpr Column number_column(int c, const char* name, Range r = {}) { return {c, c, name, ValueKind::number, r}; }
constexpr Column numbers(int first, int last, const char* name, Range r = {}) {
    return {first, last, name, ValueKind::number, r};
}

// The number a numeric target holds (a text or logical target is an
// error of the program).
double value_of(const Field& f);
// A numeric target's value as it was read, in its own precision, for a
// message.
std::string found_text(const Field& f);

// The range as docs/inputs.md shows it: "any number", ">= 0", "0 to 1",
// "> 0 where column 29 is not 0 (advanced runs)", or the text of a rule.
std::string range_text(const Column& c);

// Columns by name. A reader takes each value through the name its column
// has in the lists below, found when the program is compiled, so that the
// readers, their messages and docs/inputs.md share one numbering and a
// column moved or added changes its list alone. A name that no column of
// the list holds, or that two hold, does not compile; neither does a run
// of columns taken as one column, or a run of another length than the
// reader expects.

// A run of `length` columns of one meaning (twelve months, the points of a
// table), from position `first`.
struct ColumnRun {
    int first = 0, length = 0;

    // The position of the k-th column of the run (k from 1: January is 1).
    constexpr int at(int k) const {
        TAVO_CHECK_INDEX(k, 1, length);
        return first + k - 1;
    }
    constexpr int last() const { return first + length - 1; }
};

// The column called `name`, a single column or a run.
consteval Column column_called(std::span<const Column> columns, std::string_view name) {
    std::size_t found = columns.size();
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (name == columns[k].name) {
            if (found != columns.size()) throw "two columns of the list hold this name";
            found = k;
        }
    if (found == columns.size()) throw "no column of the list holds this name";
    return columns[found];
}

// The position of the single column called `name`.
consteval int column_named(std::span<const Column> columns, std::string_view name) {
    const Column c = column_called(columns, name);
    if (c.first != c.last) throw "this name holds a run of columns: take it by column_run";
    return c.first;
}

// The run of `length` columns called `name`.
consteval ColumnRun column_run(std::span<const Column> columns, std::string_view name, int length) {
    const Column c = column_called(columns, name);
    if (c.last - c.first + 1 != length) throw "this name holds a run of another length";
    return {c.first, length};
}

// No two columns of one list share a name, so that each name finds one.
constexpr bool names_distinct(std::span<const Column> columns) {
    for (std::size_t a = 0; a < columns.size(); ++a)
        for (std::size_t b = a + 1; b < columns.size(); ++b)
            if (std::string_view(columns[a].name) == columns[b].name) return false;
    return true;
}

// The member of the kinetic block (core/wq_par.h) that a column of the
// block fills, by the column's name: the name of a named member, or
// "spare_member_" and the number of a spare one; 0 for any other name.
constexpr int kinetic_member(std::string_view name) {
#define TAVO_MEMBER_CALLED(member_name, member) \
    if (name == #member_name) return member;
    TAVO_WQ_PAR_MEMBERS(TAVO_MEMBER_CALLED)
#undef TAVO_MEMBER_CALLED
    constexpr std::string_view spare = "spare_member_";
    if (!name.starts_with(spare) || name.size() == spare.size()) return 0;
    int member = 0;
    for (const char ch : name.substr(spare.size())) {
        if (ch < '0' || ch > '9') return 0;
        member = 10 * member + (ch - '0');
    }
    return member;
}

namespace columns {

template <std::size_t A, std::size_t B>
constexpr std::array<Column, A + B> join(const std::array<Column, A>& a, const std::array<Column, B>& b) {
    std::array<Column, A + B> r{};
    for (std::size_t k = 0; k < A; ++k) r[k] = a[k];
    for (std::size_t k = 0; k < B; ++k) r[A + k] = b[k];
    return r;
}

// The block of kinetic parameters, in the columns of reaches.csv (26 to
// 63); reservoirs hold it 11 columns to the left, canal cells 185 to the
// right. A half-saturation constant of 0 would divide 0 by 0; a temperature
// coefficient of 0 or less makes theta^(T - 20) 0, infinite or no number,
// which matters only where its rate is not 0.
inline constexpr auto kKineticBlock = std::to_array<Column>({
    number_column(26, "ke_background", at_least(0)),
    number_column(27, "ke_phyt", at_least(0)),
    number_column(28, "spare_member_32"),
    number_column(29, "phyt_growth_rate", at_least(0)),
    number_column(30, "phyt_growth_theta", above(0)).where_not_zero(29),
    number_column(31, "spare_member_38"),
    number_column(32, "light_half_sat", above(0)),
    number_column(33, "n_half_sat", above(0)),
    number_column(34, "p_half_sat", above(0)),
    number_column(35, "phyt_resp_rate", at_least(0)),
    number_column(36, "phyt_resp_theta", above(0)).where_not_zero(35),
    number_column(37, "phyt_settling", at_least(0)),
    number_column(38, "phyt_death_rate", at_least(0)),
    number_column(39, "phyt_n_to_c", at_least(0)),
    number_column(40, "on_mineral_rate", at_least(0)),
    number_column(41, "on_mineral_theta", above(0)).where_not_zero(40),
    number_column(42, "nitrif_rate", at_least(0)),
    number_column(43, "spare_member_5"),
    number_column(44, "nitrif_do_half_sat", above(0)),
    number_column(45, "denitrif_rate", at_least(0)),
    number_column(46, "denitrif_theta", above(0)).where_not_zero(45),
    number_column(47, "denitrif_do_half_sat", above(0)),
    number_column(48, "phyt_n_org_frac", within(0, 1)),
    number_column(49, "on_settling", at_least(0)),
    number_column(50, "phyt_p_to_c", at_least(0)),
    number_column(51, "op_mineral_rate", at_least(0)),
    number_column(52, "op_mineral_theta", above(0)).where_not_zero(51),
    number_column(53, "mineral_phyt_half_sat", above(0)),
    number_column(54, "phyt_p_org_frac", within(0, 1)),
    number_column(55, "op_settling", at_least(0)),
    number_column(56, "phyt_o2_to_c", at_least(0)),
    number_column(57, "cbod_settling", at_least(0)),
    number_column(58, "cbod_decay_rate", at_least(0)),
    number_column(59, "cbod_decay_theta", above(0)).where_not_zero(58),
    number_column(60, "cbod_do_half_sat", above(0)),
    number_column(61, "sod_rate", at_least(0)),
    number_column(62, "sod_theta", above(0)).where_not_zero(61),
    number_column(63, "reaeration_rate", at_least(0)),
});

// Each column of the block is named after the member that core/wq_par.h
// fills from it.
constexpr bool kinetic_block_names_its_members() {
    if (std::size(kWqParColumns) != kKineticBlock.size()) return false;
    for (const WqParColumn& p : kWqParColumns) {
        bool named = false;
        for (const Column& c : kKineticBlock)
            if (c.first == p.column) named = kinetic_member(c.name) == p.member;
        if (!named) return false;
    }
    return true;
}
static_assert(kinetic_block_names_its_members(), "a column of the kinetic block is not named after its member");

// The first N columns of the block moved `shift` columns, checked in scope
// s; a block that no process reads (`used` false) takes any number.
template <std::size_t N = kKineticBlock.size()>
constexpr std::array<Column, N> kinetic_block(int shift, Scope s, bool used = true) {
    std::array<Column, N> r{};
    for (std::size_t k = 0; k < N; ++k) {
        Column c = kKineticBlock[k].shifted(shift).in(s);
        if (!used) {
            c.range = any();
            c.unless_zero = 0;
            c.scope = Scope::every;
            c.note = "not used";
        }
        r[k] = c;
    }
    return r;
}

// Where a reach number, a cell or a reservoir id names something of
// another table, or a text names a file.
inline constexpr const char* kListedCell = "a cell listed in `TavoGrid.csv`";
inline constexpr const char* kInsideGrid = "inside the grid";
inline constexpr const char* kReachNumber = "1 to the number of reaches";
inline constexpr const char* kReservoirId = "an id of `Reservoirs.csv`";
inline constexpr const char* kExistingFile = "an existing file";
inline constexpr const char* kFlag = "`Y` or any other text (its first character counts)";

inline constexpr auto kParameters = std::to_array<Column>({
    text_column(1, "run_name", "a name for files (see above)"),
    text_column(2, "run_description", "any text (first 120 characters kept)"),
    number_column(3, "cell_size", above(0)),
    text_column(4, "transport_option",
                "one of the four texts, letter case included (any other text runs without water quality, with a "
                "warning)"),
    text_column(5, "start_date", "a calendar date, e.g. `'12/25/1999'`"),
    text_column(6, "end_date", "a calendar date, not before the start date"),
    text_column(7, "evap_file", kExistingFile),
    text_column(8, "solar_file", "an existing file, or a text beginning with `-999`"),
    text_column(9, "temp_file", "an existing file, or a text beginning with `-999`"),
});

inline constexpr auto kGrid = std::to_array<Column>({
    text_column(1, "name"),
    integer_column(2, "i", at_least(1)),
    integer_column(3, "j", at_least(1)),
    text_column(4, "zone"),
    text_column(5, "reach_flag", kFlag),
    text_column(6, "canal_flag", kFlag),
    text_column(7, "res_flag", kFlag),
    text_column(8, "excluded", "`Y` or any other text (its first two characters count: `Yes` does not exclude)"),
    number_column(9, "spare_9"),
    number_column(10, "alt_area", at_least(0)),
    integer_column(11, "spare_11"),
    integer_column(12, "spare_12"),
    integer_column(13, "flux_code",
                   rule("100 to 899 (another code gets no area factor and is left out of the land-use summaries, "
                        "with a warning)")),
    text_column(14, "spare_14"),
    number_column(15, "spare_15"),
    number_column(16, "spare_16"),
    integer_column(17, "spare_17"),
    integer_column(18, "spare_18"),
    number_column(19, "elev"),
    number_column(20, "spare_20"),
    text_column(21, "spare_21"),
    text_column(22, "spare_22"),
    number_column(23, "area", above(0)).in(Scope::simulated).noting("also after the area factor"),
    integer_column(24, "spare_24"),
});

inline constexpr auto kAreaAdjustments = std::to_array<Column>({
    integer_column(1, "band"),
    number_column(2, "factor", above(0)),
});

inline constexpr auto kFlowLines = std::to_array<Column>({
    integer_column(1, "id"),
    integer_column(2, "name_id"),
    integer_column(3, "i", rule(kListedCell)),
    integer_column(4, "j", rule(kListedCell)),
    integer_column(5, "to_row", rule("0 to the largest i")),
    integer_column(6, "to_col", rule("0 to the largest j; 0 exactly where `to_row` is 0")),
});

// The nine leading columns of the first cell table, which names the cell
// and gives its overland slope and feature.
inline constexpr auto kCells1Leading = std::to_array<Column>({
    integer_column(1, "i", rule(kListedCell)),
    integer_column(2, "j", rule(kListedCell)),
    integer_column(3, "id"),
    text_column(4, "zone"),
    text_column(5, "name"),
    number_column(6, "ovl_slope").noting("below 0.349 % the slope is taken as 0.349 %"),
    number_column(7, "ovl_length"),
    text_column(8, "feature", "one of the six texts, letter case included (another text sets no feature, with a warning)"),
    text_column(9, "flag"),
});

// CellData_1.csv from column 10 to the canal's kinetic parameters.
inline constexpr auto kCells1Values = std::to_array<Column>({
    number_column(10, "icept_cap", at_least(0)),
    number_column(11, "uz_nominal", above(0)),
    number_column(12, "ovl_n", above(0)).in(Scope::overland_equation),
    number_column(13, "ifw_index", at_least(0)),
    number_column(14, "ifw_recess", within(0, 1)),
    number_column(15, "lz_et_par", at_least(0).and_below(1)),
    number_column(16, "lz_nominal", above(0)),
    number_column(17, "infil_index", at_least(0)),
    number_column(18, "infil_ratio", within(1, 2)),
    number_column(19, "spare_19"),
    number_column(20, "fimp", within(0, 1)),
    number_column(21, "ret_cap", at_least(0)),
    number_column(22, "ovl_tab_on", rule("any number within the integer range")),
    number_column(23, "ovl_n_imp", above(0)).in(Scope::impervious),
    numbers(24, 28, "ovl_tab_y", at_least(0)).in(Scope::overland_table),
    numbers(29, 33, "ovl_tab_x", at_least(0)).in(Scope::overland_table).noting("each point at least the one before"),
    number_column(34, "rating_div", above(0)).in(Scope::basic).where_not_zero(35),
    number_column(35, "rating_exp", at_least(0)).in(Scope::basic),
    numbers(36, 47, "emc_n", at_least(0)).in(Scope::basic),
    number_column(48, "sol_frac_n", within(0, 1)).in(Scope::basic),
    numbers(49, 60, "emc_p", at_least(0)).in(Scope::basic),
    number_column(61, "sol_frac_p", within(0, 1)).in(Scope::basic),
    numbers(62, 73, "emc_tss", at_least(0)).in(Scope::basic),
    numbers(74, 85, "emc_n_adv", at_least(0)).in(Scope::advanced),
    number_column(86, "frac_nh3", within(0, 1)).in(Scope::advanced).noting("columns 86 and 87 together at most 1"),
    number_column(87, "frac_no3", within(0, 1)).in(Scope::advanced),
    numbers(88, 99, "emc_p_adv", at_least(0)).in(Scope::advanced),
    number_column(100, "frac_ip", within(0, 1)).in(Scope::advanced),
    numbers(101, 112, "emc_cbod", at_least(0)).in(Scope::advanced),
    number_column(113, "runoff_phyt", at_least(0)).in(Scope::advanced),
    number_column(114, "kh", at_least(0)).noting("0 closes the cell's faces"),
    number_column(115, "aq_bot"),
    number_column(116, "spare_116"),
    number_column(117, "porosity", above(0).and_at_most(1)),
    number_column(118, "drain_depth"),
    number_column(119, "drain_coef"),
    numbers(120, 131, "gw_n", at_least(0)).in(Scope::basic),
    number_column(132, "gw_sol_frac_n", within(0, 1)).in(Scope::basic),
    numbers(133, 144, "gw_p", at_least(0)).in(Scope::basic),
    number_column(145, "gw_sol_frac_p", within(0, 1)).in(Scope::basic),
    number_column(146, "spare_146"),
    number_column(147, "gw_ratio_on", at_least(0)).in(Scope::advanced),
    number_column(148, "gw_ratio_nh3", at_least(0)).in(Scope::advanced),
    number_column(149, "gw_ratio_no3", at_least(0)).in(Scope::advanced),
    number_column(150, "gw_ratio_op", at_least(0)).in(Scope::advanced),
    number_column(151, "gw_ratio_ip", at_least(0)).in(Scope::advanced),
    number_column(152, "gw_ratio_do", at_least(0)).in(Scope::advanced),
    number_column(153, "gw_ratio_cbod", at_least(0)).in(Scope::advanced),
    number_column(154, "gw_ratio_phyt", at_least(0)).in(Scope::advanced),
    numbers(155, 166, "gw_n_adv", at_least(0)).in(Scope::advanced),
    number_column(167, "gw_frac_nh3", within(0, 1)).in(Scope::advanced),
    number_column(168, "gw_frac_no3", within(0, 1)).in(Scope::advanced),
    numbers(169, 180, "gw_p_adv", at_least(0)).in(Scope::advanced),
    number_column(181, "gw_frac_ip", within(0, 1)).in(Scope::advanced),
    numbers(182, 193, "gw_cbod", at_least(0)).in(Scope::advanced),
    number_column(194, "can_len", at_least(0)).in(Scope::canal),
    number_column(195, "can_depth", at_least(0)).in(Scope::canal),
    number_column(196, "can_wid", above(0)).in(Scope::canal),
    number_column(197, "can_leak", at_least(0)).in(Scope::canal),
    number_column(198, "spare_198"),
    number_column(199, "can_qmax", at_least(0)).in(Scope::canal),
    number_column(200, "can_open_depth", at_least(0)).in(Scope::canal),
    number_column(201, "can_close_depth", at_least(0)).in(Scope::canal),
    number_column(202, "spare_202"),
    number_column(203, "spare_203"),
    number_column(204, "spare_204"),
    number_column(205, "half_life_sp").noting("0 or less: no decay"),
    number_column(206, "half_life_tss").noting("0 or less: no decay"),
    number_column(207, "spare_207"),
    number_column(208, "spare_208"),
    number_column(209, "spare_209"),
    number_column(210, "spare_210"),
});

// A canal cell holds the reaches' kinetic block 185 columns further on,
// without the reaeration rate, which would fall beyond the table.
inline constexpr auto kCells1 =
    join(join(kCells1Leading, kCells1Values), kinetic_block<37>(kCellWqParShift, Scope::canal_kinetics));

inline constexpr auto kCells2Values = std::to_array<Column>({
    numbers(10, 17, "spare_w1"),
    numbers(18, 29, "pet_coef", at_least(0)),
    number_column(30, "irr_rate").noting("0 or less: not irrigated"),
    number_column(31, "irr_factor", at_least(0)).in(Scope::irrigated),
    number_column(32, "irr_thresh", at_least(0)).in(Scope::irrigated),
    number_column(33, "spare_33"),
    number_column(34, "src_frac_can", within(0, 100)).in(Scope::irrigated).noting("columns 34 and 35 together at most 100"),
    number_column(35, "src_frac_gw", within(0, 100)).in(Scope::irrigated),
    number_column(36, "spare_36"),
    number_column(37, "app_frac_spr", within(0, 100))
        .in(Scope::irrigated)
        .noting("columns 37 to 41 together at most 100; what they leave of 100 is withdrawn but never applied: "
                "it leaves the basin, and a warning names the cell"),
    number_column(38, "app_frac_surf", within(0, 100)).in(Scope::irrigated),
    number_column(39, "app_frac_uz", within(0, 100)).in(Scope::irrigated),
    number_column(40, "app_frac_lz", within(0, 100)).in(Scope::irrigated),
    number_column(41, "app_frac_gw", within(0, 100)).in(Scope::irrigated),
    number_column(42, "spare_42"),
    number_column(43, "lz_porosity"),
    numbers(44, 55, "imp_n_buildup"),
    numbers(56, 67, "imp_n_rate"),
    numbers(68, 79, "imp_p_buildup"),
    numbers(80, 91, "imp_p_rate"),
    numbers(92, 103, "imp_s_buildup"),
    numbers(104, 115, "imp_s_rate"),
});
// The second table repeats the leading columns and uses only the cell.
inline constexpr auto kCells2Leading = std::to_array<Column>({
    integer_column(1, "i", rule(kListedCell)),
    integer_column(2, "j", rule(kListedCell)),
    integer_column(3, "id"),
    text_column(4, "zone"),
    text_column(5, "name"),
    number_column(6, "slope"),
    number_column(7, "length"),
    text_column(8, "feature"),
    text_column(9, "flag"),
});
inline constexpr auto kCells2 = join(kCells2Leading, kCells2Values);

inline constexpr auto kReachesHead = std::to_array<Column>({
    integer_column(1, "id"),
    integer_column(2, "reach_no", rule("1 to the number of lines, each once")),
    number_column(3, "length", above(0)),
    number_column(4, "spare_4"),
    number_column(5, "spare_5"),
    number_column(6, "spare_6"),
    number_column(7, "spare_7"),
    integer_column(8, "spare_8"),
    text_column(9, "spare_9"),
    text_column(10, "spare_10"),
    number_column(11, "width", above(0)),
    // A run without a hot-start file starts every reach's surface at 8 ft.
    number_column(12, "bottom_elev", below(8)).in(Scope::cold_start),
    number_column(13, "manning_n", above(0)),
    number_column(14, "bed_leakance", at_least(0)),
    number_column(15, "half_life_sp").noting("0 or less: no decay"),
    number_column(16, "half_life_tss").noting("0 or less: no decay"),
    number_column(17, "decay_pp", within(0, 2)).in(Scope::basic),
    number_column(18, "decay_sn", within(0, 2)).in(Scope::basic),
    number_column(19, "spare_19"),
    number_column(20, "decay_pn"),
    number_column(21, "spare_21"),
    number_column(22, "spare_22"),
    number_column(23, "spare_23"),
    number_column(24, "spare_24"),
    number_column(25, "layer_exchange", at_least(0)).in(Scope::two_layer),
});
inline constexpr auto kReaches = join(kReachesHead, kinetic_block(0, Scope::advanced));

inline constexpr auto kLinks = std::to_array<Column>({
    integer_column(1, "from_reach",
                   rule("0 to the number of reaches (0, the outfall, only for a link with a structure), not the "
                        "link's `to_reach`")),
    integer_column(2, "to_reach", rule("0 to the number of reaches")),
});

inline constexpr auto kReachCells = std::to_array<Column>({
    integer_column(1, "reach_no", rule(kReachNumber)),
    integer_column(2, "i", rule(kInsideGrid)),
    integer_column(3, "j", rule(kInsideGrid)),
    number_column(4, "weight"),
});

// The two reaches of a structure: 0 is the outfall.
inline constexpr const char* kStructureFrom = "0 to the number of reaches, not the structure's `to_reach`";
inline constexpr const char* kStructureTo = "0 to the number of reaches";

inline constexpr auto kWeirs = std::to_array<Column>({
    text_column(1, "label"),
    integer_column(2, "from_reach", rule(kStructureFrom)),
    integer_column(3, "to_reach", rule(kStructureTo)),
    number_column(4, "weir_coef", at_least(0)),
    numbers(5, 16, "crest_elev"),
    number_column(17, "crest_length", at_least(0)),
});

inline constexpr auto kPumps = std::to_array<Column>({
    text_column(1, "label"),
    integer_column(2, "from_reach", rule(kStructureFrom)),
    integer_column(3, "to_reach", rule(kStructureTo)),
    number_column(4, "rate_in", at_least(0)),
    number_column(5, "rate_out", at_least(0)),
    numbers(6, 17, "in_from_max"),
    numbers(18, 29, "in_to_min"),
    numbers(30, 41, "out_to_max"),
    numbers(42, 53, "out_from_min"),
    text_column(54, "pump_text"),
});

inline constexpr auto kCulverts = std::to_array<Column>({
    text_column(1, "label"),
    integer_column(2, "from_reach", rule(kStructureFrom)),
    integer_column(3, "to_reach", rule(kStructureTo)),
    number_column(4, "invert_elev"),
    number_column(5, "spare_5"),
    text_column(6, "spare_6"),
    number_column(7, "culvert_height", at_least(0)),
    number_column(8, "culvert_coef", at_least(0)),
    number_column(9, "spare_9"),
});

inline constexpr auto kGates = std::to_array<Column>({
    text_column(1, "label"),
    integer_column(2, "from_reach", rule(kStructureFrom)),
    integer_column(3, "to_reach", rule(kStructureTo)),
    number_column(4, "gate_width", at_least(0)),
    number_column(5, "sill_elev"),
    number_column(6, "open_speed", at_least(0)),
    number_column(7, "close_speed", at_least(0)),
    number_column(8, "max_opening", at_least(0)),
    numbers(9, 20, "open_above"),
    numbers(21, 32, "open_tail_below"),
    numbers(33, 44, "close_below"),
    text_column(45, "file_name", "an existing file for a gate to the outfall"),
});

inline constexpr auto kReservoirsHead = std::to_array<Column>({
    integer_column(1, "res_id", rule("an integer, each positive id once")),
    text_column(2, "name", "a name for files (see above) of up to 120 characters, each name once"),
    number_column(3, "bottom_elev"),
    number_column(4, "bed_leakance", at_least(0)),
    number_column(5, "spare_5"),
    number_column(6, "spare_6"),
    number_column(7, "area", above(0)),
    text_column(8, "spare_8"),
    number_column(9, "decay_sp").noting("negative values count as 0"),
    number_column(10, "decay_tss").noting("negative values count as 0"),
    number_column(11, "spare_11"),
    number_column(12, "spare_12"),
    number_column(13, "spare_13"),
    number_column(14, "settling").noting("negative values count as 0"),
});
inline constexpr auto kReservoirsTail = std::to_array<Column>({
    number_column(53, "spare_53"),
    number_column(54, "spare_54"),
});
inline constexpr auto kReservoirs =
    join(join(kReservoirsHead, kinetic_block(kResWqParShift, Scope::every, false)), kReservoirsTail);

inline constexpr auto kOutlets = std::to_array<Column>({
    integer_column(1, "id"),
    integer_column(2, "type", rule("any integer (a line of another type than 1 to 6 is passed over)")),
    text_column(3, "label"),
    integer_column(4, "res_id", rule(kReservoirId)),
    integer_column(5, "reach_no",
                   rule("types 1, 2, 4 and 5: 1 to the number of reaches (type 1: a reach a link starts or ends "
                        "at); not used by types 3 and 6")),
    integer_column(6, "target_res", rule("type 6: an id of `Reservoirs.csv` other than `res_id`")),
    number_column(7, "div_frac", within(0, 1)).for_types({1}),
    number_column(8, "div_threshold", at_least(0)).for_types({1}),
    number_column(9, "low_stage"),
    number_column(10, "low_rate", at_least(0)).for_types({2}),
    number_column(11, "level", at_least(0)).for_types({6}),
    number_column(12, "coef", at_least(0)).for_types({3, 5, 6}),
    number_column(13, "width", at_least(0)).for_types({3, 5, 6}),
    number_column(14, "exponent", at_least(0)).for_types({6}),
    number_column(15, "exch_coef", at_least(0)).for_types({4}),
});

inline constexpr auto kReservoirCells = std::to_array<Column>({
    integer_column(1, "res_id", rule(kReservoirId)),
    integer_column(2, "i", rule(kInsideGrid)),
    integer_column(3, "j", rule(kInsideGrid)),
    number_column(4, "weight"),
});

inline constexpr auto kBoundaries = std::to_array<Column>({
    integer_column(1, "seg", rule(kReachNumber)),
    text_column(2, "kind", "any text (its first character counts, upper case `F` only)"),
    number_column(3, "fixed_level"),
    text_column(4, "file_name", "an existing file (kind `F`)"),
    text_column(5, "kind2"),
    numbers(6, 26, "values"),
    text_column(27, "file2"),
});

inline constexpr auto kCellSources = std::to_array<Column>({
    integer_column(1, "i", rule(kListedCell)),
    integer_column(2, "j", rule(kListedCell)),
    text_column(3, "file_name", kExistingFile),
});

inline constexpr auto kReachSources = std::to_array<Column>({
    integer_column(1, "reach_no", rule(kReachNumber)),
    text_column(2, "file_name", kExistingFile),
});

inline constexpr auto kRainMap = std::to_array<Column>({
    integer_column(1, "i", rule(kListedCell)),
    integer_column(2, "j", rule(kListedCell)),
    integer_column(3, "gauge", rule("1 to the number of gauges (0 only for a cell that is not simulated)")),
});

inline constexpr auto kBuwo = std::to_array<Column>({
    text_column(1, "label"),
    numbers(2, 6, "coef"),
});

inline constexpr const char* kOutputLabel = "a name for files (see above) of up to 120 characters, each label once";

inline constexpr auto kOutputCells = std::to_array<Column>({
    integer_column(1, "i", rule(kListedCell)),
    integer_column(2, "j", rule(kListedCell)),
    text_column(3, "label", kOutputLabel),
    integer_column(4, "id"),
});

inline constexpr auto kOutputReaches = std::to_array<Column>({
    integer_column(1, "reach_no", rule(kReachNumber)),
    text_column(2, "label", kOutputLabel),
    number_column(3, "spare"),
});

inline constexpr auto kPolygons = std::to_array<Column>({
    text_column(1, "name", "a name for files (see above), each name once (first 60 characters kept)"),
    integer_column(2, "poly_id"),
});

inline constexpr auto kPolygonCells = std::to_array<Column>({
    integer_column(1, "i", rule("inside the grid (a cell that is not simulated counts with its weight only)")),
    integer_column(2, "j", rule(kInsideGrid)),
    number_column(3, "weight",
                  rule("0 to 1 (within 1e-6 of 0 or 1, as spreadsheets and GIS tools round, is taken as 0 or 1)")),
});

}  // namespace columns

}  // namespace tavo

// The first cell table, CellData_1.csv: per cell the feature, the pervious
// and impervious land parameters, the runoff and groundwater quality of the
// run's mode, the aquifer, the canal and its kinetic parameters. Then every
// cell's overland flow method and its canal outlet capacity as a flow.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/units.h"
#include "core/wq_par.h"
#include "input/cell_record.h"
#include "input/input.h"
#include "input/input_tables.h"

namespace tavo {

namespace {

using Cell1Record = CellRecord<table::cells1>;

// A value of the table, or twelve monthly values, by the column's name.
consteval Cell1Record::Value col(std::string_view name) { return Cell1Record::value(name); }
consteval Cell1Record::Run months(std::string_view name) { return Cell1Record::months(name); }

// The five points of the storage-to-outflow table: outflows and storages.
constexpr Cell1Record::Run kTableOutflows = Cell1Record::run("ovl_tab_y", 5);
constexpr Cell1Record::Run kTableStorages = Cell1Record::run("ovl_tab_x", 5);

// The canal's kinetic parameters: every column named after a member of the
// kinetic block, with its member. A member without a column in a cell row
// (the reaeration rate) stays 0.
struct CanalKinetic {
    int member;
    Cell1Record::Value value;
};
constexpr int canal_kinetic_count() {
    int n = 0;
    for (const Column& c : columns::kCells1) n += kinetic_member(c.name) != 0;
    return n;
}
constexpr auto kCanalKinetics = [] {
    std::array<CanalKinetic, canal_kinetic_count()> r{};
    std::size_t n = 0;
    for (const Column& c : columns::kCells1)
        if (const int member = kinetic_member(c.name)) r[n++] = {member, {c.first}};
    return r;
}();

// Overland slope below this (0.2 degrees) is taken as this: flat cells still
// drain.
constexpr float kMinOverlandSlope = 0.00349067f;


// The feature code a feature text sets; '\0' for any other text.
char feature_code(const std::string& text) {
    if (text == "No Features") return 'F';
    if (text == "Canal") return 'C';
    if (text == "Reach-Canal") return 'R';
    if (text == "Reach") return 'G';
    if (text == "Reservoir") return 'T';
    if (text == "Can-Res") return 'S';
    return '\0';
}


// The record's values into the cell (i, j) it names, active or not.
void store_record(Model& m, const ListReader& r, const Cell1Record& rec, int i, int j) {
    cell_par_type& cp = m.cell_par(i, j);
    cell_land_type& cl = m.cell_land(i, j);
    cell_wq_type& cq = m.cell_wq(i, j);
    // An unknown text (a typo, a different letter case) sets no feature:
    // such a cell is neither walked nor linked, so its water goes nowhere.
    // The modeller is told.
    if (const char code = feature_code(rec.feature)) {
        cp.feature = code;
    } else {
        say(m, "warning: " + r.name() + " line " + std::to_string(r.line_number()) + ": cell " +
                   cell_text(rec.i, rec.j) + " has the unknown feature text '" + rec.feature +
                   "'; it keeps feature code '" + (cp.feature ? std::string(1, cp.feature) : std::string()) + "'");
    }

    // Pervious land.
    cl.icept_cap = rec[col("icept_cap")];
    cl.uz_nominal = rec[col("uz_nominal")];
    cl.ovl_n = rec[col("ovl_n")];
    cl.ifw_index = rec[col("ifw_index")];
    cl.ifw_recess = rec[col("ifw_recess")];
    cl.lz_et_par = rec[col("lz_et_par")];
    cl.lz_nominal = rec[col("lz_nominal")];
    cl.infil_index = rec[col("infil_index")];
    cl.infil_ratio = rec[col("infil_ratio")];
    // Impervious part and the overland table.
    cp.fimp = rec[col("fimp")];
    cl.ret_cap = rec[col("ret_cap")];
    if (!m.behaviours.cell1_table_switch_ignored) {
        // The switch is a whole number written as a real: its fraction is
        // dropped.
        constexpr Cell1Record::Value on_column = col("ovl_tab_on");
        const double on = rec[on_column];
        if (!(on > -2147483649.0 && on < 2147483648.0))
            r.fail("cell " + cell_text(rec.i, rec.j) + ": " +
                   out_of_range(column_text(table::cells1, on_column.column),
                                range_text(column_at(table::cells1, on_column.column)), shortest(rec[on_column])));
        cl.ovl_tab_on = static_cast<int>(rec[on_column]);
    }
    cl.ovl_n_imp = rec[col("ovl_n_imp")];
    for (int p = 1; p <= 5; ++p) {
        cl.ovl_tab_y(p) = rec(kTableOutflows, p);
        cl.ovl_tab_x(p) = rec(kTableStorages, p);
    }
    cq.rating_div = rec[col("rating_div")];
    cq.rating_exp = rec[col("rating_exp")];

    // Runoff and groundwater quality of the run's mode; the other mode's
    // columns are read and not used.
    if (!m.advanced_wq) {
        for (int mo = 1; mo <= kMonths; ++mo) {
            cq.emc(1, mo) = kConcPerMgL * rec(months("emc_n"), mo);
            cq.emc(2, mo) = kConcPerMgL * rec(months("emc_p"), mo);
            cq.emc(3, mo) = kConcPerMgL * rec(months("emc_tss"), mo);
            cq.gw_n_monthly(mo) = kConcPerMgL * rec(months("gw_n"), mo);
            cq.gw_p_monthly(mo) = kConcPerMgL * rec(months("gw_p"), mo);
        }
        cq.sol_frac(1) = rec[col("sol_frac_n")];
        cq.sol_frac(2) = rec[col("sol_frac_p")];
        cq.gw_sol_frac(1) = rec[col("gw_sol_frac_n")];
        cq.gw_sol_frac(2) = rec[col("gw_sol_frac_p")];
    } else {
        for (int mo = 1; mo <= kMonths; ++mo) {
            cq.emc(1, mo) = kConcPerMgL * rec(months("emc_n_adv"), mo);
            cq.emc(2, mo) = kConcPerMgL * rec(months("emc_p_adv"), mo);
            cq.emc(3, mo) = kConcPerMgL * rec(months("emc_cbod"), mo);
            cq.gw_n_monthly(mo) = kConcPerMgL * rec(months("gw_n_adv"), mo);
            cq.gw_p_monthly(mo) = kConcPerMgL * rec(months("gw_p_adv"), mo);
            cq.gw_cbod_monthly(mo) = kConcPerMgL * rec(months("gw_cbod"), mo);
        }
        cq.frac_nh3 = rec[col("frac_nh3")];
        cq.frac_no3 = rec[col("frac_no3")];
        cq.frac_ip = rec[col("frac_ip")];
        cq.runoff_phyt = rec[col("runoff_phyt")];
        // Ratios of groundwater to runoff concentration, by variable: 1
        // NH3-N, 2 Nitr-N, 3 IORG-P, 4 Phyt-C, 5 CBOD, 6 DissOx, 7 ON-N,
        // 8 OP-P.
        cq.gw_ratio(1) = rec[col("gw_ratio_nh3")];
        cq.gw_ratio(2) = rec[col("gw_ratio_no3")];
        cq.gw_ratio(3) = rec[col("gw_ratio_ip")];
        cq.gw_ratio(4) = rec[col("gw_ratio_phyt")];
        cq.gw_ratio(5) = rec[col("gw_ratio_cbod")];
        cq.gw_ratio(6) = rec[col("gw_ratio_do")];
        cq.gw_ratio(7) = rec[col("gw_ratio_on")];
        cq.gw_ratio(8) = rec[col("gw_ratio_op")];
        cq.gw_frac(1) = rec[col("gw_frac_nh3")];
        cq.gw_frac(2) = rec[col("gw_frac_no3")];
        cq.gw_frac(3) = rec[col("gw_frac_ip")];
    }

    // Aquifer.
    cp.kh = rec[col("kh")];
    cp.aq_bot = rec[col("aq_bot")];
    cp.porosity = rec[col("porosity")];
    cp.drain_depth = rec[col("drain_depth")];
    cp.drain_coef = rec[col("drain_coef")];

    // Canal. The outlet capacity stays in inches a day until the upstream
    // areas are known.
    cp.can_len = std::max(500.0f, rec[col("can_len")]);
    cp.Bot_elev = cp.elev - rec[col("can_depth")];
    cp.can_wid = rec[col("can_wid")];
    cp.can_leak = rec[col("can_leak")];
    cp.can_qmax = rec[col("can_qmax")];
    cp.can_open_depth = rec[col("can_open_depth")];
    cp.can_close_depth = rec[col("can_close_depth")];
    // The table gives no factors for canal particulate phosphorus and
    // soluble nitrogen: they are kept (a factor of 0 would empty the canal
    // of them every sub-step).
    cq.decay_factor(2) = 1.0f;
    cq.decay_factor(3) = 1.0f;
    cq.decay_factor(4) = half_life_factor(rec[col("half_life_sp")]);
    cq.decay_factor(5) = half_life_factor(rec[col("half_life_tss")]);

    cl.ovl_slope = std::max(rec.slope / 100.0f, kMinOverlandSlope);
    cl.recess_const = 0.0f;
    cl.infil_exp = 2.0f;
    cl.ovl_tab_n = 5;

    for (const CanalKinetic& k : kCanalKinetics) cq.wq_par(k.member) = rec[k.value];
    cq.wq_par.reaeration_rate() = 0.0f;
    cq.wq_par.ip_settling() = m.behaviours.cell1_no_ip_settling ? 0.0f : cq.wq_par.cbod_settling();
}

// The land-use band of a code for the fixed land values: 1 for 100 to 199,
// ..., 8 for 800 to 899, 0 outside.
int hundreds_band(int flux_code) { return flux_code >= 100 && flux_code <= 899 ? flux_code / 100 : 0; }

// Which ranges of the record of cell (i, j) apply: those of a simulated
// cell, by what its record makes of it.
RecordScope cell1_scope(const Model& m, const Cell1Record& rec) {
    RecordScope s = run_scope(m);
    if (rec.i < 1 || rec.i > m.num_i || rec.j < 1 || rec.j > m.num_j || !m.cell_listed(rec.i, rec.j)) {
        s.checked = false;  // the reader names the cell
        return s;
    }
    const cell_par_type& cp = m.cell_par(rec.i, rec.j);
    s.checked = cp.active;
    const char code = feature_code(rec.feature) ? feature_code(rec.feature) : cp.feature;
    s.canal = code == 'C' || code == 'R' || code == 'S';
    s.canal_flagged = cp.canal_flag;
    // The surface drains by its table where the switch selects it (the
    // earlier build reads no switch: its wetlands take a fixed table).
    const double on = rec[col("ovl_tab_on")];
    const bool switch_on = !m.behaviours.cell1_table_switch_ignored && on > -2147483649.0 && on < 2147483648.0 &&
                           static_cast<int>(rec[col("ovl_tab_on")]) == 1;
    const bool fixed_table = m.behaviours.cell1_fixed_by_land_use && hundreds_band(cp.flux_code) == 6;
    s.overland_table = switch_on && !fixed_table;
    s.overland_equation = !switch_on && !fixed_table;
    s.impervious = rec[col("fimp")] > 0.0f;
    return s;
}

// What the ranges of single columns cannot say: the nitrogen shares of
// runoff leave the rest for organic nitrogen, and the surface storages of
// the outflow table rise from point to point.
void check_cell1_record(const ListReader& r, const Cell1Record& rec, const RecordScope& s) {
    if (!s.checked) return;
    const std::string cell = "cell " + cell_text(rec.i, rec.j) + ": ";
    constexpr Cell1Record::Value nh3 = col("frac_nh3"), no3 = col("frac_no3");
    if (s.advanced && !(rec[nh3] + rec[no3] <= 1.0f))
        r.fail(cell + "columns " + std::to_string(nh3.column) + " and " + std::to_string(no3.column) + " (" +
               column_at(table::cells1, nh3.column).name + " and " + column_at(table::cells1, no3.column).name +
               ") add to " + shortest(rec[nh3] + rec[no3]) +
               ": together the ammonia and nitrate shares of runoff nitrogen must be at most 1");
    if (s.overland_table)
        for (int p = 2; p <= 5; ++p)
            if (rec(kTableStorages, p) < rec(kTableStorages, p - 1))
                r.fail(cell + column_text(table::cells1, kTableStorages.at(p).column) + " is " +
                       shortest(rec(kTableStorages, p)) + ", below " +
                       column_text(table::cells1, kTableStorages.at(p - 1).column) + " (" +
                       shortest(rec(kTableStorages, p - 1)) + "): the storages of the outflow table must not decrease");
}

// The soil values that the rangeland, wetland and barren bands fix.
void fix_soil(cell_land_type& cl, float icept_cap, float uz_nominal, float lz_et_par, float lz_nominal) {
    cl.icept_cap = icept_cap;
    cl.uz_nominal = uz_nominal;
    cl.lz_et_par = lz_et_par;
    cl.lz_nominal = lz_nominal;
}

}  // namespace

void cell1_hardwires(Model& m) {
    // Nitrogen event-mean values are scaled by one factor, formed first.
    const float n_factor = 1.5f * 0.83f;
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j) {
            cell_par_type& cp = m.cell_par(i, j);
            cell_land_type& cl = m.cell_land(i, j);
            cell_wq_type& cq = m.cell_wq(i, j);
            cp.drain_depth = 8.0f;
            cp.drain_coef = 0.0f;
            cl.ovl_len = 5000.0f;
            cp.kh = 25.0f;
            cp.can_leak = 0.05f;
            cl.ifw_index = 2.0f;
            cl.ifw_recess = 0.1f;
            cl.infil_index = 0.01f;
            // Outlet capacity, inches a day, of the bands 100 to 899.
            static const float band_qmax[9] = {0.0f, 0.44f, 0.43f, 0.33f, 0.29f, 0.22f, 0.22f, 0.22f, 0.38f};
            const int band = hundreds_band(cp.flux_code);
            if (band > 0) cp.can_qmax = band_qmax[band];
            if (cp.flux_code == 221) {
                cl.ifw_index = 1.0f;
                cl.ifw_recess = 0.2f;
                cl.infil_index = 0.03f;
            } else if (band == 3) {
                fix_soil(cl, 0.1f, 0.23f, 0.76f, 1.9f);
            } else if (band == 6) {
                // Wetlands drain through the storage-to-outflow table.
                static const float x[5] = {0.0f, 8.0f, 10.0f, 12.0f, 24.0f};
                static const float y[5] = {0.0f, 0.0f, 0.0f, 0.06f, 0.12f};
                fix_soil(cl, 0.1f, 0.23f, 0.0f, 3.0f);
                cl.ifw_index = 0.0f;
                cl.infil_index = 0.001f;
                cl.ovl_opt = 0;
                cl.ovl_tab_on = 1;
                cl.ovl_tab_n = 5;
                for (int p = 1; p <= 5; ++p) {
                    cl.ovl_tab_x(p) = x[p - 1];
                    cl.ovl_tab_y(p) = y[p - 1];
                }
            } else if (band == 7) {
                fix_soil(cl, 0.1f, 0.14f, 0.48f, 1.2f);
            }
            cp.can_qmax = cp.can_qmax * 0.75f;
            for (int mo = 1; mo <= kMonths; ++mo) {
                cq.emc(1, mo) = cq.emc(1, mo) * n_factor;
                cq.emc(2, mo) = cq.emc(2, mo) * 1.1f;
                cq.emc(3, mo) = cq.emc(3, mo) * 0.5f;
            }
            cq.frac_nh3 = 0.075f;
            cq.frac_no3 = 0.05f;
            cq.frac_ip = 0.35f;
            cq.runoff_phyt = 1.0f;
            wq_par_type& w = cq.wq_par;
            w.on_mineral_rate() = 0.05f;
            w.nitrif_rate() = 0.05f;
            w.on_settling() = 0.007f;
            w.ke_background() = 1.0f;
            w.ke_phyt() = 1.0f;
            w.phyt_growth_theta() = 1.03f;
            w.light_half_sat() = 240.0f;
            w.n_half_sat() = 0.05f;
            w.op_mineral_rate() = 0.06f;
            w.op_settling() = 0.0f;
            w.ip_settling() = 0.0f;
        }
}

void read_cell1_file(Model& m) {
    ListReader r = open_table(m, table::cells1);
    read_header(r, table::cells1);

    Array2<char> named(m.num_i, m.num_j);
    Cell1Record rec;
    const std::vector<Field> fields = rec.fields();
    read_records(r, table::cells1, fields, m.ncells, kOneForEachCell, [&](int) {
        const RecordScope scope = cell1_scope(m, rec);
        check_record(r, table::cells1, fields, scope, "cell " + cell_text(rec.i, rec.j));
        check_listed_cell(m, r, rec.i, rec.j);
        check_cell1_record(r, rec, scope);
        named(rec.i, rec.j) = 1;
        store_record(m, r, rec, rec.i, rec.j);
    });
    check_every_cell_named(m, r.name(), named);

    if (m.behaviours.cell1_fixed_by_land_use) cell1_hardwires(m);

    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j) {
            cell_land_type& cl = m.cell_land(i, j);
            cl.ovl_len = 5000.0f;
            if (cl.ovl_tab_on == 1) cl.ovl_opt = 3;
        }

    // Area draining into each cell over land: the cells without a feature
    // and the reach cells that point to a downstream cell (a cell of the
    // grid, as the flow lines were read).
    Array2<float> up(m.num_i, m.num_j);
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_par_type& cp = m.cell_par(i, j);
            if (!cp.active || (cp.feature != 'F' && cp.feature != 'G') || cp.to_row <= 0) continue;
            up(cp.to_row, cp.to_col) = up(cp.to_row, cp.to_col) + cp.area;
        }
    // The canal outlet capacity, inches a day over the cell and the land
    // draining into it, as cubic ft per second.
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j) {
            cell_par_type& cp = m.cell_par(i, j);
            if (cp.active) cp.can_qmax = cp.can_qmax / kInchesPerFoot * (up(i, j) + cp.area) / kSecondsPerDay;
        }
}

}  // namespace tavo

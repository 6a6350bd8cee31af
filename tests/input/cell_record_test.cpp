// The cell tables' values by the names of their columns: every column of
// CellData_1.csv and CellData_2.csv holds a value of its own, and each
// field the readers fill must hold what they make of the value in the
// column whose name the tables' lists (and docs/inputs.md) give for it.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cell_table_test.h"
#include "core/model.h"
#include "core/random.h"
#include "core/units.h"
#include "input/input.h"
#include "input/input_tables.h"
#include "test_support.h"

namespace tavo {
namespace {

// The field that the k-th column of a run fills (k from 1; 1 for a single
// column), and what the reader makes of the value x read there.
using FieldOf = std::function<float(const test::CellRef&, int k)>;
using Made = std::function<float(float x)>;

struct Named {
    const char* column;
    FieldOf field;
    Made made = [](float x) { return x; };
};

#define FIELD(expr) [](const test::CellRef& c, [[maybe_unused]] int k) { return static_cast<float>(c.expr); }

const Made kConc = [](float x) { return kConcPerMgL * x; };
const Made kPercent = [](float x) { return x / 100.0f; };

const Column* column_called(const TableLayout& t, std::string_view name) {
    for (const Column& c : t.columns)
        if (name == c.name) return &c;
    return nullptr;
}

// The fixture's value of column p (cell_table_test.h): 10 p.
float value_in(int p) { return test::column_value(p - 9); }

// Checks each named field of cell c against the column of its name in t.
void expect_named(const TableLayout& t, const std::vector<Named>& named, const test::CellRef& c,
                  const std::string& run) {
    for (const Named& n : named) {
        const Column* col = column_called(t, n.column);
        if (!col) {
            ADD_FAILURE() << t.name << " has no column called " << n.column;
            continue;
        }
        for (int p = col->first; p <= col->last; ++p)
            EXPECT_EQ(n.field(c, p - col->first + 1), n.made(value_in(p)))
                << t.name << " column " << p << " (" << n.column << "), " << run;
    }
}

// Every value column of t that the run uses (all but those named spare_...)
// has its field among the lists.
void expect_every_column_named(const TableLayout& t, const std::vector<std::vector<Named>>& lists) {
    std::set<std::string> named;
    for (const auto& list : lists)
        for (const Named& n : list) named.insert(n.column);
    for (const Column& c : t.columns)
        if (c.first > 9 && !std::string_view(c.name).starts_with("spare_")) {
            EXPECT_TRUE(named.count(c.name)) << t.name << " column " << c.first << " (" << c.name
                                             << ") is read, but this test names no field for it";
        }
}

// Members of the kinetic block that no column of a cell row holds.
const std::set<std::string> kNoCellColumn = {"reaeration_rate", "lower_layer_frac", "ip_settling"};

std::vector<Named> cell1_every_mode() {
    const float elev = 1000.0f;
    std::vector<Named> t = {
        {"icept_cap", FIELD(cl.icept_cap)},
        {"uz_nominal", FIELD(cl.uz_nominal)},
        {"ovl_n", FIELD(cl.ovl_n)},
        {"ifw_index", FIELD(cl.ifw_index)},
        {"ifw_recess", FIELD(cl.ifw_recess)},
        {"lz_et_par", FIELD(cl.lz_et_par)},
        {"lz_nominal", FIELD(cl.lz_nominal)},
        {"infil_index", FIELD(cl.infil_index)},
        {"infil_ratio", FIELD(cl.infil_ratio)},
        {"fimp", FIELD(cp.fimp)},
        {"ret_cap", FIELD(cl.ret_cap)},
        {"ovl_tab_on", FIELD(cl.ovl_tab_on)},
        {"ovl_n_imp", FIELD(cl.ovl_n_imp)},
        {"ovl_tab_y", FIELD(cl.ovl_tab_y(k))},
        {"ovl_tab_x", FIELD(cl.ovl_tab_x(k))},
        {"rating_div", FIELD(cq.rating_div)},
        {"rating_exp", FIELD(cq.rating_exp)},
        {"kh", FIELD(cp.kh)},
        {"aq_bot", FIELD(cp.aq_bot)},
        {"porosity", FIELD(cp.porosity)},
        {"drain_depth", FIELD(cp.drain_depth)},
        {"drain_coef", FIELD(cp.drain_coef)},
        {"can_len", FIELD(cp.can_len)},
        {"can_depth", FIELD(cp.Bot_elev), [=](float x) { return elev - x; }},
        {"can_wid", FIELD(cp.can_wid)},
        {"can_leak", FIELD(cp.can_leak)},
        {"can_qmax", FIELD(cp.can_qmax)},  // an inactive cell keeps it as read
        {"can_open_depth", FIELD(cp.can_open_depth)},
        {"can_close_depth", FIELD(cp.can_close_depth)},
        {"half_life_sp", FIELD(cq.decay_factor(4)), half_life_factor},
        {"half_life_tss", FIELD(cq.decay_factor(5)), half_life_factor},
        // The canal's kinetic block: the spare members are read too, and
        // inorganic phosphorus settles at the CBOD velocity.
        {"spare_member_5", FIELD(cq.wq_par(5))},
        {"spare_member_32", FIELD(cq.wq_par(32))},
        {"spare_member_38", FIELD(cq.wq_par(38))},
        {"cbod_settling", FIELD(cq.wq_par.ip_settling())},
    };
    // Every other named member takes the column of its name.
#define TAVO_KINETIC_FIELD(name, member) \
    if (!kNoCellColumn.count(#name)) t.push_back({#name, FIELD(cq.wq_par.name())});
    TAVO_WQ_PAR_MEMBERS(TAVO_KINETIC_FIELD)
#undef TAVO_KINETIC_FIELD
    return t;
}

std::vector<Named> cell1_basic() {
    return {
        {"emc_n", FIELD(cq.emc(1, k)), kConc},
        {"sol_frac_n", FIELD(cq.sol_frac(1))},
        {"emc_p", FIELD(cq.emc(2, k)), kConc},
        {"sol_frac_p", FIELD(cq.sol_frac(2))},
        {"emc_tss", FIELD(cq.emc(3, k)), kConc},
        {"gw_n", FIELD(cq.gw_n_monthly(k)), kConc},
        {"gw_sol_frac_n", FIELD(cq.gw_sol_frac(1))},
        {"gw_p", FIELD(cq.gw_p_monthly(k)), kConc},
        {"gw_sol_frac_p", FIELD(cq.gw_sol_frac(2))},
    };
}

// Variables of advanced runs: 1 NH3-N, 2 Nitr-N, 3 IORG-P, 4 Phyt-C, 5 CBOD,
// 6 DissOx, 7 ON-N, 8 OP-P.
std::vector<Named> cell1_advanced() {
    return {
        {"emc_n_adv", FIELD(cq.emc(1, k)), kConc},
        {"frac_nh3", FIELD(cq.frac_nh3)},
        {"frac_no3", FIELD(cq.frac_no3)},
        {"emc_p_adv", FIELD(cq.emc(2, k)), kConc},
        {"frac_ip", FIELD(cq.frac_ip)},
        {"emc_cbod", FIELD(cq.emc(3, k)), kConc},
        {"runoff_phyt", FIELD(cq.runoff_phyt)},
        {"gw_ratio_on", FIELD(cq.gw_ratio(7))},
        {"gw_ratio_nh3", FIELD(cq.gw_ratio(1))},
        {"gw_ratio_no3", FIELD(cq.gw_ratio(2))},
        {"gw_ratio_op", FIELD(cq.gw_ratio(8))},
        {"gw_ratio_ip", FIELD(cq.gw_ratio(3))},
        {"gw_ratio_do", FIELD(cq.gw_ratio(6))},
        {"gw_ratio_cbod", FIELD(cq.gw_ratio(5))},
        {"gw_ratio_phyt", FIELD(cq.gw_ratio(4))},
        {"gw_n_adv", FIELD(cq.gw_n_monthly(k)), kConc},
        {"gw_frac_nh3", FIELD(cq.gw_frac(1))},
        {"gw_frac_no3", FIELD(cq.gw_frac(2))},
        {"gw_p_adv", FIELD(cq.gw_p_monthly(k)), kConc},
        {"gw_frac_ip", FIELD(cq.gw_frac(3))},
        {"gw_cbod", FIELD(cq.gw_cbod_monthly(k)), kConc},
    };
}

// The record's two random factors, the run's first two draws.
std::vector<Named> cell2_values() {
    UniformRandom r;
    const float f1 = 1.0f + 0.3f * (r.next() - 0.5f);
    const float f2 = 1.0f + 0.3f * (r.next() - 0.5f);
    const Made rate = [](float x) { return x / 8262.451f; };
    return {
        {"pet_coef", FIELD(cl.pet_coef(k))},
        {"irr_rate", FIELD(cp.irr_rate)},
        {"irr_factor", FIELD(cp.irr_factor), [=](float x) { return x * f1; }},
        {"irr_thresh", FIELD(cp.irr_thresh_frac), [=](float x) { return x * f2 / 100.0f; }},
        {"src_frac_can", FIELD(cp.src_frac_can), kPercent},
        {"src_frac_gw", FIELD(cp.src_frac_gw), kPercent},
        {"app_frac_spr", FIELD(cp.app_frac_spr), kPercent},
        {"app_frac_surf", FIELD(cp.app_frac_surf), kPercent},
        {"app_frac_uz", FIELD(cp.app_frac_uz), kPercent},
        {"app_frac_lz", FIELD(cp.app_frac_lz), kPercent},
        {"app_frac_gw", FIELD(cp.app_frac_gw), kPercent},
        {"lz_porosity", FIELD(cl.lz_porosity)},
        {"imp_n_buildup", FIELD(cq.imp_wq_tab1(1, k)), kConc},
        {"imp_n_rate", FIELD(cq.imp_wq_tab2(1, k)), rate},
        {"imp_p_buildup", FIELD(cq.imp_wq_tab1(2, k)), kConc},
        {"imp_p_rate", FIELD(cq.imp_wq_tab2(2, k)), rate},
        {"imp_s_buildup", FIELD(cq.imp_wq_tab1(3, k)), kConc},
        {"imp_s_rate", FIELD(cq.imp_wq_tab2(3, k)), rate},
    };
}

#undef FIELD

// One inactive cell (its values are not held to their ranges) of land use
// 50 and elevation 1000 ft, read from records whose column p holds 10 p, in
// a basic and in an advanced run of the current build.
TEST(CellTables, EachNamedColumnFillsTheFieldOfItsName) {
    test::TempDir dir;
    std::ostringstream out;
    for (bool advanced : {false, true}) {
        const std::string run = advanced ? "advanced run" : "basic run";
        Model m{tavo_behaviours(), out};
        m.project_dir = dir.dir();
        m.basic_wq = !advanced;
        m.advanced_wq = advanced;
        test::hand_grid(m, 1, 1);
        test::CellRef c = test::list_cell(m, 1, 1);
        c.cp.active = false;
        c.cp.flux_code = 50;
        c.cp.elev = 1000.0f;
        dir.write("CellData_1.csv", test::kCellTableHeader +
                                        test::cell_record(1, 1, "Canal", 0.1, test::column_values(table::cells1.values - 9)));
        dir.write("CellData_2.csv", test::kCellTableHeader +
                                        test::cell_record(1, 1, "Canal", 0.1, test::column_values(table::cells2.values - 9)));
        read_cell1_file(m);
        read_cell2_file(m);

        expect_named(table::cells1, cell1_every_mode(), c, run);
        expect_named(table::cells1, advanced ? cell1_advanced() : cell1_basic(), c, run);
        expect_named(table::cells2, cell2_values(), c, run);
        // Members of the kinetic block without a column in a cell row
        // (inorganic phosphorus settling aside) stay 0.
        EXPECT_EQ(c.cq.wq_par.reaeration_rate(), 0.0f) << run;
        EXPECT_EQ(c.cq.wq_par.lower_layer_frac(), 0.0f) << run;
    }
    expect_every_column_named(table::cells1, {cell1_every_mode(), cell1_basic(), cell1_advanced()});
    expect_every_column_named(table::cells2, {cell2_values()});
}

}  // namespace
}  // namespace tavo

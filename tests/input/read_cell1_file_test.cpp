/*
 * Tests for read_cell1_file, which reads CellData_1.csv into each listed cell's land, parameter
 * and quality records. Each test builds a Model, lays out a hand-made grid with hand_grid and
 * list_cell, writes the table under kHeader and calls read_cell1_file. It then reads fields back
 * through cell_at or cell_par, or takes the thrown InputError text from error_of, which gives "no
 * error" when the read returns. Cell1Build runs its tests once with the current behaviours and
 * once with the earlier build's, which overwrite some values by land-use band. The tests cover the
 * columns taken in basic and advanced water-quality runs, feature codes, outlet capacity, table
 * shape errors and value range checks.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/model.h"
#include "core/units.h"
#include "input/input.h"
#include "wq_par_columns.h"
#include "cell_table_test.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

const char* kHeader = test::kCellTableHeader;

// Value n of the column fixture as a float, the same value the expectations compare each stored
// field against.
float V(int n) { return test::column_value(n); }
// The fixture's full row of 238 values. Value n sits in column n + 9 of a record, so with the nine
// leading columns a record holds 238 + 9 = 247 values, the count the reader expects.
std::vector<double> column_values() { return test::column_values(238); }

// One expected field: its name for the failure message, a getter on the read cell, and the value
// expected under each build. The earlier build's value applies only where beta is set.
struct Case {
    std::string field;
    std::function<float(const test::CellRef&)> get;
    float tavo;                 // what the current build stores
    std::optional<float> beta;  // what the earlier build's fixed values give instead
};

// Makes a getter that reads the member expression from a CellRef as float, so int, char and float
// fields compare alike. It captures by copy, so a getter built in a loop keeps its own index after
// the loop moves on.
#define FIELD(expr) [=](const test::CellRef& c) { return static_cast<float>(c.expr); }

// Every field of the first cell table with the value it takes from the
// column fixture, for a cell of land-use code 50 (outside every band of the
// earlier build's fixed values) and elevation 1000 ft that is inactive, so
// that its outlet capacity is kept as read.
std::vector<Case> column_cases(bool advanced) {
    // Factor every expected runoff and groundwater concentration is scaled by: the stored value is
    // this factor times the column value.
    const float mg = 28.3f;
    // Fields with no mode dependence. ovl_opt, ovl_tab_n, ovl_len, recess_const and infil_exp get
    // fixed values whatever the row holds. Bot_elev is the cell's elevation minus value 186, and
    // the half-life columns are turned into decay factors by half_life_factor.
    std::vector<Case> t = {
        {"icept_cap", FIELD(cl.icept_cap), V(1), {}},
        {"uz_nominal", FIELD(cl.uz_nominal), V(2), {}},
        {"ovl_n", FIELD(cl.ovl_n), V(3), {}},
        {"ifw_index", FIELD(cl.ifw_index), V(4), 2.0f},
        {"ifw_recess", FIELD(cl.ifw_recess), V(5), 0.1f},
        {"lz_et_par", FIELD(cl.lz_et_par), V(6), {}},
        {"lz_nominal", FIELD(cl.lz_nominal), V(7), {}},
        {"infil_index", FIELD(cl.infil_index), V(8), 0.01f},
        {"infil_ratio", FIELD(cl.infil_ratio), V(9), {}},
        {"fimp", FIELD(cp.fimp), V(11), {}},
        {"ret_cap", FIELD(cl.ret_cap), V(12), {}},
        {"ovl_tab_on", FIELD(cl.ovl_tab_on), V(13), 0.0f},
        {"ovl_opt", FIELD(cl.ovl_opt), 0.0f, {}},
        {"ovl_n_imp", FIELD(cl.ovl_n_imp), V(14), {}},
        {"ovl_tab_n", FIELD(cl.ovl_tab_n), 5.0f, {}},
        {"rating_div", FIELD(cq.rating_div), V(25), {}},
        {"rating_exp", FIELD(cq.rating_exp), V(26), {}},
        {"kh", FIELD(cp.kh), V(105), 25.0f},
        {"aq_bot", FIELD(cp.aq_bot), V(106), {}},
        {"porosity", FIELD(cp.porosity), V(108), {}},
        {"drain_depth", FIELD(cp.drain_depth), V(109), 8.0f},
        {"drain_coef", FIELD(cp.drain_coef), V(110), 0.0f},
        {"can_len", FIELD(cp.can_len), V(185), {}},
        {"Bot_elev", FIELD(cp.Bot_elev), 1000.0f - V(186), {}},
        {"can_wid", FIELD(cp.can_wid), V(187), {}},
        {"can_leak", FIELD(cp.can_leak), V(188), 0.05f},
        {"can_qmax", FIELD(cp.can_qmax), V(190), V(190) * 0.75f},
        {"can_open_depth", FIELD(cp.can_open_depth), V(191), {}},
        {"can_close_depth", FIELD(cp.can_close_depth), V(192), {}},
        {"decay_factor(4)", FIELD(cq.decay_factor(4)), half_life_factor(V(196)), {}},
        {"decay_factor(5)", FIELD(cq.decay_factor(5)), half_life_factor(V(197)), {}},
        {"ovl_slope", FIELD(cl.ovl_slope), 0.6f, {}},  // column 6 in percent
        {"ovl_len", FIELD(cl.ovl_len), 5000.0f, {}},
        {"recess_const", FIELD(cl.recess_const), 0.0f, {}},
        {"infil_exp", FIELD(cl.infil_exp), 2.0f, {}},
    };
    // No column gives canal factors 1 to 3: particulate phosphorus and
    // soluble nitrogen are kept (factor 1), particulate nitrogen is never
    // decayed.
    for (int k = 1; k <= 3; ++k)
        t.push_back({"decay_factor(" + std::to_string(k) + ")", FIELD(cq.decay_factor(k)), k == 1 ? 0.0f : 1.0f, {}});
    // Five points of the storage-to-outflow table: outflows y are values 15 to 19 and storages x
    // are values 20 to 24, so point 1 reads V(15) and V(20).
    for (int p = 1; p <= 5; ++p) {
        t.push_back({"ovl_tab_y(" + std::to_string(p) + ")", FIELD(cl.ovl_tab_y(p)), V(14 + p), {}});
        t.push_back({"ovl_tab_x(" + std::to_string(p) + ")", FIELD(cl.ovl_tab_x(p)), V(19 + p), {}});
    }

    // The canal's kinetic parameters: a cell row holds each member 185
    // columns after its reaches.csv column, so the reaeration rate (column
    // 63) falls beyond the row and stays 0. The earlier build's fixed values
    // replace some members.
    std::optional<float> beta_member[58];
    // Indexed by member number 1 to 57, leaving element 0 unused. An empty entry means the earlier
    // build keeps the table value for that member.
    beta_member[2] = 0.05f;
    beta_member[4] = 0.05f;
    beta_member[13] = 0.007f;
    beta_member[28] = 1.0f;
    beta_member[29] = 1.0f;
    beta_member[35] = 1.03f;
    beta_member[39] = 240.0f;
    beta_member[40] = 0.05f;
    beta_member[50] = 0.06f;
    beta_member[56] = 0.0f;
    beta_member[57] = 0.0f;
    // Row column of member k is its reaches.csv column plus 185, and row column c holds value c -
    // 9. A member at reaches column 30 lands in row column 215 and reads V(206). Any column past
    // 247, such as 63 + 185 = 248, is beyond the row and expects 0.
    for (int k = 1; k <= 57; ++k) {
        const int column = test::kReachColumnOfMember[k] + 185;
        const float value = column > 185 && column <= 247 ? V(column - 9) : 0.0f;
        t.push_back({"wq_par(" + std::to_string(k) + ")", FIELD(cq.wq_par(k)), value, beta_member[k]});
    }
    // In the current build the inorganic phosphorus settling rate is read from the same value,
    // 233, as the CBOD settling rate, while the earlier build sets it to 0.
    t.push_back({"ip_settling = cbod_settling", FIELD(cq.wq_par.ip_settling()), V(233), 0.0f});

    // The mode's runoff and groundwater quality; the other mode's fields
    // stay 0 (the earlier build's fixed runoff shares apply in both).
    const float n_factor = 1.5f * 0.83f;
    // Value just before month 1 for each of the three runoff constituents in the run's mode. Month
    // mo of constituent e reads value base + mo, so basic constituent 1 in month 1 reads V(27) and
    // advanced reads V(65).
    const int emc_base[3] = {advanced ? 64 : 26, advanced ? 78 : 39, advanced ? 91 : 52};
    // Scale the earlier build applies to each constituent's current value, so its expectation is x
    // times this factor.
    const float beta_factor[3] = {n_factor, 1.1f, 0.5f};
    for (int e = 1; e <= 3; ++e)
        for (int mo = 1; mo <= 12; ++mo) {
            const float x = mg * V(emc_base[e - 1] + mo);
            t.push_back({"emc(" + std::to_string(e) + "," + std::to_string(mo) + ")", FIELD(cq.emc(e, mo)), x,
                         x * beta_factor[e - 1]});
        }
    // Groundwater concentrations by month. CBOD has no basic column and stays 0 in basic runs.
    for (int mo = 1; mo <= 12; ++mo) {
        const std::string m = "(" + std::to_string(mo) + ")";
        t.push_back({"gw_n_monthly" + m, FIELD(cq.gw_n_monthly(mo)), mg * V((advanced ? 145 : 110) + mo), {}});
        t.push_back({"gw_p_monthly" + m, FIELD(cq.gw_p_monthly(mo)), mg * V((advanced ? 159 : 123) + mo), {}});
        t.push_back({"gw_cbod_monthly" + m, FIELD(cq.gw_cbod_monthly(mo)), advanced ? mg * V(172 + mo) : 0.0f, {}});
    }
    // Expects the value of the run's own mode and the given constant, 0 in every call here, for
    // the other mode's fields.
    auto mode = [&](float basic_value, float advanced_value) { return advanced ? advanced_value : basic_value; };
    t.push_back({"sol_frac(1)", FIELD(cq.sol_frac(1)), mode(V(39), 0), {}});
    t.push_back({"sol_frac(2)", FIELD(cq.sol_frac(2)), mode(V(52), 0), {}});
    t.push_back({"gw_sol_frac(1)", FIELD(cq.gw_sol_frac(1)), mode(V(123), 0), {}});
    t.push_back({"gw_sol_frac(2)", FIELD(cq.gw_sol_frac(2)), mode(V(136), 0), {}});
    // The earlier build's fixed runoff shares replace these in both modes, even where the current
    // build stores 0.
    t.push_back({"frac_nh3", FIELD(cq.frac_nh3), mode(0, V(77)), 0.075f});
    t.push_back({"frac_no3", FIELD(cq.frac_no3), mode(0, V(78)), 0.05f});
    t.push_back({"frac_ip", FIELD(cq.frac_ip), mode(0, V(91)), 0.35f});
    t.push_back({"runoff_phyt", FIELD(cq.runoff_phyt), mode(0, V(104)), 1.0f});
    t.push_back({"gw_frac(1)", FIELD(cq.gw_frac(1)), mode(0, V(158)), {}});
    t.push_back({"gw_frac(2)", FIELD(cq.gw_frac(2)), mode(0, V(159)), {}});
    t.push_back({"gw_frac(3)", FIELD(cq.gw_frac(3)), mode(0, V(172)), {}});
    // Ratios in the column order ON-N, NH3-N, Nitr-N, OP-P, IORG-P, DissOx,
    // CBOD, Phyt-C.
    const int ratio_value[9] = {0, 139, 140, 142, 145, 144, 143, 138, 141};  // by variable 1..8
    // Maps variable k, in the order of the list above, to the value number its ratio is read from.
    // Element 0 is unused, so variable 1 (ON-N) reads V(139).
    for (int k = 1; k <= 8; ++k)
        t.push_back({"gw_ratio(" + std::to_string(k) + ")", FIELD(cq.gw_ratio(k)), mode(0, V(ratio_value[k])), {}});
    return t;
}

#undef FIELD

// Parameterised on whether the earlier build's behaviours run. The fixture provides the model m,
// the project directory, the output stream and beta(), and table writes the given records as
// CellData_1.csv through the fixture.
class Cell1Build : public test::CellTableBuild {
protected:
    void table(const std::string& records) const { write_table("CellData_1.csv", records); }
};

// Each mode gets a fresh Model so that no value read in the other mode carries over; cell (2, 1)
// is left out of the table to show what an unlisted element gets.
TEST_P(Cell1Build, EachFieldTakesItsColumnInBothModes) {
    for (bool advanced : {false, true}) {
        Model mm{beta() ? beta_behaviours() : tavo_behaviours(), out};
        mm.project_dir = dir.dir();
        mm.advanced_wq = advanced;
        test::hand_grid(mm, 2, 1);
        // An inactive cell keeps its outlet capacity as read, so can_qmax can be compared with
        // V(190) directly.
        test::list_cell(mm, 1, 1).cp.active = false;
        mm.cell_par(1, 1).flux_code = 50;
        mm.cell_par(1, 1).elev = 1000.0f;
        // Slope 60, in percent, gives ovl_slope 0.6, as the case table expects.
        table(test::cell_record(1, 1, "Reach", 60.0, column_values()));  // slope: column 6
        read_cell1_file(mm);
        const test::CellRef c = test::cell_at(mm, 1, 1);
        EXPECT_EQ(c.cp.feature, 'G');
        for (const Case& k : column_cases(advanced))
            EXPECT_EQ(k.get(c), beta() && k.beta ? *k.beta : k.tavo)
                << k.field << (advanced ? ", advanced" : ", basic") << (beta() ? ", earlier build" : "");
        // The unlisted cell gets only what every element gets.
        const test::CellRef other = test::cell_at(mm, 2, 1);
        // Cell (2, 1) has no record, so only values given to every grid element reach it: ovl_len
        // 5000, and kh 25 in the earlier build against 0 in the current one.
        EXPECT_EQ(other.cl.ovl_len, 5000.0f);
        EXPECT_EQ(other.cp.kh, beta() ? 25.0f : 0.0f);
    }
}

TEST_P(Cell1Build, SlopeFloorTableSwitchHalfLivesAndCanalLength) {
    struct Row {
        double slope, v13, v185, v196;
        float ovl_slope;
        int ovl_tab_on, ovl_opt;
        float can_len, decay;
    };
    // Lowest ovl_slope the reader stores; the first three rows, with slopes -1, 0 and 0.3, all
    // expect it.
    const float floor = 0.00349067f;
    // ovl_opt is 3 in exactly the rows whose switch reads as 1; the row with 2.0 keeps switch 2
    // and ovl_opt 0.
    const Row rows[] = {
        {-1.0, 1.9, 0.0, 0.0, floor, 1, 3, 500.0f, 1.0f},
        {0.0, 0.9, 499.0, -5.0, floor, 0, 0, 500.0f, 1.0f},
        {0.3, 2.0, 500.0, 96.0, floor, 2, 0, 500.0f, half_life_factor(96.0f)},
        {0.5, -0.5, 800.0, 1.0, 0.005f, 0, 0, 800.0f, half_life_factor(1.0f)},
        {2.5, 1.0, 1200.5, 0.5, 0.025f, 1, 3, 1200.5f, half_life_factor(0.5f)},
    };
    // One cell per row in a 5 by 1 grid, listed in the same order its records are written.
    test::hand_grid(m, 5, 1);
    std::string records;
    int i = 0;
    for (const Row& r : rows) {
        test::list_cell(m, ++i, 1);
        std::vector<double> v = test::usable_cell1_values();
        // v[n - 1] is value n, so these set the switch, canal length and half-life values of the
        // row.
        v[13 - 1] = r.v13;
        v[185 - 1] = r.v185;
        v[196 - 1] = r.v196;
        records += test::cell_record(i, 1, "Canal", r.slope, v);
    }
    table(records);
    read_cell1_file(m);
    i = 0;
    for (const Row& r : rows) {
        const test::CellRef c = test::cell_at(m, ++i, 1);
        EXPECT_EQ(c.cl.ovl_slope, r.ovl_slope) << i;
        // The earlier build does not read the switch.
        EXPECT_EQ(c.cl.ovl_tab_on, beta() ? 0 : r.ovl_tab_on) << i;
        EXPECT_EQ(c.cl.ovl_opt, beta() ? 0 : r.ovl_opt) << i;
        EXPECT_EQ(c.cp.can_len, r.can_len) << i;
        // decay_factor(4) comes from value 196, the half-life set in each row.
        EXPECT_EQ(c.cq.decay_factor(4), r.decay) << i;
    }
}

// Runs every Cell1Build test with the parameter false, named tavo, and true, named beta; beta()
// reads this parameter.
INSTANTIATE_TEST_SUITE_P(BothBuilds, Cell1Build, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "beta" : "tavo"; });

// Fixture on the shared model m. table puts kHeader ahead of the records, and input_error returns
// the InputError text of one read, or "no error".
struct Cell1Fixture : test::ProjectTest {
    void table(const std::string& records) { dir.write("CellData_1.csv", kHeader + records); }
    std::string input_error() {
        return test::error_of<InputError>([&] { read_cell1_file(m); });
    }
};

// Feature texts match exactly and case-sensitively, and trailing spaces are dropped: "Reach "
// gives 'G' while "reach" and "Reachx" give no code. An unknown text leaves the code the cell held
// before and writes a warning.
TEST_F(Cell1Fixture, FeatureTextsSetTheirCodesAndOtherTextsKeepTheCode) {
    // "Reach" plus 45 spaces plus "x" is 51 characters; cutting to 50 drops the "x", leaving
    // "Reach" and spaces, which match 'G'.
    const std::string long_reach = "Reach" + std::string(45, ' ') + "x";  // 51 characters, cut to 50
    const struct {
        const char* text;
        char code;
    } cases[] = {{"No Features", 'F'}, {"Canal", 'C'},          {"Reach-Canal", 'R'}, {"Reach", 'G'},
                 {"Reservoir", 'T'},   {"Can-Res", 'S'},        {"reach", '\0'},      {"Reachx", '\0'},
                 {"Reach ", 'G'},      {long_reach.c_str(), 'G'}, {"", '\0'}};
    // One cell per case plus one more, n + 1, that two records name.
    const int n = static_cast<int>(std::size(cases));
    test::hand_grid(m, n + 1, 1);
    std::string records;
    for (int i = 1; i <= n; ++i) {
        test::list_cell(m, i, 1);
        records += test::cell_record(i, 1, cases[i - 1].text, 0.1, test::usable_cell1_values());
    }
    // A cell named twice: an unknown text in the second record keeps the
    // code of the first.
    test::list_cell(m, n + 1, 1);
    // The table holds two records for cell n + 1, so the count of records expected is raised by
    // one to match the n + 2 records written.
    ++m.ncells;
    records += test::cell_record(n + 1, 1, "Canal", 0.1, test::usable_cell1_values());
    records += test::cell_record(n + 1, 1, "Lake", 0.1, test::usable_cell1_values());
    table(records);
    read_cell1_file(m);
    // Case i is cell (i, 1) on line i + 1.
    for (int i = 1; i <= n; ++i) EXPECT_EQ(m.cell_par(i, 1).feature, cases[i - 1].code) << "'" << cases[i - 1].text << "'";
    EXPECT_EQ(m.cell_par(n + 1, 1).feature, 'C');
    // Each unknown text is reported with its file, line and cell.
    EXPECT_THAT(out.str(), HasSubstr(" warning: " + dir.dir() + "CellData_1.csv line 8: cell (7, 1) has the unknown "
                                     "feature text 'reach'; it keeps feature code ''\n"));
    EXPECT_THAT(out.str(), HasSubstr("line 14: cell (12, 1) has the unknown feature text 'Lake'; it keeps feature "
                                     "code 'C'\n"));
}

TEST_F(Cell1Fixture, OutletCapacityOverTheCellAndTheLandDrainingIntoIt) {
    // A canal cell (2, 2) of 200,000 sq ft receives two active cells without
    // a feature and a reach cell; an excluded cell, a canal cell, a
    // reservoir cell and a cell draining nowhere add nothing. The upstream
    // area counts direct neighbours only: (3, 1) drains to (1, 1).
    test::hand_grid(m, 3, 3);
    struct Cell {
        int i, j;
        const char* feature;
        float area;
        bool active;
        int to_row, to_col;
    };
    const Cell cells[] = {{2, 2, "Canal", 200000.0f, true, 0, 0},
                          {1, 2, "No Features", 250000.0f, true, 2, 2},
                          {3, 2, "No Features", 250000.0f, true, 2, 2},
                          {1, 1, "Reach", 100000.0f, true, 2, 2},
                          {2, 1, "No Features", 250000.0f, false, 2, 2},
                          {2, 3, "Canal", 250000.0f, true, 2, 2},
                          {1, 3, "Reservoir", 250000.0f, true, 2, 2},
                          {3, 3, "No Features", 250000.0f, true, 0, 0},
                          {3, 1, "No Features", 50000.0f, true, 1, 1}};
    std::string records;
    for (const Cell& k : cells) {
        test::CellRef c = test::list_cell(m, k.i, k.j);
        c.cp.area = k.area;
        c.cp.active = k.active;
        c.cp.to_row = k.to_row;
        c.cp.to_col = k.to_col;
        std::vector<double> v = test::usable_cell1_values();
        // 0.5 inch a day in every row; the reader turns it into a flow over the cell's own area
        // and the area draining into it.
        v[190 - 1] = 0.5;  // inches a day
        records += test::cell_record(k.i, k.j, k.feature, 0.1, v);
    }
    table(records);
    read_cell1_file(m);
    // V190 (2A + B + reach) / (12 x 86400), in single precision.
    EXPECT_EQ(m.cell_par(2, 2).can_qmax, 0.5f / 12.0f * (600000.0f + 200000.0f) / 86400.0f);
    // The reach cell (1, 1) adds its own 100,000 sq ft to the 50,000 of (3, 1), which drains into
    // it: 150,000 sq ft.
    EXPECT_EQ(m.cell_par(1, 1).can_qmax, 0.5f / 12.0f * (50000.0f + 100000.0f) / 86400.0f);
    // Cell (3, 3) drains nowhere and receives nothing, so only its own 250,000 sq ft counts.
    EXPECT_EQ(m.cell_par(3, 3).can_qmax, 0.5f / 12.0f * 250000.0f / 86400.0f);
    // The same value computed in another order, checked to within a few float units rather than
    // exactly.
    EXPECT_FLOAT_EQ(m.cell_par(2, 2).can_qmax, 0.5f * 800000.0f / (12.0f * 86400.0f));
    EXPECT_EQ(m.cell_par(2, 1).can_qmax, 0.5f);  // inactive: kept as read
}

// Table-level errors in the order a user meets them, each rewriting the file before the next read:
// missing, empty, header only, split record, cells outside or unlisted, an out-of-range integer,
// then a sound record and a non-numeric slope.
TEST_F(Cell1Fixture, TargetCellsOutsideTheGridAndShortOrMissingTables) {
    test::hand_grid(m, 2, 1);
    test::list_cell(m, 1, 1);
    const std::string ok = test::cell_record(1, 1, "No Features", 0.1, test::usable_cell1_values());

    // Nothing has been written yet, so the file does not exist.
    EXPECT_THAT(input_error(), HasSubstr(dir.dir() + "CellData_1.csv: file not found"));
    // A file with no header at all is reported as empty, unlike the header-only table that
    // follows.
    dir.write("CellData_1.csv", "");
    EXPECT_THAT(input_error(), HasSubstr("CellData_1.csv: the file is empty"));
    table("");
    EXPECT_THAT(input_error(), HasSubstr("CellData_1.csv line 1: the table ends after 0 records of the 1 expected (one "
                                         "for each cell listed in TavoGrid.csv)"));
    // A record short of values never runs into the next line.
    table(ok.substr(0, ok.size() / 2) + "\n" + ok.substr(ok.size() / 2));
    EXPECT_THAT(input_error(), HasSubstr("CellData_1.csv line 2: a record of 247 values was expected, 116 found on the "
                                         "line"));

    table(test::cell_record(3, 1, "No Features", 0.1, test::usable_cell1_values()));
    // Row 3 lies outside the 2 by 1 grid, and row 0 does too, since rows start at 1.
    EXPECT_THAT(input_error(), HasSubstr("CellData_1.csv line 2: cell (3, 1) is outside the grid of 2 by 1 cells"));
    table(test::cell_record(0, 1, "No Features", 0.1, test::usable_cell1_values()));
    EXPECT_THAT(input_error(), HasSubstr("cell (0, 1) is outside the grid"));
    table(test::cell_record(2, 1, "No Features", 0.1, test::usable_cell1_values()));
    // Cell (2, 1) is inside the grid but was never listed.
    EXPECT_THAT(input_error(), HasSubstr("CellData_1.csv line 2: cell (2, 1) is not listed in TavoGrid.csv"));

    std::vector<double> huge = test::usable_cell1_values();
    // 3e9 in value 13, the table switch in column 22, is beyond the int range the switch is stored
    // in.
    huge[13 - 1] = 3e9;
    table(test::cell_record(1, 1, "No Features", 0.1, huge));
    EXPECT_THAT(input_error(), HasSubstr("CellData_1.csv line 2: cell (1, 1): column 22 (ovl_tab_on) is out of range: "
                                         "it must be any number within the integer range, found 3e+09"));
    table(ok);
    EXPECT_EQ(input_error(), "no error");

    // A hand-written record whose slope, value 6, is text: the message names the value by its
    // place and the text found.
    table("1,1,0,'Z','n',flat,0,'Canal','N'\n");
    EXPECT_THAT(input_error(),
                HasSubstr("CellData_1.csv line 2: value 6 (overland slope) must be a number, found 'flat'"));
}

// Values of simulated cells that would give infinities or make water: each
// case changes values of cell (2, 1), whose record is on line 3 (v[n - 1]
// is value n, column n + 9).
TEST_F(Cell1Fixture, StartUpChecksNameFileCellAndValue) {
    // One start-up check. change edits the values of cell (2, 1) and may change the cell itself,
    // as the inactive case does.
    struct Check {
        const char* what;
        std::function<void(std::vector<double>&, const test::CellRef&)> change;
        std::string message;  // empty when the value is accepted
    };
    const std::string at = "CellData_1.csv line 3: cell (2, 1): ";
    const std::string out_of = " is out of range: it must be ";
    const Check checks[] = {
        {"zero upper zone", [](auto& v, auto&) { v[1] = 0; }, at + "column 11 (uz_nominal)" + out_of + "> 0, found 0.0"},
        {"negative lower zone", [](auto& v, auto&) { v[6] = -2; },
         at + "column 16 (lz_nominal)" + out_of + "> 0, found -2.0"},
        // A negative capacity or parameter turns evaporation negative.
        {"negative interception", [](auto& v, auto&) { v[0] = -1; },
         at + "column 10 (icept_cap)" + out_of + ">= 0, found -1.0"},
        {"negative retention", [](auto& v, auto&) { v[11] = -1; },
         at + "column 21 (ret_cap)" + out_of + ">= 0, found -1.0"},
        {"negative interflow index", [](auto& v, auto&) { v[3] = -1; },
         at + "column 13 (ifw_index)" + out_of + ">= 0, found -1.0"},
        {"negative infiltration", [](auto& v, auto&) { v[7] = -5; },
         at + "column 17 (infil_index)" + out_of + ">= 0, found -5.0"},
        {"zero roughness", [](auto& v, auto&) { v[2] = 0; },
         at + "column 12 (ovl_n)" + out_of + "> 0 (cells on the overland-flow equation), found 0.0"},
        {"zero roughness, table", [](auto& v, auto&) { v[2] = 0; v[12] = 1; }, ""},
        {"impervious, no roughness", [](auto& v, auto&) { v[10] = 0.1; v[13] = 0; },
         at + "column 23 (ovl_n_imp)" + out_of + "> 0 (cells with an impervious share), found 0.0"},
        {"no impervious share", [](auto& v, auto&) { v[10] = 0; v[13] = 0; }, ""},
        {"impervious fraction 1.5", [](auto& v, auto&) { v[10] = 1.5; v[13] = 0.1; },
         at + "column 20 (fimp)" + out_of + "0 to 1, found 1.5"},
        {"negative impervious fraction", [](auto& v, auto&) { v[10] = -0.1; },
         at + "column 20 (fimp)" + out_of + "0 to 1, found -0.1"},
        {"wholly impervious", [](auto& v, auto&) { v[10] = 1; v[13] = 0.1; }, ""},
        {"recession above 1", [](auto& v, auto&) { v[4] = 1.01; },
         at + "column 14 (ifw_recess)" + out_of + "0 to 1, found 1.01"},
        {"recession 1", [](auto& v, auto&) { v[4] = 1; }, ""},
        {"recession 0", [](auto& v, auto&) { v[4] = 0; }, ""},
        {"lower-zone ET 1", [](auto& v, auto&) { v[5] = 1; },
         at + "column 15 (lz_et_par)" + out_of + ">= 0 and < 1, found 1.0"},
        {"negative lower-zone ET", [](auto& v, auto&) { v[5] = -0.1; },
         at + "column 15 (lz_et_par)" + out_of + ">= 0 and < 1, found -0.1"},
        {"lower-zone ET 0.99", [](auto& v, auto&) { v[5] = 0.99; }, ""},
        {"infiltration ratio 2.01", [](auto& v, auto&) { v[8] = 2.01; },
         at + "column 18 (infil_ratio)" + out_of + "1 to 2, found 2.01"},
        {"infiltration ratio 0.5", [](auto& v, auto&) { v[8] = 0.5; },
         at + "column 18 (infil_ratio)" + out_of + "1 to 2, found 0.5"},
        {"infiltration ratio 1", [](auto& v, auto&) { v[8] = 1; }, ""},
        {"zero porosity", [](auto& v, auto&) { v[107] = 0; },
         at + "column 117 (porosity)" + out_of + "> 0 and <= 1, found 0.0"},
        {"porosity 1.5", [](auto& v, auto&) { v[107] = 1.5; },
         at + "column 117 (porosity)" + out_of + "> 0 and <= 1, found 1.5"},
        {"negative conductivity", [](auto& v, auto&) { v[104] = -25; },
         at + "column 114 (kh)" + out_of + ">= 0 (0 closes the cell's faces), found -25.0"},
        {"zero conductivity", [](auto& v, auto&) { v[104] = 0; }, ""},
        {"negative monthly evaporation coefficient, not this table", [](auto& v, auto&) { v[18] = -1; }, ""},
        // The storage-to-outflow table, where the cell drains by it.
        {"negative table outflow", [](auto& v, auto&) { v[12] = 1; v[16] = -0.1; },
         at + "column 26 (ovl_tab_y)" + out_of + ">= 0 (cells on the storage-to-outflow table), found -0.1"},
        {"decreasing table storages", [](auto& v, auto&) { v[12] = 1; v[19] = 0; v[20] = 4; v[21] = 2; },
         at + "column 31 (ovl_tab_x) is 2.0, below column 30 (ovl_tab_x) (4.0): the storages of the outflow table "
              "must not decrease"},
        {"a storage point repeated", [](auto& v, auto&) { v[12] = 1; v[20] = 4; v[21] = 4; v[22] = 4; v[23] = 4; }, ""},
        {"a decreasing table not used", [](auto& v, auto&) { v[19] = 5; v[16] = -1; }, ""},
        {"inactive cell", [](auto& v, const test::CellRef& c) { v.assign(238, -1.0); c.cp.active = false; }, ""},
    };
    for (const Check& k : checks) {
        Model mm{tavo_behaviours(), out};
        mm.project_dir = dir.dir();
        test::hand_grid(mm, 2, 1);
        test::list_cell(mm, 1, 1);
        std::vector<double> v = test::usable_cell1_values();
        // list_cell returns the cell just listed, handed to change so a case can mark it inactive
        // before the read.
        k.change(v, test::list_cell(mm, 2, 1));
        table(test::cell_record(1, 1, "No Features", 0.1, test::usable_cell1_values()) +
              test::cell_record(2, 1, "No Features", 0.1, v));
        const std::string e = test::error_of<InputError>([&] { read_cell1_file(mm); });
        // Expected messages carry the project directory ahead of the file name.
        EXPECT_EQ(e, k.message.empty() ? "no error" : dir.dir() + k.message) << k.what;
    }

    // A simulated cell that no record names would run on zeros.
    test::hand_grid(m, 2, 1);
    test::list_cell(m, 1, 1);
    test::list_cell(m, 2, 1);
    const std::string ok = test::cell_record(1, 1, "No Features", 0.1, test::usable_cell1_values());
    table(ok + ok);
    EXPECT_EQ(input_error(), dir.dir() + "CellData_1.csv: no record names cell (2, 1), which TavoGrid.csv lists as "
                                         "simulated; the table holds one record for each cell of TavoGrid.csv");
}

// Cells (1, 1) and (2, 1) listed, in a project in `dir`, in a basic or an
// advanced water-quality run.
void two_cells(Model& mm, const test::TempDir& dir, bool basic, bool advanced) {
    // Sets the water-quality flags the range checks depend on; both false is a run without water
    // quality.
    mm.project_dir = dir.dir();
    mm.basic_wq = basic;
    mm.advanced_wq = advanced;
    test::hand_grid(mm, 2, 1);
    test::list_cell(mm, 1, 1);
    test::list_cell(mm, 2, 1);
}

// Runoff and groundwater quality values that would give infinite or negative
// concentrations end water-quality runs; each case sets values of cell
// (2, 1), whose record is on line 3, in one mode.
TEST(Cell1QualityChecks, NameFileCellAndValue) {
    // kNone sets neither flag. kAdvancedBeta is an advanced run under the earlier build's
    // behaviours.
    enum Mode { kNone, kBasic, kAdvanced, kAdvancedBeta };
    struct Check {
        Mode mode;
        std::vector<std::pair<int, double>> values;  // (n, V n)
        std::string message;                         // empty when accepted
    };
    const std::string at = "CellData_1.csv line 3: cell (2, 1): ";
    const std::string share = " is out of range: it must be 0 to 1 (";
    const std::string basic = share + "basic runs), found ", advanced = share + "advanced runs), found ";
    // The rating divisor is checked only where the exponent, column 35, is not 0, as the accepted
    // case with both 0 shows.
    const std::string rating =
        "column 34 (rating_div) is out of range: it must be > 0 where column 35 is not 0 (basic runs), found ";
    const Check checks[] = {
        {kBasic, {{25, 0.0}, {26, 0.3}}, at + rating + "0.0"},
        {kBasic, {{25, -1.0}, {26, 0.5}}, at + rating + "-1.0"},
        {kBasic, {{25, 0.0}, {26, 0.0}}, ""},
        {kBasic, {{25, 0.01}, {26, 0.3}}, ""},
        // A negative exponent would raise the concentration without bound
        // as the runoff dries up.
        {kBasic, {{25, 0.01}, {26, -0.5}},
         at + "column 35 (rating_exp) is out of range: it must be >= 0 (basic runs), found -0.5"},
        {kAdvanced, {{25, 0.0}, {26, 1.0}}, ""},  // advanced runs have no rating curve
        {kBasic, {{39, 1.2}}, at + "column 48 (sol_frac_n)" + basic + "1.2"},
        {kBasic, {{39, 1.0}, {52, 0.0}, {123, 1.0}, {136, 0.0}}, ""},
        {kBasic, {{52, -0.1}}, at + "column 61 (sol_frac_p)" + basic + "-0.1"},
        {kBasic, {{123, 1.5}}, at + "column 132 (gw_sol_frac_n)" + basic + "1.5"},
        {kBasic, {{136, 2.0}}, at + "column 145 (gw_sol_frac_p)" + basic + "2.0"},
        // Concentrations are never negative.
        {kBasic, {{30, -5.0}},
         at + "column 39 (emc_n) is out of range: it must be >= 0 (basic runs), found -5.0"},
        {kBasic, {{115, -5.0}},
         at + "column 124 (gw_n) is out of range: it must be >= 0 (basic runs), found -5.0"},
        {kAdvanced, {{39, 5.0}, {136, -5.0}, {30, -5.0}}, ""},  // basic columns, not read
        {kNone, {{39, 5.0}, {26, 1.0}, {30, -5.0}}, ""},
        {kAdvanced, {{77, -0.1}}, at + "column 86 (frac_nh3)" + share + "advanced runs, columns 86 and 87 together at most 1), "
                                       "found -0.1"},
        {kAdvanced, {{78, 1.1}}, at + "column 87 (frac_no3)" + advanced + "1.1"},
        {kAdvanced, {{77, 0.6}, {78, 0.5}},
         at + "columns 86 and 87 (frac_nh3 and frac_no3) add to 1.1: together the ammonia and nitrate shares of "
              "runoff nitrogen must be at most 1"},
        {kAdvanced, {{77, 0.5}, {78, 0.5}, {91, 1.0}, {158, 1.0}, {159, 1.0}, {172, 0.0}}, ""},
        {kAdvanced, {{91, 2.0}}, at + "column 100 (frac_ip)" + advanced + "2.0"},
        {kAdvanced, {{158, -1.0}}, at + "column 167 (gw_frac_nh3)" + advanced + "-1.0"},
        {kAdvanced, {{159, 1.01}}, at + "column 168 (gw_frac_no3)" + advanced + "1.01"},
        {kAdvanced, {{172, 3.0}}, at + "column 181 (gw_frac_ip)" + advanced + "3.0"},
        {kAdvanced, {{70, -5.0}},
         at + "column 79 (emc_n_adv) is out of range: it must be >= 0 (advanced runs), found -5.0"},
        {kAdvanced, {{139, -0.5}},
         at + "column 148 (gw_ratio_nh3) is out of range: it must be >= 0 (advanced runs), found -0.5"},
        // The earlier build checks the table as written, also the shares it
        // replaces with fixed ones.
        {kAdvancedBeta, {{91, 5.0}}, at + "column 100 (frac_ip)" + advanced + "5.0"},
        {kAdvancedBeta, {{172, 3.0}}, at + "column 181 (gw_frac_ip)" + advanced + "3.0"},
    };
    // One directory for all checks; each check overwrites CellData_1.csv before its read.
    test::TempDir dir;
    std::ostringstream out;
    for (const Check& k : checks) {
        Model mm{k.mode == kAdvancedBeta ? beta_behaviours() : tavo_behaviours(), out};
        // kAdvancedBeta sets the advanced flag like kAdvanced; only the behaviours differ.
        two_cells(mm, dir, k.mode == kBasic, k.mode == kAdvanced || k.mode == kAdvancedBeta);
        std::vector<double> v = test::usable_cell1_values();
        // v[n - 1] = x sets value n, shown in column n + 9 of the messages, so value 25 is column
        // 34.
        for (const auto& [n, x] : k.values) v[n - 1] = x;
        dir.write("CellData_1.csv", kHeader + test::cell_record(1, 1, "No Features", 0.1, test::usable_cell1_values()) +
                                        test::cell_record(2, 1, "No Features", 0.1, v));
        const std::string e = test::error_of<InputError>([&] { read_cell1_file(mm); });
        // The failure message prints the mode's number and the first value the check sets.
        EXPECT_EQ(e, k.message.empty() ? "no error" : dir.dir() + k.message)
            << "mode " << k.mode << ", V" << k.values[0].first;
    }
}

// Advanced runs check the kinetic parameters of every active canal, which
// the canal kinetics run on. Cell (2, 1), on line 3, holds 0.5 in every
// kinetic column (a sound block) unless a case empties the block or sets a
// column by its reaches.csv number.
TEST(Cell1QualityChecks, CanalKineticParametersOfAdvancedRuns) {
    // Basic runs do not check the kinetic block at all, as the cases that empty it show.
    enum Mode { kBasic, kAdvanced, kAdvancedBeta };
    const std::string at = "CellData_1.csv line 3: cell (2, 1): ";
    const struct {
        Mode mode;
        bool canal;
        bool empty_block;
        std::vector<std::pair<int, double>> columns;  // (reaches.csv column, value)
        std::string message;                          // empty when accepted
    } checks[] = {
        {kAdvanced, true, false, {}, ""},
        {kAdvanced, true, false, {{34, 0.0}},
         at + "column 219 (p_half_sat) is out of range: it must be > 0 (advanced runs, `canal_flag` cells), found 0.0"},
        {kAdvanced, true, false, {{36, 0.0}},
         at + "column 221 (phyt_resp_theta) is out of range: it must be > 0 where column 220 is not 0 (advanced runs, "
              "`canal_flag` cells), found 0.0"},
        {kAdvanced, true, true, {},
         at + "column 217 (light_half_sat) is out of range: it must be > 0 (advanced runs, `canal_flag` cells), "
              "found 0.0"},
        {kAdvanced, false, true, {}, ""},  // no canal, no canal kinetics
        {kBasic, true, true, {}, ""},
        // The earlier build checks the table as written, also the values it
        // replaces with fixed ones.
        {kAdvancedBeta, true, false, {{32, 0.0}},
         at + "column 217 (light_half_sat) is out of range: it must be > 0 (advanced runs, `canal_flag` cells), "
              "found 0.0"},
        {kAdvancedBeta, true, false, {{47, 0.0}},
         at + "column 232 (denitrif_do_half_sat) is out of range: it must be > 0 (advanced runs, `canal_flag` cells), "
              "found 0.0"},
    };
    test::TempDir dir;
    std::ostringstream out;
    for (const auto& k : checks) {
        Model mm{k.mode == kAdvancedBeta ? beta_behaviours() : tavo_behaviours(), out};
        two_cells(mm, dir, k.mode == kBasic, k.mode != kBasic);
        // Set on the cell directly; the checks follow this flag, as the case with an empty block
        // and no canal passes.
        mm.cell_par(2, 1).canal_flag = k.canal;
        std::vector<double> v = test::usable_cell1_values();
        // Width 10 passes the canal width check, so only kinetic values can fail.
        v[187 - 1] = 10.0;  // canal width
        // Reaches column c is value c + 176 of a cell row.
        for (int c = 26; c <= 62; ++c) v[c + 176 - 1] = k.empty_block ? 0.0 : 0.5;
        // A case's columns overwrite the sound block: reaches column 34 is value 210, shown as
        // column 219.
        for (const auto& [c, x] : k.columns) v[c + 176 - 1] = x;
        dir.write("CellData_1.csv", kHeader + test::cell_record(1, 1, "No Features", 0.1, test::usable_cell1_values()) +
                                        test::cell_record(2, 1, "Canal", 0.1, v));
        const std::string e = test::error_of<InputError>([&] { read_cell1_file(mm); });
        EXPECT_EQ(e, k.message.empty() ? "no error" : dir.dir() + k.message)
            << "mode " << k.mode << (k.columns.empty() ? "" : ", column " + std::to_string(k.columns[0].first));
    }
}

// A canal changes depth over its plan area: every feature that holds a
// canal needs a width; other cells may leave it 0. Its length, depth, bed
// leakance, outlet capacity and outlet depths are never negative: a
// negative capacity would pump the canal below its bed.
TEST_F(Cell1Fixture, CanalValuesOfCanalCells) {
    // Each case sets one value of a 1 by 1 grid's only cell under the given feature text. Canal
    // checks apply to Canal, Reach-Canal and Can-Res, and other features accept a zero width or a
    // negative capacity.
    struct Case {
        const char* feature;
        int value;  // v[value - 1] = x
        double x;
        std::string message;  // empty when accepted
    } cases[] = {
        {"Canal", 187, 0.0, "column 196 (can_wid) is out of range: it must be > 0 (canal cells), found 0.0"},
        {"Reach-Canal", 187, -3.0, "column 196 (can_wid) is out of range: it must be > 0 (canal cells), found -3.0"},
        {"Can-Res", 187, 0.0, "column 196 (can_wid) is out of range: it must be > 0 (canal cells), found 0.0"},
        {"Canal", 187, 10.0, ""},
        {"Reach", 187, 0.0, ""},
        {"No Features", 187, 0.0, ""},
        {"Canal", 190, -1.0, "column 199 (can_qmax) is out of range: it must be >= 0 (canal cells), found -1.0"},
        {"Canal", 186, -4.0, "column 195 (can_depth) is out of range: it must be >= 0 (canal cells), found -4.0"},
        {"Canal", 185, -1.0, "column 194 (can_len) is out of range: it must be >= 0 (canal cells), found -1.0"},
        {"Canal", 188, -0.05, "column 197 (can_leak) is out of range: it must be >= 0 (canal cells), found -0.05"},
        {"Canal", 191, -1.0,
         "column 200 (can_open_depth) is out of range: it must be >= 0 (canal cells), found -1.0"},
        {"Canal", 192, -1.0,
         "column 201 (can_close_depth) is out of range: it must be >= 0 (canal cells), found -1.0"},
        {"Reach", 190, -1.0, ""},
    };
    // Fresh Model per case so that a failed read leaves nothing behind for the next case.
    for (const Case& c : cases) {
        Model mm{tavo_behaviours(), out};
        mm.project_dir = dir.dir();
        test::hand_grid(mm, 1, 1);
        test::list_cell(mm, 1, 1);
        std::vector<double> v = test::usable_cell1_values();
        // Value numbers 185 to 192 are shown as columns 194 to 201 in the messages, nine more.
        v[static_cast<std::size_t>(c.value - 1)] = c.x;
        table(test::cell_record(1, 1, c.feature, 0.1, v));
        const std::string e = test::error_of<InputError>([&] { read_cell1_file(mm); });
        EXPECT_EQ(e, c.message.empty() ? "no error" : dir.dir() + "CellData_1.csv line 2: cell (1, 1): " + c.message)
            << c.feature << " " << c.value;
    }
}

// The earlier build overwrites the table's values by land-use code after
// the records, and only then sets the overland method and converts the
// outlet capacity.
TEST(Cell1FixedValues, EarlierBuildByLandUseBand) {
    test::TempDir dir;
    std::ostringstream out;
    Model m{beta_behaviours(), out};
    m.project_dir = dir.dir();
    // Expected fields for one land-use code. qmax is the band's daily outlet capacity before the
    // earlier build's factor 0.75.
    struct Band {
        int code;
        float qmax;  // in a day, before the factor 0.75
        float ifw_index, ifw_recess, infil_index, icept_cap, uz_nominal, lz_et_par, lz_nominal;
        int ovl_opt;
    };
    // Table values: icept_cap 0.3, uz_nominal 1, lz_et_par 0.2, lz_nominal 5, V190 0.4.
    const Band bands[] = {
        {50, 0.4f, 2.0f, 0.1f, 0.01f, 0.3f, 1.0f, 0.2f, 5.0f, 0},
        {150, 0.44f, 2.0f, 0.1f, 0.01f, 0.3f, 1.0f, 0.2f, 5.0f, 0},
        {221, 0.43f, 1.0f, 0.2f, 0.03f, 0.3f, 1.0f, 0.2f, 5.0f, 0},
        {250, 0.43f, 2.0f, 0.1f, 0.01f, 0.3f, 1.0f, 0.2f, 5.0f, 0},
        {350, 0.33f, 2.0f, 0.1f, 0.01f, 0.1f, 0.23f, 0.76f, 1.9f, 0},
        {450, 0.29f, 2.0f, 0.1f, 0.01f, 0.3f, 1.0f, 0.2f, 5.0f, 0},
        {550, 0.22f, 2.0f, 0.1f, 0.01f, 0.3f, 1.0f, 0.2f, 5.0f, 0},
        {650, 0.22f, 0.0f, 0.1f, 0.001f, 0.1f, 0.23f, 0.0f, 3.0f, 3},
        {750, 0.22f, 2.0f, 0.1f, 0.01f, 0.1f, 0.14f, 0.48f, 1.2f, 0},
        {850, 0.38f, 2.0f, 0.1f, 0.01f, 0.3f, 1.0f, 0.2f, 5.0f, 0},
        {950, 0.4f, 2.0f, 0.1f, 0.01f, 0.3f, 1.0f, 0.2f, 5.0f, 0},
    };
    // One element more than there are bands, left unlisted, to show the values every grid element
    // receives.
    const int n = static_cast<int>(std::size(bands));
    test::hand_grid(m, n + 1, 1);
    std::string records;
    for (int i = 1; i <= n; ++i) {
        // Each listed cell gets the band's land-use code, which selects the fixed values.
        test::list_cell(m, i, 1).cp.flux_code = bands[i - 1].code;
        std::vector<double> v = test::usable_cell1_values();
        v[0] = 0.3;
        v[5] = 0.2;
        // The switch is set to 1 yet the expected ovl_tab_on comes from the band alone, since the
        // earlier build overwrites it.
        v[12] = 1.0;  // table switch, read and not used
        // Value 109, the drain depth, is 3 in the table, yet every band expects 8.
        v[109 - 1] = 3.0;
        v[190 - 1] = 0.4;
        v[225 - 1] = 0.5;  // on_settling
        v[231 - 1] = 0.5;  // op_settling
        v[233 - 1] = 0.5;  // cbod_settling, and ip_settling in the current build
        records += test::cell_record(i, 1, "No Features", 0.1, v);
    }
    dir.write("CellData_1.csv", kHeader + records);
    read_cell1_file(m);
    for (int i = 1; i <= n; ++i) {
        const Band& b = bands[i - 1];
        const test::CellRef c = test::cell_at(m, i, 1);
        // The band's capacity replaces V190, is scaled by 0.75 and converted over 250,000 sq ft.
        // For code 50, 0.4 x 0.75 = 0.3 inch a day before conversion.
        EXPECT_EQ(c.cp.can_qmax, b.qmax * 0.75f / 12.0f * 250000.0f / 86400.0f) << b.code;
        EXPECT_EQ(c.cl.ifw_index, b.ifw_index) << b.code;
        EXPECT_EQ(c.cl.ifw_recess, b.ifw_recess) << b.code;
        EXPECT_EQ(c.cl.infil_index, b.infil_index) << b.code;
        EXPECT_EQ(c.cl.icept_cap, b.icept_cap) << b.code;
        EXPECT_EQ(c.cl.uz_nominal, b.uz_nominal) << b.code;
        EXPECT_EQ(c.cl.lz_et_par, b.lz_et_par) << b.code;
        EXPECT_EQ(c.cl.lz_nominal, b.lz_nominal) << b.code;
        EXPECT_EQ(c.cl.ovl_opt, b.ovl_opt) << b.code;
        // Only the band whose ovl_opt is 3 turns the table switch on.
        EXPECT_EQ(c.cl.ovl_tab_on, b.ovl_opt == 3 ? 1 : 0) << b.code;
        EXPECT_EQ(c.cp.drain_depth, 8.0f) << b.code;
        // Settling rates after the overwrite: on_settling becomes 0.007 and op_settling 0 while
        // cbod_settling keeps its 0.5, and ip_settling is 0 rather than copying cbod_settling as
        // in the current build.
        EXPECT_EQ(c.cq.wq_par.on_settling(), 0.007f) << b.code;
        EXPECT_EQ(c.cq.wq_par.op_settling(), 0.0f) << b.code;
        EXPECT_EQ(c.cq.wq_par.cbod_settling(), 0.5f) << b.code;
        EXPECT_EQ(c.cq.wq_par.ip_settling(), 0.0f) << b.code;
    }
    // Cell 8 holds code 650, the band with ovl_opt 3, which also receives a fixed five-point
    // storage-to-outflow table.
    const test::CellRef wetland = test::cell_at(m, 8, 1);
    const float x[5] = {0.0f, 8.0f, 10.0f, 12.0f, 24.0f}, y[5] = {0.0f, 0.0f, 0.0f, 0.06f, 0.12f};
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ(wetland.cl.ovl_tab_x(p), x[p - 1]);
        EXPECT_EQ(wetland.cl.ovl_tab_y(p), y[p - 1]);
    }
    EXPECT_EQ(wetland.cl.ovl_tab_n, 5);
    // Every element of the grid, listed or not.
    EXPECT_EQ(m.cell_par(n + 1, 1).kh, 25.0f);
    EXPECT_EQ(m.cell_land(n + 1, 1).ifw_index, 2.0f);
}

}  // namespace
}  // namespace tavo

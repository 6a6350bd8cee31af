// Start storages and run totals, the two cell budgets and the land-use
// summaries: header and line layouts, annualising, storage changes, both
// balances, the order of the lines, the land-use groups and their means.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/model.h"
#include "output/output.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using test::lines_of;

// ---- start storages -----------------------------------------------------------

struct Storages {
    float fimp;
    // start values: surs, surs_imp, lzs, uzs, icept, ret_store, ifws
    float surs, surs_imp, lzs, uzs, icept, ret_store, ifws;
    // expected snapshots: st_surf, st_lzs, st_uzs, st_icept, st_ifws
    float st_surf, st_lzs, st_uzs, st_icept, st_ifws;
};

// Land storages over the whole cell: the pervious stores count on 1 - fimp
// of it, the impervious stores on fimp.
TEST(InitCellWaterBudgets, StartStoragesWeightedByTheImperviousShare) {
    const Storages cases[] = {
        // fully pervious: the pervious stores as they are
        {0.0f, 2.0f, 0.4f, 4.0f, 1.0f, 0.2f, 0.08f, 0.5f, 2.0f, 4.0f, 1.0f, 0.2f, 0.5f},
        // fully impervious: only the impervious stores, no soil zones
        {1.0f, 2.0f, 0.4f, 4.0f, 1.0f, 0.2f, 0.08f, 0.5f, 0.4f, 0.0f, 0.0f, 0.08f, 0.0f},
        // a quarter impervious
        {0.25f, 2.0f, 0.4f, 4.0f, 1.0f, 0.2f, 0.08f, 0.5f, 1.6f, 3.0f, 0.75f, 0.17f, 0.375f},
    };
    for (const Storages& c : cases) {
        Model m;
        test::hand_grid(m, 1, 1);
        const test::CellRef cell = test::list_cell(m, 1, 1);
        cell.cp.fimp = c.fimp;
        cell.cs.surs = c.surs;
        cell.cs.surs_imp = c.surs_imp;
        cell.cs.lzs = c.lzs;
        cell.cs.uzs = c.uzs;
        cell.cs.icept = c.icept;
        cell.cs.ret_store = c.ret_store;
        cell.cs.ifws = c.ifws;
        cell.cs.gwhgt = 15.000000123;
        init_cell_water_budgets(m);
        EXPECT_FLOAT_EQ(cell.ct.st_surf(1), c.st_surf) << c.fimp;
        EXPECT_FLOAT_EQ(cell.ct.st_lzs(1), c.st_lzs) << c.fimp;
        EXPECT_FLOAT_EQ(cell.ct.st_uzs(1), c.st_uzs) << c.fimp;
        EXPECT_FLOAT_EQ(cell.ct.st_icept(1), c.st_icept) << c.fimp;
        EXPECT_FLOAT_EQ(cell.ct.st_ifws(1), c.st_ifws) << c.fimp;
        EXPECT_EQ(cell.ct.st_gwhgt(1), 15.0f) << c.fimp;  // the head rounded to single precision
        EXPECT_EQ(cell.ct.st_surf(2), 0.0f);
    }
}

// Totals left from before the start (a resumed state) are cleared on active
// cells; the step loads only for the run's constituents; inactive cells are
// not touched.
TEST(InitCellWaterBudgets, ClearsRunTotalsAndStepLoadsOfActiveCellsOnly) {
    for (int nwq : {0, 5}) {
        Model m;
        m.nwq = nwq;
        test::hand_grid(m, 2, 1);
        const test::CellRef on = test::list_cell(m, 1, 1);
        const test::CellRef off = test::cell_at(m, 2, 1);
        for (const test::CellRef& c : {on, off}) {
            c.cs.lzs = 4.0f;
            c.ct.tot_rain = 3.0;
            c.ct.tot_GW_fluxout = 7.0;
            c.ct.tot_gw_et = 1.0;
            c.ct.tot_load(5) = 9.0;
            c.cst.step_load.fill(2.0f);
        }
        init_cell_water_budgets(m);

        EXPECT_EQ(on.ct.tot_rain, 0.0);
        EXPECT_EQ(on.ct.tot_GW_fluxout, 0.0);
        EXPECT_EQ(on.ct.tot_gw_et, 0.0);
        EXPECT_EQ(on.ct.tot_load(5), 0.0);
        EXPECT_EQ(on.ct.st_lzs(1), 4.0f);
        for (int k = 1; k <= 8; ++k) EXPECT_EQ(on.cst.step_load(k), k <= nwq ? 0.0f : 2.0f) << nwq << " " << k;

        EXPECT_EQ(off.ct.tot_rain, 3.0);
        EXPECT_EQ(off.ct.st_lzs(1), 0.0f);
        EXPECT_EQ(off.cst.step_load(1), 2.0f);
    }
}

// ---- the budget files ----------------------------------------------------------

const std::string kSurfaceHeader =
    "Row,Col,FLX1,FLX2,FLX3,Cell_Type,Rain(in),Tot Irr(in),External Irr(in),Canal Irr(in),GrndWater Irr(in),"
    "ET(in),Runoff(in),IFWO(in),Infiltration(in),Storage(in),Balance(in),area(ft2),max_can_depth(ft)";
const std::string kGroundwaterHeader =
    "Row,Col,FLX1,FLX2,FLX3,Cell Type,Infiltration(in),Storage(in),gwET(in),GWirr(in),Discharge(in),"
    "Dsch_D(in),DschR_to(in),DschR_frm(in),DschC_to(in),DschC_frm(in),Dsch_Tr_in(in),Dsch_Tr_out(in),"
    "Balance(in),area(ft^2)";
const std::string kLandUse1Header = "FluxCode,Rain(in),Tot Irr(in),ET(in),Runoff(in),area(acres)";
const std::string kLandUse2Header =
    "FluxCode,Rain(in),Tot Irr(in),Irr_ext(in),Irr_can(in),Irr_gw(in),ET(in),Runoff(in),IFWO(in),"
    "Infiltration(in),area(acres)";

// A header padded with blanks to 240 characters.
std::string padded(const std::string& header) { return header + std::string(240 - header.size(), ' '); }

const char* const kZeroGroup =
    ",  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
    "  0.0000000E+00";
const char* const kZeroGroup2 =
    ",  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
    "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00";

// A land-use summary: its header, then the nine groups in order, each of
// them zero unless `lines` gives its line.
std::vector<std::string> summary(const std::string& header, const char* zero,
                                 const std::map<std::string, std::string>& lines) {
    std::vector<std::string> v = {padded(header)};
    for (const char* code : {"  100", "  200", "  221", "  300", "  400", "  500", "  600", "  700", "  800"}) {
        const auto given = lines.find(code);
        v.push_back(given != lines.end() ? given->second : code + std::string(zero));
    }
    return v;
}

// A scratch project with its output folder and a grid of inactive cells.
struct Budgets : test::ProjectTest {
    void SetUp() override {
        std::filesystem::create_directory(dir.path() / "output");
        m.run_name = "run1   ";
        m.ndays_real = 365.0f;
    }
    std::vector<std::string> file(const std::string& suffix) { return lines_of(dir.read("output/run1" + suffix)); }
    std::string line(const std::string& suffix, std::size_t n) {
        const auto lines = file(suffix);
        return n < lines.size() ? lines[n] : "no line " + std::to_string(n);
    }
};

// One cell through the whole run: its start storages, then two years (730
// days, half of every total per year) of totals and its end state.
TEST_F(Budgets, OneCellTwoYearsEveryColumn) {
    test::hand_grid(m, 1, 1);
    const test::CellRef c = test::list_cell(m, 1, 1);
    c.cp.flux_code = 437;
    c.cp.feature = 'G';
    c.cp.porosity = 0.25f;
    c.cs.icept = 0.25f;
    c.cs.surs = 1.0f;
    c.cs.ifws = 0.5f;
    c.cs.lzs = 4.0f;
    c.cs.uzs = 1.0f;
    c.cs.gwhgt = 10.0;
    init_cell_water_budgets(m);

    m.ndays_real = 730.0f;
    c.cs.icept = 0.75f;
    c.cs.surs = 3.0f;
    c.cs.lzs = 6.0f;
    c.cs.uzs = 0.5f;
    c.cs.gwhgt = 12.0;
    c.cs.max_can_depth = 1.5f;
    c.ct.tot_rain = 100.0;
    c.ct.tot_irr = 10.0;
    c.ct.irr_ext_sum = 4.0f;
    c.ct.irr_can_sum = 6.0f;
    c.ct.irr_gw_sum = 6.0f;
    c.ct.tot_et = 60.0;
    c.ct.tot_gw_et = 4.0;
    c.ct.tot_runoff = 20.0;
    c.ct.tot_ifwo = 8.0;
    c.ct.tot_infil = 12.0;
    // aquifer terms in ft over the cell, lateral flows in cu ft
    c.ct.tot_drain = 0.25;
    c.ct.tot_gw_frm_R = 1.0;
    c.ct.tot_gw_to_R = 0.5;
    c.ct.tot_gw_frm_can = 0.25;
    c.ct.tot_gw_to_can = 0.125;
    c.ct.tot_gw_frm_Res = 0.5;
    c.ct.tot_gw_to_Res = 0.25;
    c.ct.tot_GW_fluxin = 500000.0;
    c.ct.tot_GW_fluxout = 250000.0;
    water_budget_output(m);

    // Rain 50, irrigation 5 (external 2, canal 3, wells 12 x 0.5 / 2 = 3),
    // ET 30 less 2 from the aquifer, runoff 10, interflow 4, infiltration 6;
    // storage changes over the year: interception 0.25, surface 1, lower
    // zone 1, upper zone -0.25; balance 50 - 2 + 5 - 30 + 2 - 10 - 4 - 6 = 5.
    EXPECT_THAT(file("_CWB1.csv"),
                ElementsAre(padded(kSurfaceHeader),
                            "    1,    1,  400,  430,  437, G,  0.5000000E+02,  0.5000000E+01,  0.2000000E+01,"
                            "  0.3000000E+01,  0.3000000E+01,  0.2800000E+02,  0.1000000E+02,  0.4000000E+01,"
                            "  0.6000000E+01,  0.2000000E+01,  0.5000000E+01,  0.2500000E+06,  0.1500000E+01,"));
    EXPECT_EQ(c.ct.st_icept(2), 0.75f);
    EXPECT_EQ(c.ct.st_gwhgt(2), 12.0f);

    // Per year in inches: infiltration 6; head up 1 ft over a porosity of
    // 0.25 stores 3; drain 1.5, reach seepage in 6 and out 3, canal seepage
    // in 1.5 and out 0.75 (discharge 12.75); lateral flow in 12 and out 6.
    // The reservoir seepage (3 in, 1.5 out) has no column; the wells drew 3
    // (GWirr). Balance: gains 6 + 6 + 1.5 + 3 + 12 less losses 3 + 0.75 +
    // 1.5 + 1.5 + 6 + 2 + 3 + 3.
    EXPECT_THAT(file("_CWB2.csv"),
                ElementsAre(padded(kGroundwaterHeader),
                            "    1,    1,  400,  430,  437, G,  0.6000000E+01,  0.3000000E+01,  0.2000000E+01,"
                            "  0.3000000E+01,  0.1275000E+02,  0.1500000E+01,  0.6000000E+01,  0.3000000E+01,"
                            "  0.1500000E+01,  0.7500000E+00,  0.1200000E+02,  0.6000000E+01,  0.7750000E+01,"
                            "  0.2500000E+06,"));

    // 250,000 sq ft are 5.7392 acres; ET is 30 / 55 of the water supplied,
    // runoff, interflow and infiltration 20 / 55.
    EXPECT_EQ(file("SummaryByLandUse1.csv"),
              summary(kLandUse1Header, kZeroGroup,
                      {{"  400", "  400,  0.5000000E+02,  0.5000000E+01,  0.3000000E+02,  0.2000000E+02,"
                                 "  0.5739210E+01,  0.5454546E+02,  0.3636364E+02"}}));
    EXPECT_EQ(file("SummaryByLandUse2.csv"),
              summary(kLandUse2Header, kZeroGroup2,
                      {{"  400", "  400,  0.5000000E+02,  0.5000000E+01,  0.2000000E+01,  0.3000000E+01,"
                                 "  0.3000000E+01,  0.3000000E+02,  0.1000000E+02,  0.4000000E+01,"
                                 "  0.6000000E+01,  0.5739210E+01"}}));
}

// One aquifer total set alone, over a year, beside 12 in of infiltration.
struct GwCase {
    const char* term;
    double cell_tot_type::*total;
    double value;    // the run total over one year
    float balance;   // expected Balance(in)
    float discharge; // expected Discharge(in)
};

// The groundwater balance counts seepage into the aquifer and lateral
// inflow as gains, everything leaving it and its storage change as losses;
// the Discharge column sums the five exchange columns whatever their
// direction.
TEST_F(Budgets, GroundwaterBalanceGainsAndLosses) {
    const GwCase cases[] = {
        {"none", nullptr, 0.0, 12.0f, 0.0f},
        {"reach seepage in", &cell_tot_type::tot_gw_frm_R, 0.5, 18.0f, 6.0f},
        {"discharge to the reach", &cell_tot_type::tot_gw_to_R, 0.5, 6.0f, 6.0f},
        {"canal seepage in", &cell_tot_type::tot_gw_frm_can, 0.5, 18.0f, 6.0f},
        {"discharge to the canal", &cell_tot_type::tot_gw_to_can, 0.5, 6.0f, 6.0f},
        {"drain", &cell_tot_type::tot_drain, 0.5, 6.0f, 6.0f},
        {"reservoir seepage in", &cell_tot_type::tot_gw_frm_Res, 0.5, 18.0f, 0.0f},
        {"discharge to the reservoir", &cell_tot_type::tot_gw_to_Res, 0.5, 6.0f, 0.0f},
        {"lateral inflow", &cell_tot_type::tot_GW_fluxin, 125000.0, 18.0f, 0.0f},
        {"lateral outflow", &cell_tot_type::tot_GW_fluxout, 125000.0, 6.0f, 0.0f},
        {"groundwater ET", &cell_tot_type::tot_gw_et, 6.0, 6.0f, 0.0f},
        {"irrigation applied to the aquifer", &cell_tot_type::tot_irr_to_gw, 0.5, 18.0f, 0.0f},
    };
    test::hand_grid(m, 1, 1);
    const test::CellRef c = test::list_cell(m, 1, 1);
    for (const GwCase& k : cases) {
        init_cell_water_budgets(m);
        c.ct.tot_infil = 12.0;
        if (k.total) c.ct.*k.total = k.value;
        water_budget_output(m);
        const std::string l = line("_CWB2.csv", 1);
        ASSERT_EQ(l.size(), 5u * 6u + 3u + 14u * 16u) << k.term;
        EXPECT_EQ(l.substr(33 + 4 * 16, 15), test::exponent_text(k.discharge)) << k.term;
        EXPECT_EQ(l.substr(33 + 12 * 16, 15), test::exponent_text(k.balance)) << k.term;
    }
}

// A closed aquifer budget balances: 3 in of infiltration, 1.2 in seeping in
// from the reach and 1.8 in leaving to the canal raise the head by 1 ft over
// a drainable porosity of 0.2, that is 2.4 in of storage.
TEST_F(Budgets, ClosedAquiferBudgetBalancesToZero) {
    test::hand_grid(m, 1, 1);
    const test::CellRef c = test::list_cell(m, 1, 1);
    c.cp.porosity = 0.2f;
    c.cs.gwhgt = 14.0;
    init_cell_water_budgets(m);
    c.cs.gwhgt = 15.0;
    c.ct.tot_infil = 3.0;
    c.ct.tot_gw_frm_R = 0.1;
    c.ct.tot_gw_to_can = 0.15;
    c.ct.tot_GW_fluxin = 50000.0;
    c.ct.tot_GW_fluxout = 50000.0;
    water_budget_output(m);
    EXPECT_EQ(line("_CWB2.csv", 1),
              "    1,    1,  100,  100,  100,  ,  0.3000000E+01,  0.2400000E+01,  0.0000000E+00,  0.0000000E+00,"
              "  0.3000000E+01,  0.0000000E+00,  0.1200000E+01,  0.0000000E+00,  0.0000000E+00,  0.1800000E+01,"
              "  0.2400000E+01,  0.2400000E+01,  0.0000000E+00,  0.2500000E+06,");
}

// The surface budget runs through the grid with the first index fastest,
// the groundwater budget with the second; inactive cells get no line and no
// end snapshot.
TEST_F(Budgets, LineOrderAndInactiveCells) {
    test::hand_grid(m, 2, 2);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j)
            if (i != 2 || j != 2) test::list_cell(m, i, j).cs.lzs = 1.0f;
    m.cell_state(2, 2).lzs = 1.0f;
    init_cell_water_budgets(m);
    water_budget_output(m);
    EXPECT_EQ(m.cell_tot(1, 2).st_lzs(2), 1.0f);
    EXPECT_EQ(m.cell_tot(2, 2).st_lzs(2), 0.0f);

    auto keys = [&](const std::string& suffix) {
        std::vector<std::string> v;
        for (const auto& l : file(suffix)) v.push_back(l.substr(0, 11));
        return v;
    };
    EXPECT_THAT(keys("_CWB1.csv"), ElementsAre(padded(kSurfaceHeader).substr(0, 11), "    1,    1",
                                               "    2,    1", "    1,    2"));
    EXPECT_THAT(keys("_CWB2.csv"), ElementsAre(padded(kGroundwaterHeader).substr(0, 11), "    1,    1",
                                               "    1,    2", "    2,    1"));
}

struct LandUseCell {
    int code;
    float area;
    double rain, irr, et, runoff, infil;
};

// Cells join the group of the hundreds of their land-use code, citrus (221)
// its own; the group values are means weighted by cell area. A code outside
// 100 to 899 has no group: its cells keep their budget lines and are left
// out of the summaries, with one warning per code.
TEST_F(Budgets, LandUseGroupsAreaWeightedMeans) {
    const LandUseCell cells[] = {
        {225, 21780.0f, 10.0, 0.0, 5.0, 2.0, 1.0},    // half an acre of group 200
        {299, 65340.0f, 30.0, 0.0, 10.0, 4.0, 1.0},   // an acre and a half of group 200
        {221, 43560.0f, 10.0, 10.0, 5.0, 1.0, 0.0},   // citrus only in its own group
        {437, 43560.0f, 0.0, 0.0, 1.0, 0.0, 0.0},     // no water supplied: shares of 0
        {950, 43560.0f, 99.0, 0.0, 0.0, 0.0, 0.0},    // no group
        {950, 43560.0f, 99.0, 0.0, 0.0, 0.0, 0.0},
        {-5, 43560.0f, 99.0, 0.0, 0.0, 0.0, 0.0},
    };
    const int n = static_cast<int>(std::size(cells));
    test::hand_grid(m, n, 1);
    for (int i = 1; i <= n; ++i) test::list_cell(m, i, 1);
    init_cell_water_budgets(m);
    for (int i = 1; i <= n; ++i) {
        const LandUseCell& u = cells[i - 1];
        const test::CellRef c = test::cell_at(m, i, 1);
        c.cp.flux_code = u.code;
        c.cp.area = u.area;
        c.ct.tot_rain = u.rain;
        c.ct.tot_irr = u.irr;
        c.ct.tot_et = u.et;
        c.ct.tot_runoff = u.runoff;
        c.ct.tot_infil = u.infil;
    }
    m.cell_tot(3, 1).irr_ext_sum = 4.0f;
    m.cell_tot(3, 1).irr_can_sum = 5.0f;
    m.cell_tot(3, 1).irr_gw_sum = 3.0f;
    water_budget_output(m);

    // Group 200: rain (10 x 0.5 + 30 x 1.5) / 2 = 25, ET 8.75, runoff 3.5,
    // infiltration 1 over 2 acres; ET 35 percent, outflow 18 percent.
    EXPECT_EQ(file("SummaryByLandUse1.csv"),
              summary(kLandUse1Header, kZeroGroup,
                      {{"  200", "  200,  0.2500000E+02,  0.0000000E+00,  0.8750000E+01,  0.4500000E+01,"
                                 "  0.2000000E+01,  0.3500000E+02,  0.1800000E+02"},
                       {"  221", "  221,  0.1000000E+02,  0.1000000E+02,  0.5000000E+01,  0.1000000E+01,"
                                 "  0.1000000E+01,  0.2500000E+02,  0.5000000E+01"},
                       {"  400", "  400,  0.0000000E+00,  0.0000000E+00,  0.1000000E+01,  0.0000000E+00,"
                                 "  0.1000000E+01,  0.0000000E+00,  0.0000000E+00"}}));
    EXPECT_EQ(line("SummaryByLandUse2.csv", 3),
              "  221,  0.1000000E+02,  0.1000000E+02,  0.4000000E+01,  0.5000000E+01,  0.3000000E+01,"
              "  0.5000000E+01,  0.1000000E+01,  0.0000000E+00,  0.0000000E+00,  0.1000000E+01");

    // Every cell keeps its budget lines, with its code at three levels.
    const auto cwb1 = file("_CWB1.csv");
    ASSERT_EQ(cwb1.size(), 1u + n);
    EXPECT_EQ(cwb1[1].substr(0, 30), "    1,    1,  200,  220,  225,");
    EXPECT_EQ(cwb1[5].substr(0, 30), "    5,    1,  900,  950,  950,");
    EXPECT_EQ(cwb1[7].substr(0, 30), "    7,    1,    0,    0,   -5,");
    EXPECT_EQ(file("_CWB2.csv").size(), 1u + n);

    const std::string console = out.str();
    const std::string warning950 =
        " warning: land-use code 950 of cell (5, 1) lies outside 100 to 899: cells of this code are left out of the "
        "land-use summaries\n";
    EXPECT_THAT(console, HasSubstr(warning950));
    const auto first = console.find("land-use code 950");
    EXPECT_EQ(console.find("land-use code 950", first + 1), std::string::npos);
    EXPECT_THAT(console, HasSubstr(" warning: land-use code -5 of cell (7, 1) lies outside 100 to 899"));
}

// Without active cells: the headers, no cell lines, nine zero groups.
TEST_F(Budgets, NoActiveCells) {
    test::hand_grid(m, 2, 2);
    init_cell_water_budgets(m);
    water_budget_output(m);
    EXPECT_THAT(file("_CWB1.csv"), ElementsAre(padded(kSurfaceHeader)));
    EXPECT_THAT(file("_CWB2.csv"), ElementsAre(padded(kGroundwaterHeader)));
    EXPECT_EQ(file("SummaryByLandUse1.csv"), summary(kLandUse1Header, kZeroGroup, {}));
    EXPECT_EQ(file("SummaryByLandUse2.csv"), summary(kLandUse2Header, kZeroGroup2, {}));
}

// ---- polygon budgets -----------------------------------------------------------

const std::string kPolygonSurfaceHeader =
    "Rain(in),Tot Irr(in),External Irr(in),Canal Irr(in),GrndWater Irr(in),ET(in),Runoff(in),IFWO(in),"
    "Infiltration(in),Storage(in),Balance(in),area(ft2),name";
const std::string kPolygonGroundwaterHeader =
    "Infiltration(in),Storage(in),gwET(in),GWirr(in),Discharge(in),Dsch_D(in),DschR_to(in),DschR_frm(in),"
    "DschC_to(in),DschC_frm(in),Dsch_Tr_in(in),Dsch_Tr_out(in),Balance(in),area(ft^2),name";

struct Member {
    int i, j;
    float weight;
};

// Output polygons as the polygon reader leaves them.
void set_polygons(Model& m, const std::vector<std::pair<std::string, std::vector<Member>>>& polygons) {
    m.poly_on = true;
    m.num_output_polygons = static_cast<int>(polygons.size());
    m.output_polygons.allocate(m.num_output_polygons);
    for (int p = 1; p <= m.num_output_polygons; ++p) {
        const auto& [name, members] = polygons[static_cast<std::size_t>(p - 1)];
        output_polygon_type& poly = m.output_polygons(p);
        poly.name = name;
        poly.poly_ncells = static_cast<int>(members.size());
        poly.cell_i.allocate(poly.poly_ncells);
        poly.cell_j.allocate(poly.poly_ncells);
        poly.weight.allocate(poly.poly_ncells);
        for (int k = 1; k <= poly.poly_ncells; ++k) {
            poly.cell_i(k) = members[static_cast<std::size_t>(k - 1)].i;
            poly.cell_j(k) = members[static_cast<std::size_t>(k - 1)].j;
            poly.weight(k) = members[static_cast<std::size_t>(k - 1)].weight;
        }
    }
}

// A polygon budget line: the values, then the name right-justified in 60
// characters.
std::string polygon_line(const std::vector<double>& values, const std::string& name) {
    std::string line;
    for (double v : values) line += test::exponent_text(v) + ",";
    return line + std::string(60 - name.size(), ' ') + name;
}

// Three cells over one year: A (1, 1) and B (2, 1) simulated, C (3, 1)
// not. Each total is set so that its yearly inches are round.
struct PolygonBudgets : Budgets {
    void SetUp() override {
        Budgets::SetUp();
        test::hand_grid(m, 3, 1);
        const test::CellRef a = test::list_cell(m, 1, 1);
        const test::CellRef b = test::list_cell(m, 2, 1);
        const test::CellRef c = test::cell_at(m, 3, 1);
        a.cp.area = 200000.0f;
        a.cp.porosity = 0.25f;
        b.cp.area = 300000.0f;
        c.cp.area = 500000.0f;
        a.cs.gwhgt = 10.0;
        init_cell_water_budgets(m);
        a.cs.gwhgt = 11.0;
        a.cs.icept = 2.0f;

        // A: balance 40 - 2 + 4 - 20 + 2 - 10 - 2 - 6 = 6.
        a.ct.tot_rain = 40.0;
        a.ct.tot_irr = 4.0;
        a.ct.irr_ext_sum = 1.0f;
        a.ct.irr_can_sum = 2.0f;
        a.ct.irr_gw_sum = 3.0f;  // drawn from the wells
        a.ct.tot_et = 20.0;
        a.ct.tot_gw_et = 2.0;
        a.ct.tot_runoff = 10.0;
        a.ct.tot_ifwo = 2.0;
        a.ct.tot_infil = 6.0;
        // Aquifer of A: in 6 infiltration, 6 from the reach, 1.5 irrigation,
        // 3 lateral; out 3 to the reservoir, 2 ET, 3 wells, 3 stored (1 ft
        // at 0.25): balance 5.5.
        a.ct.tot_gw_frm_R = 0.5;
        a.ct.tot_gw_to_Res = 0.25;
        a.ct.tot_irr_to_gw = 0.125;
        a.ct.tot_GW_fluxin = 50000.0;

        // B: balance 20 - 10 - 4 - 2 = 4; aquifer: in 2 infiltration, 6
        // pumped in; out 6 to the canal, 3 drained, 1 lateral: balance -2.
        b.ct.tot_rain = 20.0;
        b.ct.tot_et = 10.0;
        b.ct.tot_runoff = 4.0;
        b.ct.tot_infil = 2.0;
        b.ct.tot_gw_to_can = 0.5;
        b.ct.tot_drain = 0.25;
        b.ct.tot_GW_fluxout = 25000.0;
        b.ct.tot_gw_pmp = 0.5;

        // C is not simulated: nothing of it may count but its weight.
        c.ct.tot_rain = 1000.0;
        c.ct.tot_infil = 1000.0;
    }
};

// A polygon of one simulated cell of weight 1 repeats that cell's budget
// lines and its area; the file holds both sections and two blank lines.
TEST_F(PolygonBudgets, OneCellOfWeightOneRepeatsItsCellLines) {
    set_polygons(m, {{"a", {{1, 1, 1.0f}}}, {"b", {{2, 1, 1.0f}}}});
    water_budget_output(m);
    polygon_water_budget_output(m);
    const auto poly = file("_POLYGON_CWB.csv");
    ASSERT_EQ(poly.size(), 2u * 2u + 4u);
    EXPECT_EQ(poly[0], padded(kPolygonSurfaceHeader));
    EXPECT_EQ(poly[3], "");
    EXPECT_EQ(poly[4], "");
    EXPECT_EQ(poly[5], padded(kPolygonGroundwaterHeader));
    const auto cwb1 = file("_CWB1.csv");
    const auto cwb2 = file("_CWB2.csv");
    // After the cell key (33 characters): 11 surface values, 13 aquifer
    // values, then the area.
    for (std::size_t k = 1; k <= 2; ++k) {
        EXPECT_EQ(poly[k].substr(0, 12 * 16), cwb1[k].substr(33, 12 * 16)) << k;
        EXPECT_EQ(poly[5 + k].substr(0, 14 * 16), cwb2[k].substr(33, 14 * 16)) << k;
        EXPECT_EQ(poly[k].size(), 12u * 16u + 60u);
    }
}

// Weighted means over the members: two halves of two cells; a simulated
// cell diluted by a cell that is not simulated; polygons without weight,
// whose values are 0; and a polygon of a cell that is not simulated, with
// the longest name. The aquifer balance counts the same gains and losses as
// a cell's.
TEST_F(PolygonBudgets, WeightedMeansOfTheMembers) {
    set_polygons(m, {{"halves", {{1, 1, 0.5f}, {2, 1, 0.5f}}},
                     {"diluted", {{1, 1, 1.0f}, {3, 1, 1.0f}}},
                     {"no weight", {{1, 1, 0.0f}, {2, 1, 0.0f}}},
                     {"no cells", {}},
                     {std::string(60, 'x'), {{3, 1, 1.0f}}}});
    water_budget_output(m);
    polygon_water_budget_output(m);
    const std::vector<double> zeros11(11, 0.0), zeros13(13, 0.0);
    auto with = [](std::vector<double> v, double area) {
        v.push_back(area);
        return v;
    };
    // Surface: rain, irrigation, external, canal, wells, ET less the
    // aquifer's, runoff, interflow, infiltration, storage, balance, area.
    // Aquifer: infiltration, storage, ET, wells, discharge (drain, reach in
    // and out, canal in and out), drain, reach in, reach out, canal in,
    // canal out, lateral in and out, balance, area.
    EXPECT_THAT(
        file("_POLYGON_CWB.csv"),
        ElementsAre(padded(kPolygonSurfaceHeader),
                    polygon_line({30, 2, 0.5, 1, 1.5, 14, 7, 1, 4, 1, 5, 250000}, "halves"),
                    polygon_line({20, 2, 0.5, 1, 1.5, 9, 5, 1, 3, 1, 3, 200000}, "diluted"),
                    polygon_line(with(zeros11, 0.0), "no weight"), polygon_line(with(zeros11, 0.0), "no cells"),
                    polygon_line(with(zeros11, 0.0), std::string(60, 'x')), "", "",
                    padded(kPolygonGroundwaterHeader),
                    polygon_line({4, 1.5, 1, 1.5, 7.5, 1.5, 3, 0, 0, 3, 1.5, 0.5, 1.75, 250000}, "halves"),
                    polygon_line({3, 1.5, 1, 1.5, 3, 0, 3, 0, 0, 0, 1.5, 0, 2.75, 200000}, "diluted"),
                    polygon_line(with(zeros13, 0.0), "no weight"), polygon_line(with(zeros13, 0.0), "no cells"),
                    polygon_line(with(zeros13, 0.0), std::string(60, 'x'))));
    // The name right-justified: 53 blanks before "diluted".
    EXPECT_THAT(line("_POLYGON_CWB.csv", 2),
                ::testing::EndsWith("0.2000000E+06,                                                     diluted"));
}

// Without polygons there is no polygon budget file.
TEST_F(PolygonBudgets, NoPolygonsNoFile) {
    water_budget_output(m);
    polygon_water_budget_output(m);
    EXPECT_FALSE(dir.exists("output/run1_POLYGON_CWB.csv"));
}

}  // namespace
}  // namespace tavo

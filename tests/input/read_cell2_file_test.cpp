#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/model.h"
#include "core/random.h"
#include "input/input.h"
#include "cell_table_test.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

const char* kHeader = test::kCellTableHeader;

float W(int n) { return test::column_value(n); }
std::vector<double> column_values() { return test::column_values(106); }

// Values of an irrigated record: rate 0.1, factor 1, threshold 100 percent,
// so that irr_factor and irr_thresh_frac are the record's two factors.
std::vector<double> factor_values() {
    std::vector<double> v(106, 0.0);
    v[21 - 1] = 0.1;
    v[22 - 1] = 1.0;
    v[23 - 1] = 100.0;
    return v;
}

// The k-th factor of the run, from a generator of its own.
std::vector<float> factors(int n) {
    UniformRandom r;
    std::vector<float> f;
    for (int k = 0; k < n; ++k) f.push_back(1.0f + 0.3f * (r.next() - 0.5f));
    return f;
}

class Cell2Build : public test::CellTableBuild {
protected:
    void table(const std::string& records) const { write_table("CellData_2.csv", records); }
};

TEST_P(Cell2Build, EachFieldTakesItsColumn) {
    test::hand_grid(m, 1, 1);
    test::CellRef c = test::list_cell(m, 1, 1);
    c.cp.flux_code = 50;  // below every band of the earlier build's fixed coefficients
    c.cl.uz_nominal = 1.0f;
    c.cl.lz_nominal = 2.0f;
    // The fixture's irrigation shares lie far beyond 100 percent, which
    // only an inactive cell may hold.
    c.cp.active = false;
    table(test::cell_record(1, 1, "Canal", 60.0, column_values()));
    read_cell2_file(m);
    const std::vector<float> f = factors(2);

    struct Case {
        std::string field;
        float got, want;
    };
    std::vector<Case> cases = {
        {"irr_rate", c.cp.irr_rate, W(21)},
        {"irr_factor", c.cp.irr_factor, W(22) * f[0]},
        {"irr_thresh_frac", c.cp.irr_thresh_frac, W(23) * f[1] / 100.0f},
        {"src_frac_can", c.cp.src_frac_can, W(25) / 100.0f},
        {"src_frac_gw", c.cp.src_frac_gw, W(26) / 100.0f},
        {"app_frac_spr", c.cp.app_frac_spr, W(28) / 100.0f},
        {"app_frac_surf", c.cp.app_frac_surf, W(29) / 100.0f},
        {"app_frac_uz", c.cp.app_frac_uz, W(30) / 100.0f},
        {"app_frac_lz", c.cp.app_frac_lz, W(31) / 100.0f},
        {"app_frac_gw", c.cp.app_frac_gw, W(32) / 100.0f},
        {"lz_porosity", c.cl.lz_porosity, W(34)},
        {"irr_thresh", c.cp.irr_thresh, (4.0f * 1.0f + 2.5f * 2.0f) * (W(23) * f[1] / 100.0f)},
    };
    for (int mo = 1; mo <= 12; ++mo) {
        const std::string m_ = "(" + std::to_string(mo) + ")";
        // The earlier build reads the coefficients and does not keep them;
        // a code below 100 keeps its 0.
        cases.push_back({"pet_coef" + m_, c.cl.pet_coef(mo), beta() ? 0.0f : W(8 + mo)});
        for (int e = 1; e <= 3; ++e) {
            const std::string em = "(" + std::to_string(e) + "," + std::to_string(mo) + ")";
            cases.push_back({"imp_wq_tab1" + em, c.cq.imp_wq_tab1(e, mo), 28.3f * W(34 + 24 * (e - 1) + mo)});
            cases.push_back({"imp_wq_tab2" + em, c.cq.imp_wq_tab2(e, mo), W(46 + 24 * (e - 1) + mo) / 8262.451f});
        }
    }
    for (const Case& k : cases) EXPECT_EQ(k.got, k.want) << k.field;
    EXPECT_TRUE(c.cp.irrigated);
}

// Code 221 takes fixed irrigation values in the earlier build; the monthly
// coefficients are fixed by band there, and read from the table here.
TEST_P(Cell2Build, LandUseCodesAndTheEarlierBuildsFixedValues) {
    const struct {
        int code;
        float pet;  // band value of the earlier build
    } bands[] = {{50, 0.0f},   {150, 1.07f},  {220, 0.8036f}, {221, 0.78f},      {299, 0.78f}, {350, 1.0086f},
                 {450, 1.045f}, {550, 1.558f}, {650, 1.2349999f}, {750, 0.82f}, {899, 0.82f}, {950, 0.78f}};
    const int n = static_cast<int>(std::size(bands));
    test::hand_grid(m, n, 1);
    std::vector<double> v(106, 0.0);
    for (int mo = 1; mo <= 12; ++mo) v[8 + mo - 1] = 0.5 + 0.05 * mo;
    v[21 - 1] = 0.05;
    v[22 - 1] = 2.0;
    v[23 - 1] = 40.0;
    v[25 - 1] = 10.0;
    v[26 - 1] = 20.0;
    for (int k = 28; k <= 32; ++k) v[k - 1] = 20.0;
    std::string records;
    for (int i = 1; i <= n; ++i) {
        test::CellRef c = test::list_cell(m, i, 1);
        c.cp.flux_code = bands[i - 1].code;
        c.cl.uz_nominal = 0.5f;
        c.cl.lz_nominal = 4.0f;
        records += test::cell_record(i, 1, "No Features", 0.1, v);
    }
    table(records);
    read_cell2_file(m);
    const std::vector<float> f = factors(2 * n);
    for (int i = 1; i <= n; ++i) {
        const test::CellRef c = test::cell_at(m, i, 1);
        const int code = bands[i - 1].code;
        for (int mo = 1; mo <= 12; ++mo)
            EXPECT_EQ(c.cl.pet_coef(mo), beta() ? bands[i - 1].pet * (0.85f * 1.07f) : static_cast<float>(0.5 + 0.05 * mo))
                << code << " month " << mo;
        const float f1 = f[2 * (i - 1)], f2 = f[2 * i - 1];
        if (beta() && code == 221) {
            EXPECT_EQ(c.cp.irr_rate, 0.2f);
            EXPECT_EQ(c.cp.irr_factor, 0.15f * f1);
            EXPECT_EQ(c.cp.irr_thresh_frac, 23.0f * f2 / 100.0f);
            EXPECT_EQ(c.cp.src_frac_can, 0.7f);
            EXPECT_EQ(c.cp.src_frac_gw, 0.0f);
            EXPECT_EQ(c.cp.app_frac_spr, 1.0f);
            EXPECT_EQ(c.cp.app_frac_surf + c.cp.app_frac_uz + c.cp.app_frac_lz + c.cp.app_frac_gw, 0.0f);
        } else {
            EXPECT_EQ(c.cp.irr_rate, 0.05f) << code;
            EXPECT_EQ(c.cp.irr_factor, 2.0f * f1) << code;
            EXPECT_EQ(c.cp.irr_thresh_frac, 40.0f * f2 / 100.0f) << code;
            EXPECT_EQ(c.cp.src_frac_can, 0.1f) << code;
            EXPECT_EQ(c.cp.src_frac_gw, 0.2f) << code;
            EXPECT_EQ(c.cp.app_frac_spr, 0.2f) << code;
            EXPECT_EQ(c.cp.app_frac_gw, 0.2f) << code;
        }
        EXPECT_TRUE(c.cp.irrigated) << code;
        EXPECT_EQ(c.cp.irr_thresh, (4.0f * 0.5f + 2.5f * 4.0f) * c.cp.irr_thresh_frac) << code;
    }
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, Cell2Build, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "beta" : "tavo"; });

struct Cell2Fixture : test::ProjectTest {
    void table(const std::string& records) { dir.write("CellData_2.csv", kHeader + records); }
};

// Two draws per record in file order, whatever the cell, and the run's
// later draws go on from there.
TEST_F(Cell2Fixture, RandomFactorsAreTheFirstDrawsInRecordOrder) {
    test::hand_grid(m, 4, 1);
    for (int i = 1; i <= 4; ++i) test::list_cell(m, i, 1);
    m.cell_par(3, 1).active = false;
    const int order[4] = {2, 1, 3, 4};
    std::string records;
    for (int i : order) records += test::cell_record(i, 1, "No Features", 0.1, factor_values());
    table(records);
    read_cell2_file(m);

    const std::vector<float> f = factors(9);
    for (int k = 0; k < 4; ++k) {
        const test::CellRef c = test::cell_at(m, order[k], 1);
        EXPECT_EQ(c.cp.irr_factor, f[2 * k]) << "record " << k + 1;
        EXPECT_EQ(c.cp.irr_thresh_frac, 100.0f * f[2 * k + 1] / 100.0f) << "record " << k + 1;
    }
    UniformRandom r;
    for (int k = 0; k < 8; ++k) r.next();
    EXPECT_EQ(m.random.next(), r.next());

    // The same table gives the same factors in another run; swapping two
    // records swaps the factors of their cells.
    auto read_anew = [&](Model& x) {
        x.project_dir = dir.dir();
        test::hand_grid(x, 4, 1);
        for (int i = 1; i <= 4; ++i) test::list_cell(x, i, 1);
        read_cell2_file(x);
    };
    Model again{tavo_behaviours(), out};
    read_anew(again);
    EXPECT_EQ(again.cell_par(1, 1).irr_factor, m.cell_par(1, 1).irr_factor);
    records.clear();
    for (int i = 1; i <= 4; ++i) records += test::cell_record(i, 1, "No Features", 0.1, factor_values());
    table(records);
    Model swapped{tavo_behaviours(), out};
    read_anew(swapped);
    EXPECT_EQ(swapped.cell_par(1, 1).irr_factor, m.cell_par(2, 1).irr_factor);
    EXPECT_EQ(swapped.cell_par(2, 1).irr_thresh_frac, m.cell_par(1, 1).irr_thresh_frac);
}

TEST_F(Cell2Fixture, FactorsStayWithin15PercentOfTheTableValue) {
    const int n = 500;
    test::hand_grid(m, n, 1);
    std::string records;
    for (int i = 1; i <= n; ++i) {
        test::list_cell(m, i, 1);
        records += test::cell_record(i, 1, "No Features", 0.1, factor_values());
    }
    table(records);
    read_cell2_file(m);
    float lo = 2.0f, hi = 0.0f;
    for (int i = 1; i <= n; ++i)
        for (float f : {m.cell_par(i, 1).irr_factor, m.cell_par(i, 1).irr_thresh_frac}) {
            lo = std::min(lo, f);
            hi = std::max(hi, f);
        }
    EXPECT_GE(lo, 0.85f);
    EXPECT_LE(hi, 1.15f);
    EXPECT_LT(lo, 0.86f);  // the draws spread over the whole range
    EXPECT_GT(hi, 1.14f);
}

TEST_F(Cell2Fixture, NoRateNoIrrigationButTheValuesAreKept) {
    test::hand_grid(m, 2, 1);
    test::list_cell(m, 1, 1);
    test::list_cell(m, 2, 1);
    std::vector<double> none = factor_values(), negative = factor_values();
    none[21 - 1] = 0.0;
    negative[21 - 1] = -0.1;
    none[25 - 1] = negative[25 - 1] = 50.0;
    none[34 - 1] = 0.0;  // a porosity of 0 is stored as it is
    table(test::cell_record(1, 1, "No Features", 0.1, none) + test::cell_record(2, 1, "No Features", 0.1, negative));
    read_cell2_file(m);
    EXPECT_FALSE(m.cell_par(1, 1).irrigated);
    EXPECT_FALSE(m.cell_par(2, 1).irrigated);
    EXPECT_EQ(m.cell_par(2, 1).irr_rate, -0.1f);
    EXPECT_EQ(m.cell_par(1, 1).src_frac_can, 0.5f);
    EXPECT_EQ(m.cell_land(1, 1).lz_porosity, 0.0f);
}

// Irrigation shares are percents of the day's water: an active irrigated
// cell may not hold one beyond 0 to 100 or shares adding to more than 100,
// nor a negative factor or threshold. Cells that do not irrigate, or do
// not take part in the run, keep what the table holds.
TEST_F(Cell2Fixture, IrrigationValuesOfIrrigatedCells) {
    const std::string irrigated = " (irrigated cells";
    struct Case {
        int n;         // value number
        double value;  // percent
        std::string message;
    } cases[] = {
        {22, -1.0, "line 2: cell (1, 1): column 31 (irr_factor) is out of range: it must be >= 0" + irrigated +
                       "), found -1.0"},
        {23, -5.0, "column 32 (irr_thresh) is out of range: it must be >= 0" + irrigated + "), found -5.0"},
        {25, 120.0, "column 34 (src_frac_can) is out of range: it must be 0 to 100" + irrigated +
                        ", columns 34 and 35 together at most 100), found 120.0"},
        {26, -10.0, "column 35 (src_frac_gw) is out of range: it must be 0 to 100" + irrigated + "), found -10.0"},
        {29, 150.0, "column 38 (app_frac_surf) is out of range"},
        {32, -0.5, "column 41 (app_frac_gw) is out of range"},
        {26, 60.0, "line 2: cell (1, 1): columns 34 and 35 (canal and groundwater shares of the irrigation water) add "
                   "to 110.0: together they must be at most 100"},
        {31, 20.0, "columns 37 to 41 (application shares of the irrigation water) add to 120.0: together they must "
                   "be at most 100"},
        // Shares written to a few decimals that add to a hair over 100.
        {30, 33.301, "columns 37 to 41 (application shares of the irrigation water) add to 100.001"},
    };
    // Sound values: half from the canal; a third of a percent short of
    // even thirds is still a whole.
    std::vector<double> good = factor_values();
    good[25 - 1] = 50.0;
    good[28 - 1] = 33.4;
    good[29 - 1] = 33.3;
    good[30 - 1] = 33.3;
    test::hand_grid(m, 3, 1);
    for (int i = 1; i <= 3; ++i) test::list_cell(m, i, 1);
    for (const Case& k : cases) {
        std::vector<double> bad = good;
        bad[static_cast<std::size_t>(k.n - 1)] = k.value;
        m.cell_par(3, 1).active = true;
        table(test::cell_record(1, 1, "No Features", 0.1, bad) + test::cell_record(2, 1, "No Features", 0.1, good) +
              test::cell_record(3, 1, "No Features", 0.1, good));
        EXPECT_THAT(test::error_of<InputError>([&] { read_cell2_file(m); }), HasSubstr(k.message)) << k.n;
        // Not irrigated, or not simulated: accepted as they are.
        std::vector<double> dry = bad;
        dry[21 - 1] = 0.0;
        m.cell_par(3, 1).active = false;
        table(test::cell_record(1, 1, "No Features", 0.1, dry) + test::cell_record(2, 1, "No Features", 0.1, good) +
              test::cell_record(3, 1, "No Features", 0.1, bad));
        EXPECT_EQ(test::error_of<InputError>([&] { read_cell2_file(m); }), "no error") << k.n;
    }

    // Shares that add to 100 within a millionth, as spreadsheets write
    // thirds, count as a whole: they are scaled to add to 100, so that no
    // more water is applied than withdrawn.
    m.cell_par(3, 1).active = true;
    std::vector<double> thirds = good;
    thirds[28 - 1] = thirds[29 - 1] = thirds[30 - 1] = 33.33334;
    thirds[25 - 1] = 66.66667;
    thirds[26 - 1] = 33.33334;
    table(test::cell_record(1, 1, "No Features", 0.1, thirds) + test::cell_record(2, 1, "No Features", 0.1, good) +
          test::cell_record(3, 1, "No Features", 0.1, good));
    read_cell2_file(m);
    const cell_par_type& p = m.cell_par(1, 1);
    EXPECT_LE(p.app_frac_spr + p.app_frac_surf + p.app_frac_uz + p.app_frac_lz + p.app_frac_gw, 1.0f);
    EXPECT_NEAR(p.app_frac_spr + p.app_frac_surf + p.app_frac_uz, 1.0f, 1e-6f);
    EXPECT_LE(p.src_frac_can + p.src_frac_gw, 1.0f);
    EXPECT_NEAR(p.src_frac_can, 2.0f / 3.0f, 1e-6f);
}

// Evaporation coefficients turn the day's evaporation into potential
// evapotranspiration: a negative one would make negative evaporation.
TEST_F(Cell2Fixture, EvaporationCoefficientsAreNeverNegative) {
    test::hand_grid(m, 1, 1);
    test::list_cell(m, 1, 1);
    std::vector<double> v(106, 0.0);
    v[14 - 1] = -1.0;  // May
    table(test::cell_record(1, 1, "No Features", 0.1, v));
    EXPECT_EQ(test::error_of<InputError>([&] { read_cell2_file(m); }),
              dir.dir() + "CellData_2.csv line 2: cell (1, 1): column 23 (pet_coef) is out of range: it must be >= 0, "
                          "found -1.0");
}

TEST_F(Cell2Fixture, TargetCellsOutsideTheGridAndShortOrMissingTables) {
    test::hand_grid(m, 2, 2);
    test::list_cell(m, 1, 1);
    auto error = [&] { return test::error_of<InputError>([&] { read_cell2_file(m); }); };
    EXPECT_THAT(error(), HasSubstr(dir.dir() + "CellData_2.csv: file not found"));
    table("");
    EXPECT_THAT(error(), HasSubstr("CellData_2.csv line 1: the table ends after 0 records of the 1 expected"));
    table(test::cell_record(1, 3, "No Features", 0.1, factor_values()));
    EXPECT_THAT(error(), HasSubstr("CellData_2.csv line 2: cell (1, 3) is outside the grid of 2 by 2 cells"));
    table(test::cell_record(2, 2, "No Features", 0.1, factor_values()));
    EXPECT_THAT(error(), HasSubstr("CellData_2.csv line 2: cell (2, 2) is not listed in TavoGrid.csv"));
    // A record short of values never runs into the next line.
    table("1,1,0,'Z','n',0.1,0,'Canal','N',1,2,3\n" + test::cell_record(1, 1, "No Features", 0.1, factor_values()));
    EXPECT_THAT(error(), HasSubstr("CellData_2.csv line 2: a record of 115 values was expected, 12 found on the line"));
}

}  // namespace
}  // namespace tavo

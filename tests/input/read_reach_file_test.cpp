// The reach, link and reach-cell tables, their check files and the reach
// rain gauges.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/model.h"
#include "core/units.h"
#include "input/input.h"
#include "test_support.h"
#include "wq_par_columns.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

// A reaches.csv line whose column c holds c + offset, apart from the reach
// number in column 2, the two texts in columns 9 and 10 and the bed in
// column 12, which holds -(12 + offset).
std::string reach_line(int reach, int offset = 0) {
    std::string s;
    for (int c = 1; c <= 63; ++c) {
        if (c > 1) s += ',';
        if (c == 2)
            s += std::to_string(reach);
        else if (c == 9 || c == 10)
            s += "'text'";
        else if (c == 12)
            s += std::to_string(-(c + offset));
        else
            s += std::to_string(c + offset);
    }
    return s + "\n";
}

struct ReachTables : test::ProjectTest {
    std::string reaches, links = "From,To\n", cells = "Reach,I,J,Weight\n";

    void SetUp() override {
        m.num_i = 3;
        m.num_j = 4;
        dir.write("output/.keep", "");
    }
    void read(Model& model) {
        dir.write("reaches.csv", "Header\n" + reaches);
        dir.write("reachcon.csv", links);
        dir.write("reachgrid.csv", cells);
        read_reach_file(model);
        write_reach_check_files(model);
    }
    void read() { read(m); }
    std::string error() {
        try {
            read();
        } catch (const InputError& e) {
            return e.what();
        }
        return "no error";
    }
};

TEST_F(ReachTables, ColumnsOfReachesCsv) {
    // Lines in any order: column 2 chooses the reach.
    reaches = reach_line(2) + reach_line(1, 100);
    read();
    ASSERT_EQ(m.nreach, 2);
    EXPECT_EQ(m.reach_par.lo(), 0);
    EXPECT_EQ(m.reach_par.hi(), 2);
    const reach_par_type& r = m.reach_par(2);
    const reach_wq_type& rq = m.reach_wq(2);
    EXPECT_EQ(r.length, 3.0f);
    EXPECT_EQ(r.width, 11.0f);
    EXPECT_EQ(r.bottom_elev, -12.0f);
    EXPECT_EQ(r.friction, 13.0f);
    EXPECT_EQ(r.bed_leakance, 14.0f);
    EXPECT_EQ(rq.decay_factor(4), half_life_factor(15.0f));
    EXPECT_EQ(rq.decay_factor(5), half_life_factor(16.0f));
    EXPECT_EQ(rq.decay_factor(2), 8.5f);
    EXPECT_EQ(rq.decay_factor(3), 9.0f);
    EXPECT_EQ(rq.decay_factor(1), 10.0f);
    for (int k = 6; k <= 8; ++k) EXPECT_EQ(rq.decay_factor(k), 0.0f);
    EXPECT_EQ(r.layer_exchange, 25.0f);

    // Parameter members and the columns that fill them (0 = spare, member 30
    // fixed at 0.5).
    const int* column_of_member = test::kReachColumnOfMember;
    for (int k = 1; k <= 57; ++k) {
        const float want = k == 30 ? 0.5f : static_cast<float>(column_of_member[k]);
        EXPECT_EQ(rq.wq_par(k), want) << "member " << k;
        const float want1 = k == 30 ? 0.5f : column_of_member[k] == 0 ? 0.0f : column_of_member[k] + 100.0f;
        EXPECT_EQ(m.reach_wq(1).wq_par(k), want1) << "member " << k;
    }
    EXPECT_EQ(rq.wq_par.cbod_settling(), rq.wq_par.ip_settling());
    EXPECT_EQ(m.reach_par(1).length, 103.0f);
    // The outfall is read from no line.
    EXPECT_EQ(m.reach_par(0).length, 0.0f);
    EXPECT_EQ(m.reach_wq(0).wq_par(30), 0.0f);
}

TEST_F(ReachTables, EarlierBuildFixesThirteenFields) {
    Model beta{beta_behaviours(), out};
    beta.project_dir = dir.dir();
    reaches = reach_line(1);
    read(beta);
    const reach_par_type& r = beta.reach_par(1);
    const reach_wq_type& rq = beta.reach_wq(1);
    EXPECT_EQ(r.bed_leakance, 0.005f);
    const struct {
        int member;
        float value;
    } fixed[] = {{2, 0.01f},  {4, 0.05f},  {13, 0.0f},  {25, 0.3f},  {28, 1.0f},  {29, 1.0f},
                 {35, 1.03f}, {39, 240.0f}, {40, 0.05f}, {50, 0.06f}, {56, 0.0f}, {57, 0.007f}};
    for (const auto& f : fixed) EXPECT_EQ(rq.wq_par(f.member), f.value) << "member " << f.member;
    // Everything else as in the current build: column 57 still fills member 27.
    EXPECT_EQ(rq.wq_par(27), 57.0f);
    EXPECT_EQ(rq.wq_par(1), 39.0f);
    EXPECT_EQ(rq.wq_par(30), 0.5f);
    EXPECT_EQ(r.width, 11.0f);
    EXPECT_EQ(rq.decay_factor(1), 10.0f);
}

// Each reach number names one line: a number given twice would leave
// another reach without a length or width.
TEST_F(ReachTables, AReachNumberGivenTwiceEndsTheRun) {
    reaches = reach_line(2) + reach_line(2, 1000) + reach_line(1);
    EXPECT_THAT(error(), HasSubstr("reaches.csv line 3: reach 2 is given twice, first on line 2: each reach number 1 "
                                   "to 3 names one line"));
}

TEST_F(ReachTables, HalfLivesAtOrBelowZeroGiveFactorOne) {
    std::string rest;
    for (int c = 21; c <= 63; ++c) rest += (c > 21 ? ",0" : "0");
    reaches = "9,1,100,0,0,0,0,0,a,b,10,5,0.03,0.1,0,-2,0.9,0.8,0,0.7\n" + rest + "\n";
    // A record is one line: the first line is short.
    EXPECT_THAT(error(), HasSubstr("reaches.csv line 2: a record of 63 values was expected, 20 found on the line"));

    reaches = "9,1,100,0,0,0,0,0,a,b,10,5,0.03,0.1,0,-2,0.9,0.8,0,0.7," + rest + "\n";
    read();
    EXPECT_EQ(m.reach_wq(1).decay_factor(4), 1.0f);
    EXPECT_EQ(m.reach_wq(1).decay_factor(5), 1.0f);
    EXPECT_EQ(m.reach_wq(1).decay_factor(2), 0.45f);
    EXPECT_EQ(m.reach_wq(1).decay_factor(3), 0.4f);
    EXPECT_EQ(m.reach_wq(1).decay_factor(1), 0.35f);
}

// In basic runs the per-step factors of particulate phosphorus and soluble
// nitrogen (half of columns 17 and 18) must lie within 0 to 1.
TEST_F(ReachTables, BasicDecayFactorsWithinZeroAndOne) {
    std::string rest;
    for (int c = 21; c <= 63; ++c) rest += ",0";
    const struct {
        bool basic;
        const char *c17, *c18;
        std::string message;
    } cases[] = {
        {true, "0", "2", "no error"},
        {true, "2.5", "1", "reaches.csv line 2: reach 1: column 17 (decay_pp) is out of range: it must be 0 to 2 "
                           "(basic runs), found 2.5"},
        {true, "1", "-0.1", "reaches.csv line 2: reach 1: column 18 (decay_sn) is out of range: it must be 0 to 2 "
                            "(basic runs), found -0.1"},
        {false, "2.5", "-0.1", "no error"},  // no basic decay in the run
    };
    for (const auto& k : cases) {
        m.basic_wq = k.basic;
        reaches = std::string("9,1,100,0,0,0,0,0,a,b,10,5,0.03,0.1,0,0,") + k.c17 + "," + k.c18 + ",0,0" + rest + "\n";
        const std::string e = error();
        if (k.message == "no error")
            EXPECT_EQ(e, k.message) << k.c17 << " " << k.c18;
        else
            EXPECT_THAT(e, HasSubstr(k.message)) << k.c17 << " " << k.c18;
    }
}

// Advanced runs check every reach's kinetic parameters: the kinetics
// divide by the half-saturation constants and raise the temperature
// coefficients to a power; two-layer runs check the exchange between the
// layers. The line holds 0.5 in columns 26 to 63, a sound block, apart
// from the columns a case sets.
TEST_F(ReachTables, KineticParametersOfAdvancedRuns) {
    enum Mode { kBasic, kAdvanced, kAdvancedBeta, kTwoLayer };
    const std::string at = "reaches.csv line 2: reach 1: ";
    const struct {
        Mode mode;
        std::vector<std::pair<int, const char*>> columns;
        std::string message;  // empty when accepted
    } cases[] = {
        {kAdvanced, {}, ""},
        {kAdvanced, {{33, "0"}}, at + "column 33 (n_half_sat) is out of range: it must be > 0 (advanced runs), found 0.0"},
        {kAdvanced, {{60, "-1"}},
         at + "column 60 (cbod_do_half_sat) is out of range: it must be > 0 (advanced runs), found -1.0"},
        {kAdvanced, {{41, "0"}},
         at + "column 41 (on_mineral_theta) is out of range: it must be > 0 where column 40 is not 0 (advanced "
              "runs), found 0.0"},
        {kAdvanced, {{62, "-1.08"}},
         at + "column 62 (sod_theta) is out of range: it must be > 0 where column 61 is not 0 (advanced runs), "
              "found -1.08"},
        {kAdvanced, {{41, "0"}, {40, "0"}}, ""},  // no mineralisation, no factor
        {kAdvanced, {{54, "1.5"}},
         at + "column 54 (phyt_p_org_frac) is out of range: it must be 0 to 1 (advanced runs), found 1.5"},
        {kAdvanced, {{37, "-0.1"}},
         at + "column 37 (phyt_settling) is out of range: it must be >= 0 (advanced runs), found -0.1"},
        {kAdvanced, {{26, "0"}, {27, "0"}, {48, "0"}, {54, "1"}, {63, "0"}}, ""},
        {kBasic, {{33, "0"}, {41, "0"}, {54, "7"}}, ""},  // no kinetics in the run
        // The earlier build checks the table as written, also the values it
        // replaces with fixed ones.
        {kAdvancedBeta, {{33, "0"}}, at + "column 33 (n_half_sat) is out of range: it must be > 0 (advanced runs), "
                                          "found 0.0"},
        {kAdvancedBeta, {{34, "0"}}, at + "column 34 (p_half_sat) is out of range: it must be > 0 (advanced runs), "
                                          "found 0.0"},
        // Two-layer runs mix their layers by the exchange of column 25.
        {kTwoLayer, {{25, "0"}}, ""},
        {kTwoLayer, {{25, "-2"}},
         at + "column 25 (layer_exchange) is out of range: it must be >= 0 (two-layer runs), found -2.0"},
        {kAdvanced, {{25, "-2"}}, ""},
    };
    for (const auto& c : cases) {
        Model mm{c.mode == kAdvancedBeta ? beta_behaviours() : tavo_behaviours(), out};
        mm.project_dir = dir.dir();
        mm.advanced_wq = c.mode != kBasic;
        mm.multiple_layers = c.mode == kTwoLayer;
        mm.basic_wq = c.mode == kBasic;
        std::string col[64];
        for (int k = 1; k <= 63; ++k) col[k] = k >= 26 ? "0.5" : "1";
        col[9] = col[10] = "'R'";
        for (const auto& [k, v] : c.columns) col[k] = v;
        reaches.clear();
        for (int k = 1; k <= 63; ++k) reaches += col[k] + (k < 63 ? "," : "\n");
        const std::string e = test::error_of<InputError>([&] { read(mm); });
        EXPECT_EQ(e, c.message.empty() ? "no error" : dir.dir() + c.message)
            << c.mode << " " << (c.columns.empty() ? 0 : c.columns[0].first);
    }
}

TEST_F(ReachTables, ConsoleLinesAndCheckFiles) {
    reaches = reach_line(1) + reach_line(2);
    links = "From,To\n1,2\n2,0\n";
    cells = "Reach,I,J,Weight\n2,1,1,0.5\n1,3,4,1\n";
    m.unit_counter = 20;
    read();
    EXPECT_EQ(out.str(),
              " number of reaches =            2\n"
              " number of reach-reach connections =            2\n"
              " number of rech-cell connections =            2\n");
    EXPECT_EQ(m.unit_counter, 21);
    ASSERT_EQ(m.nreachcon, 2);
    EXPECT_EQ(m.reachcon(1).from_reach, 1);
    EXPECT_EQ(m.reachcon(1).to_reach, 2);
    EXPECT_EQ(m.reachcon(2).to_reach, 0);
    ASSERT_EQ(m.nreachgrid, 2);
    EXPECT_EQ(m.reachgrid(2).reach_no, 1);
    EXPECT_EQ(m.reachgrid(2).i, 3);
    EXPECT_EQ(m.reachgrid(2).j, 4);
    EXPECT_EQ(m.reachgrid(1).weight, 0.5f);
    EXPECT_EQ(dir.read("output/CHK_reachgrid.txt"),
              "            1           2           1           1             0.5\n"
              "            2           1           3           4             1.0\n");
    EXPECT_EQ(dir.read("output/CHK_reachnetwork.csv"),
              "            1           0\n"
              "            2           0\n");
}

TEST_F(ReachTables, HeaderOnlyLinkAndCellTables) {
    reaches = reach_line(1);
    read();
    EXPECT_EQ(m.nreachcon, 0);
    EXPECT_TRUE(m.reachcon.empty());
    EXPECT_EQ(m.nreachgrid, 0);
    EXPECT_EQ(dir.read("output/CHK_reachgrid.txt"), "");
}

TEST_F(ReachTables, MissingOrEmptyTablesEndTheRun) {
    reaches = reach_line(1);
    dir.write("reaches.csv", "Header\n" + reaches);
    EXPECT_THROW(read_reach_file(m), InputError);  // no reachcon.csv
    links = "";
    EXPECT_THAT(error(), HasSubstr("reachcon.csv: the file is empty"));
    links = "From,To\n";
    cells = "";
    EXPECT_THAT(error(), HasSubstr("reachgrid.csv: the file is empty"));
}

TEST_F(ReachTables, ReachCellTableEndingInBlankLines) {
    reaches = reach_line(1);
    // Blank lines at the end hold no record and are not counted.
    cells = "Reach,I,J,Weight\n1,2,3,0.5\n\n,,,\n";
    read();
    ASSERT_EQ(m.nreachgrid, 1);
    EXPECT_EQ(m.reachgrid(1).weight, 0.5f);
    EXPECT_THAT(out.str(), HasSubstr("rech-cell connections =            1\n"));
    EXPECT_EQ(dir.read("output/CHK_reachgrid.txt"), "            1           1           2           3             0.5\n");
    // A line with too few values never takes the next line's.
    cells = "Reach,I,J,Weight\n1,2,3\n0.5\n1,1\n";
    EXPECT_THAT(error(), HasSubstr("reachgrid.csv line 2: a record of 4 values was expected, 3 found on the line"));
}

TEST_F(ReachTables, NumbersOutsideTheirRangesEndTheRun) {
    const struct {
        std::string reaches, links, cells, message;
    } cases[] = {
        {reach_line(3), "", "", "reaches.csv line 2: reach number (value 2) must be a reach number 1..1, found 3"},
        {reach_line(0), "", "", "reaches.csv line 2: reach number (value 2) must be a reach number 1..1, found 0"},
        {reach_line(1), "1,2\n", "", "reachcon.csv line 2: to reach (value 2) must be a reach number 0..1"},
        {reach_line(1), "1,0\n-1,1\n", "", "reachcon.csv line 3: from reach (value 1) must be a reach number 0..1 "
                                           "(0 is the outfall), found -1"},
        // A link joins two water bodies.
        {reach_line(1), "1,0\n1,1\n", "", "reachcon.csv line 3: link 2 runs from reach 1 to itself: a link joins two "
                                          "different reaches (0 is the outfall)"},
        {reach_line(1), "0,0\n", "", "reachcon.csv line 2: link 1 runs from reach 0 to itself"},
        {reach_line(1), "", "0,1,1,1\n", "reachgrid.csv line 2: reach number (value 1) must be a reach number 1..1, "
                                         "found 0"},
        {reach_line(1), "", "1,1,1,1\n1,4,1,1\n", "reachgrid.csv line 3: cell (4, 1) is outside the grid of 3 by 4"},
        {reach_line(1), "", "1,1,0,1\n", "reachgrid.csv line 2: cell (1, 0) is outside"},
        {reach_line(1), "", "1,1,5,1\n", "reachgrid.csv line 2: cell (1, 5) is outside"},
    };
    for (const auto& c : cases) {
        reaches = c.reaches;
        links = "From,To\n" + c.links;
        cells = "Reach,I,J,Weight\n" + c.cells;
        EXPECT_THAT(error(), HasSubstr(c.message));
    }
}

// Routing divides by reach lengths, widths, plan areas and roughness, the
// bed leaks towards the aquifer, and a run without a hot-start file fills
// every reach to 8 ft: a bed at or above it would start the reach with a
// depth of 0 or less.
TEST_F(ReachTables, ReachGeometryMustBePositive) {
    // reach_line with column c replaced by v.
    auto with = [](int c, const std::string& v) {
        std::string s;
        for (int k = 1; k <= 63; ++k) {
            if (k > 1) s += ',';
            s += k == c ? v : k == 2 ? "1" : k == 12 ? "-12" : std::to_string(k);
        }
        return s + "\n";
    };
    const std::string at = "reaches.csv line 3: reach 1: ";
    const struct {
        std::string line, message;
    } cases[] = {
        {with(3, "0"), at + "column 3 (length) is out of range: it must be > 0, found 0.0"},
        {with(3, "-40"), at + "column 3 (length) is out of range: it must be > 0, found -40.0"},
        {with(11, "0.0"), at + "column 11 (width) is out of range: it must be > 0, found 0.0"},
        {with(13, "-0.035"), at + "column 13 (manning_n) is out of range: it must be > 0, found -0.035"},
        {with(13, "0"), at + "column 13 (manning_n) is out of range: it must be > 0, found 0.0"},
        {with(14, "-0.001"), at + "column 14 (bed_leakance) is out of range: it must be >= 0, found -0.001"},
        {with(12, "8"), at + "column 12 (bottom_elev) is out of range: it must be < 8 (runs without `hotstart.txt`), "
                             "found 8.0"},
        {with(12, "7.99"), ""},
    };
    for (const auto& c : cases) {
        reaches = reach_line(2) + c.line;
        if (c.message.empty())
            EXPECT_EQ(error(), "no error");
        else
            EXPECT_THAT(error(), HasSubstr(c.message));
    }
    std::string wide = with(11, "1e30");
    wide.replace(wide.find(",3,"), 3, ",1e30,");
    reaches = wide;
    EXPECT_THAT(error(), HasSubstr("reaches.csv line 2: reach 1: plan area, width (column 11) x length (column 3), "
                                   "must be a finite number, found Infinity"));

    // A continued run takes its depths from the hot-start file: the bed may
    // then lie anywhere.
    dir.write("hotstart.txt", "");
    reaches = reach_line(2) + with(12, "9.5");
    EXPECT_EQ(error(), "no error");
}

TEST_F(ReachTables, RainGaugesFromTheLastReachCellLine) {
    reaches = reach_line(1) + reach_line(2) + reach_line(3);
    cells = "Reach,I,J,Weight\n1,1,1,1\n1,2,2,1\n3,3,4,1\n";
    read();
    allocate_grid(m, m.num_i, m.num_j);
    m.num_rainfall_ids = 7;
    m.cell_par(1, 1).icolrf = 4;
    m.cell_par(2, 2).icolrf = 7;
    m.cell_par(3, 4).icolrf = 2;
    assign_reach_gauges(m);
    EXPECT_EQ(m.reach_par(1).icolrf, 7);
    EXPECT_EQ(m.reach_par(2).icolrf, 1);  // no line of its own
    EXPECT_EQ(m.reach_par(3).icolrf, 2);
    EXPECT_EQ(m.reach_par(0).icolrf, 0);

    // A cell without a gauge (outside the rain map) leaves the reach's gauge.
    m.cell_par(3, 4).icolrf = 0;
    out.str("");
    assign_reach_gauges(m);
    EXPECT_EQ(m.reach_par(3).icolrf, 1);
    EXPECT_EQ(out.str(), " warning: reach           3 lies on cell           3           4 that has no rain gauge; "
                         "it keeps gauge           1\n");

    // Without any gauge a reach gets none (no rain) rather than gauge 1.
    m.num_rainfall_ids = 0;
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j) m.cell_par(i, j).icolrf = 0;
    assign_reach_gauges(m);
    for (int rno = 1; rno <= 3; ++rno) EXPECT_EQ(m.reach_par(rno).icolrf, 0) << rno;
}

}  // namespace
}  // namespace tavo

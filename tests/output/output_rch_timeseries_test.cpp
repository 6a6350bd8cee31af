// Daily files of the output reaches: the table, the link each file reports,
// the three layouts, console lines, cold and hot starts, and the records
// that end the run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/format.h"
#include "core/model.h"
#include "core/utility_routines.h"
#include "output/output.h"
#include "output/output_folder_test.h"
#include "test_support.h"

namespace tavo {
namespace {

// The writer's two start-up phases, as the run takes them: its table read
// and checked with every input, then its files opened.
void start_rch_output(Model& m) {
    read_rch_output(m);
    open_rch_output(m);
}

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using test::lines_of;

// Six reaches; reach 6 lies on no link.
//   link 1: 1 -> 2, link 2: 2 -> 3, link 3: 3 -> 4, link 4: 5 -> 0, link 5: 4 -> 5
void network(Model& m) {
    m.nreach = 6;
    allocate_reaches(m, m.nreach);
    const int links[][2] = {{1, 2}, {2, 3}, {3, 4}, {5, 0}, {4, 5}};
    m.nreachcon = 5;
    m.reachcon.allocate(m.nreachcon);
    for (int l = 1; l <= m.nreachcon; ++l) {
        m.reachcon(l).from_reach = links[l - 1][0];
        m.reachcon(l).to_reach = links[l - 1][1];
        // The day's mean flow of link l is l cfs.
        m.reachcon(l).flow_sum = 86400.0 * l;
    }
}

// Day integrals of reach r: a mean stage of 12.5 ft and, in mg/l, means of
// 0.5, 1, 2, ... 64 in the upper layer and 0.25, ... 32 in the lower one.
// 2,445,120 is 28.3 x 86400 in single precision.
void day_integrals(Model& m, int r) {
    reach_day_type& rd = m.reach_day(r);
    rd.stage_sum = 12.5f * 86400.0f;
    const float mgl[] = {0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f};
    for (int k = 1; k <= 8; ++k) {
        rd.conc_sum(k) = 2445120.0 * mgl[k - 1];
        rd.conc_sum_lower(k) = 2445120.0f * mgl[k - 1] / 2.0f;
    }
}

struct ReachOutput : test::OutputFolderTest {
    void SetUp() override {
        OutputFolderTest::SetUp();
        network(m);
    }
    void table(const std::string& records) { dir.write("outputcontrol_reachseg.csv", "Reach,Label,X\n" + records); }
    void basic() {
        m.basic_wq = true;
        m.nwq = 5;
    }
    void advanced(bool two_layers) {
        m.advanced_wq = true;
        m.multiple_layers = two_layers;
        m.nwq = 8;
    }
    void day(int y, int mo, int d) {
        idatef(m, y, mo, d);
        rch_output(m);
    }
};

const char* kHeaderBasic =
    " day       ,FLOW       ,STAGE      ,TSSconc    ,ParNconc   ,ParPconc   ,SolNconc   ,SolPconc   ,";
const char* kHeaderAdvanced =
    " day       ,FLOW       ,STAGE      ,C_NH3-N    ,C_Nitr-N   ,C_IORG-P   ,C_Phyt-C   ,C_CBOD     ,"
    "C_DissOx   ,C_ON-N     ,C_OP-P     ,";
const char* kHeaderTwoLayers =
    " day       ,FLOW       ,STAGE      ,U_C_NH3-N  ,U_C_Nitr-N ,U_C_IORG-P ,U_C_Phyt-C ,U_C_CBOD   ,"
    "U_C_DissOx ,U_C_ON-N   ,U_C_OP-P   ,L_C_NH3-N  ,L_C_Nitr-N ,L_C_IORG-P ,L_C_Phyt-C ,L_C_CBOD   ,"
    "L_C_DissOx ,L_C_ON-N   ,L_C_OP-P   ,";

// Reach 4 ends link 3 and starts link 5: its file reports link 3, water
// flowing into it.
TEST_F(ReachOutput, BasicLayout) {
    basic();
    day_integrals(m, 4);
    table("4,'mid',0.0\n");
    start_rch_output(m);
    day(2000, 1, 1);
    EXPECT_THAT(file("rch_mid.csv"),
                ElementsAre(kHeaderBasic,
                            // Suspended solids (8 mg/l) first, then constituents 1 to 4.
                            "01/01/2000 ,"
                            "  0.3000000E+01,  0.1250000E+02,  0.8000000E+01,  0.5000000E+00,"
                            "  0.1000000E+01,  0.2000000E+01,  0.4000000E+01,"));
}

TEST_F(ReachOutput, AdvancedOneLayer) {
    advanced(false);
    day_integrals(m, 2);
    m.reachcon(1).flow_sum = -0.5 * 86400.0;  // from reach 2 back into reach 1
    table("2,'up',1\n");
    start_rch_output(m);
    day(2000, 1, 1);
    EXPECT_THAT(file("rch_up.csv"),
                ElementsAre(kHeaderAdvanced,
                            "01/01/2000 ,"
                            " -0.5000000E+00,  0.1250000E+02,  0.5000000E+00,  0.1000000E+01,"
                            "  0.2000000E+01,  0.4000000E+01,  0.8000000E+01,  0.1600000E+02,"
                            "  0.3200000E+02,  0.6400000E+02,"));
}

// Only the two-layer file is opened, although the record took a unit for a
// basic file too.
TEST_F(ReachOutput, AdvancedTwoLayers) {
    advanced(true);
    day_integrals(m, 5);
    table("5,'low',1\n");
    m.unit_counter = 40;
    start_rch_output(m);
    day(2000, 1, 1);
    const rch_output_type& o = m.rch_out(1);
    EXPECT_EQ(o.unit(rch_file::basic), 41);
    EXPECT_EQ(o.unit(rch_file::two_layer), 42);
    EXPECT_EQ(o.file_name(rch_file::advanced), " none");
    EXPECT_FALSE(o.file_on(rch_file::basic));
    EXPECT_FALSE(o.file_on(rch_file::advanced));
    EXPECT_TRUE(o.file_on(rch_file::two_layer));
    EXPECT_EQ(m.daily_files.size(), 1u);
    EXPECT_THAT(file("rch_low.csv"),
                ElementsAre(kHeaderTwoLayers,
                            "01/01/2000 ,"
                            "  0.4000000E+01,  0.1250000E+02,  0.5000000E+00,  0.1000000E+01,"
                            "  0.2000000E+01,  0.4000000E+01,  0.8000000E+01,  0.1600000E+02,"
                            "  0.3200000E+02,  0.6400000E+02,  0.2500000E+00,  0.5000000E+00,"
                            "  0.1000000E+01,  0.2000000E+01,  0.4000000E+01,  0.8000000E+01,"
                            "  0.1600000E+02,  0.3200000E+02,"));
}

// The first link in link order that starts or ends at the reach; the FLOW
// column of reach r shows that link's number. A reach on no link reports 0
// and is named at start-up. A run without water quality keeps the basic
// layout with its concentrations at 0.
TEST_F(ReachOutput, LinkOfEachReach) {
    const struct {
        int reach;
        int link;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 0}};
    std::string rows;
    for (const auto& c : cases) rows += std::to_string(c.reach) + ",r" + std::to_string(c.reach) + ",0\n";
    table(rows);
    for (const auto& c : cases) m.reach_day(c.reach).stage_sum = 86400.0f;
    start_rch_output(m);
    day(2000, 1, 1);
    EXPECT_THAT(out.str(), HasSubstr("            6           6\n"
                                     " warning: output reach           6 is joined by no link of reachcon.csv; "
                                     "its FLOW column holds 0\n"));
    int n = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(m.rch_out(++n).link, c.link) << c.reach;
        const auto lines = file("rch_r" + std::to_string(c.reach) + ".csv");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], "01/01/2000 ," + test::exponent_text(c.link) + ",  0.1000000E+01," +
                                "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,")
            << c.reach;
    }
}

// Console lines and units of a basic run: one unit a record.
TEST_F(ReachOutput, ConsoleAndUnits) {
    basic();
    table("3,'a',0\n1,'b c',0\n");
    m.unit_counter = 20;
    start_rch_output(m);
    EXPECT_EQ(m.num_rch_output, 2);
    EXPECT_EQ(m.rch_out(1).unit(1), 21);
    EXPECT_EQ(m.rch_out(2).unit(1), 22);
    EXPECT_EQ(m.rch_out(2).reach_no, 1);
    EXPECT_EQ(m.rch_out(2).file_name(2), " none");
    const std::string d = dir.dir();
    EXPECT_EQ(out.str(), " num_rch_output =            2\n"
                         "            1           3\n"
                         " reach outut file:\" " + d + "output/rch_a.csv\n"
                         "            2           1\n"
                         " reach outut file:\" " + d + "output/rch_b c.csv\n");
    EXPECT_EQ(output_files(), (std::vector<std::string>{"rch_a.csv", "rch_b c.csv"}));
}

// Opening a two-layer file is reported in the current build, not in the
// earlier one.
TEST_F(ReachOutput, TwoLayerOpeningLine) {
    for (bool beta : {false, true}) {
        test::OutputProject p(beta ? beta_behaviours() : tavo_behaviours());
        Model& b = p.m;
        network(b);
        b.advanced_wq = b.multiple_layers = true;
        p.dir.write("outputcontrol_reachseg.csv", "h\n2,x,0\n");
        start_rch_output(b);
        const std::string name = p.dir.dir() + "output/rch_x.csv";
        EXPECT_EQ(p.out.str().find(" opening as new " + name + " F F\n") != std::string::npos, !beta) << p.out.str();
        EXPECT_TRUE(p.dir.exists("output/rch_x.csv"));

        // A resumed run appends to the file.
        b.daily_files.clear();
        p.out.str("");
        b.hotstart = true;
        start_rch_output(b);
        EXPECT_EQ(p.out.str().find(" opening to append " + name + " T T\n") != std::string::npos, !beta)
            << p.out.str();
    }
}

// A run of N days writes 1 + N lines, overwriting an earlier run's file.
// A resumed run carries on the file without a header; a file missing then
// is started with its header.
TEST_F(ReachOutput, ColdAndHotStarts) {
    table("1,a,0\n3,b,0\n");
    dir.write("output/rch_a.csv", "an earlier run\n1\n2\n3\n4\n5\n6\n");
    start_rch_output(m);
    const int n = 3;
    for (int d = 1; d <= n; ++d) day(2000, 1, d);
    EXPECT_EQ(file("rch_a.csv").size(), 1u + n);
    std::filesystem::remove(dir.path() / "output/rch_b.csv");

    m.hotstart = true;
    start_rch_output(m);
    for (int d = 4; d <= 5; ++d) day(2000, 1, d);
    expect_resumed("rch_a.csv", "rch_b.csv", kHeaderBasic);
}

TEST_F(ReachOutput, NoOutputReaches) {
    start_rch_output(m);  // no table
    EXPECT_EQ(m.num_rch_output, 0);
    EXPECT_EQ(out.str(), "");
    rch_output(m);

    table("");
    start_rch_output(m);
    EXPECT_EQ(out.str(), " num_rch_output =            0\n");
    rch_output(m);
    EXPECT_TRUE(output_files().empty());
}

// Records the run cannot honour end it at start-up, naming the table and
// line, before any file is written.
TEST_F(ReachOutput, BadRecordsEndTheRun) {
    const struct {
        const char* records;
        const char* message;
    } cases[] = {
        {"1,a,0\n7,b,0\n", "outputcontrol_reachseg.csv line 3: reach 7 is not a reach of reaches.csv (1 to 6)"},
        {"0,a,0\n", "outputcontrol_reachseg.csv line 2: reach 0 is not a reach of reaches.csv (1 to 6)"},
        {"-2,a,0\n", "line 2: reach -2 is not a reach"},
        {"1,a,0\n2,a,0\n", "outputcontrol_reachseg.csv, and the output reach on line 3 of "},
        {"1,a,0\n2,'a  ',0\n", "two outputs of the run write the file "},
        {"1,'a..',0\n", "outputcontrol_reachseg.csv line 2: the label 'a..' must not hold '..'"},
        {"1,'a*',0\n", "line 2: the label 'a*' must not hold the character '*'"},
        {"1,'../a',0\n", "outputcontrol_reachseg.csv line 2: the label '../a' must not hold a path separator"},
        {"1,'b\\c',0\n", "line 2: the label 'b\\c' must not hold a path separator"},
        {"one,a,0\n", "outputcontrol_reachseg.csv line 2: value 1 (reach number) must be an integer"},
        {"1,,0\n", "outputcontrol_reachseg.csv line 2: the label '' is empty"},
    };
    for (const auto& c : cases) {
        test::OutputProject bad;
        network(bad.m);
        bad.dir.write("outputcontrol_reachseg.csv", std::string("Reach,Label,X\n") + c.records);
        EXPECT_THAT(test::error_of<InputError>([&] { start_rch_output(bad.m); }), HasSubstr(c.message)) << c.records;
        EXPECT_TRUE(bad.output_empty()) << c.records;
    }
}

// A label is never cut: one longer than 120 characters ends the run.
TEST_F(ReachOutput, LabelsOfUpTo120Characters) {
    for (const std::size_t n : {120u, 121u}) {
        test::OutputProject p;
        network(p.m);
        const std::string label(n, 'r');
        p.dir.write("outputcontrol_reachseg.csv", "Reach,Label,X\n1," + label + ",0\n");
        const std::string e = test::error_of<InputError>([&] { start_rch_output(p.m); });
        if (n == 120)
            EXPECT_EQ(e, "no error");
        else
            EXPECT_EQ(e, p.dir.dir() + "outputcontrol_reachseg.csv line 2: the label '" + label +
                             "' has 121 characters, more than the 120 a name may have");
    }
}

TEST_F(ReachOutput, MissingOutputFolderEndsTheRun) {
    std::filesystem::remove(dir.path() / "output");
    table("1,a,0\n");
    EXPECT_THAT(test::error_of<OutputError>([&] { start_rch_output(m); }),
                HasSubstr("output/rch_a.csv: cannot create the file: its folder does not exist"));
}

}  // namespace
}  // namespace tavo

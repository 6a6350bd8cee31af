// The bundled example project, run by both programs from start to end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

#include "core/model.h"
#include "core/set_transport_options.h"
#include "input/input.h"
#include "quality/quality.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

using test::lines_of;

class ExampleRun : public ::testing::TestWithParam<const char*> {};

TEST_P(ExampleRun, RunsStartToEndWithCheckFiles) {
    test::TempDir d;
    std::filesystem::copy(std::string(TAVO_SOURCE_DIR) + "/examples/basin", d.path(),
                          std::filesystem::copy_options::recursive);
    auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
    ASSERT_EQ(r.status, 0) << r.out;

    // A 6 by 5 grid with two cells unlisted, two rain gauges.
    EXPECT_THAT(r.out, HasSubstr(" num i =            6\n num j =           5\n ncells =           28\n"
                                 " Area adjustment file exists - adjusting areas\n"));
    EXPECT_THAT(r.out, HasSubstr(" number of rainfall ids is:            2\n"));

    // 12/25/1999 to 03/05/2000: 7 + 31 + 29 + 5 days, across a year end and a leap day.
    int progress = 0;
    for (const auto& l : lines_of(r.out))
        if (l.rfind(" finished :", 0) == 0) {
            ++progress;
            EXPECT_EQ(l.size(), 36u) << l;
        }
    EXPECT_EQ(progress, 72);
    EXPECT_THAT(r.out, HasSubstr(" finished :12/31/1999"));
    EXPECT_THAT(r.out, HasSubstr(" finished : 2/29/2000"));
    EXPECT_THAT(r.out, HasSubstr(" finished : 3/ 5/2000"));

    auto stage = lines_of(d.read("check_stage_and_conc.csv"));
    ASSERT_EQ(stage.size(), 72u);
    for (const auto& l : stage) EXPECT_EQ(l.size(), 60u);

    auto irr2 = lines_of(d.read("output/CHK_irrigationflows2.csv"));
    ASSERT_EQ(irr2.size(), 73u);
    EXPECT_EQ(irr2[0], " Date, BasinQ, IrrDem, IrrExt, IrrInt, IrrPCan, IrrRes");
    EXPECT_EQ(irr2[1].substr(0, 12), "12/25/1999 ,");
    EXPECT_EQ(irr2[72].substr(0, 12), "03/05/2000 ,");
    for (std::size_t k = 1; k < irr2.size(); ++k) EXPECT_EQ(irr2[k].size(), 11u + 6u * 16u);

    auto irr = lines_of(d.read("output/CHK_irrigationflows.csv"));
    ASSERT_EQ(irr.size(), 73u);
    EXPECT_EQ(irr[0], " Date, BasinQ, IrrDem, IrrTCan, IrrGw, IrrExt");
    for (std::size_t k = 1; k < irr.size(); ++k) EXPECT_EQ(irr[k].size(), 11u + 5u * 16u);

    // Four output cells: an upland cell, a canal cell of irrigated citrus, a
    // reach cell with a canal and a pond cell. Each file has a header, the
    // start state dated the day before the start (not in irrigation files),
    // then one line a day.
    EXPECT_THAT(r.out, HasSubstr(" num_cell_output =            4\n"));
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(d.path() / "output")) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with("cell_")) continue;
        files.push_back(name);
        const auto lines = lines_of(test::read_file(e.path()));
        const bool irrigation = name.ends_with("_irrigation.csv");
        ASSERT_EQ(lines.size(), irrigation ? 73u : 74u) << name;
        if (!irrigation) {
            EXPECT_EQ(lines[1].substr(0, 12), "12/24/1999 ,") << name;
        }
        EXPECT_EQ(lines[irrigation ? 1 : 2].substr(0, 12), "12/25/1999 ,") << name;
        EXPECT_EQ(lines.back().substr(0, 12), "03/05/2000 ,") << name;
    }
    // The citrus canal cell irrigates on the dry days; every day its canal,
    // external and groundwater sources give what it applies to its stores.
    int irrigated_days = 0;
    for (const auto& l : lines_of(d.read("output/cell_canal_irrigation.csv"))) {
        if (l.rfind(" day", 0) == 0) continue;
        std::vector<double> v;
        std::istringstream in(l.substr(12));
        for (std::string f; std::getline(in, f, ',');)
            if (f.find_first_not_of(' ') != std::string::npos) v.push_back(std::stod(f));
        ASSERT_EQ(v.size(), 9u) << l;
        EXPECT_NEAR(v[1] + v[2] + v[3], v[0], 2e-6) << l;
        EXPECT_NEAR(v[4] + v[5] + v[6] + v[7], v[0], 2e-6) << l;
        if (v[0] > 0.0) ++irrigated_days;
    }
    EXPECT_GT(irrigated_days, 0);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"cell_canal.csv", "cell_canal_canal.csv", "cell_canal_gw.csv",
                                               "cell_canal_irrigation.csv", "cell_pond.csv", "cell_pond_gw.csv",
                                               "cell_reach.csv", "cell_reach_canal.csv", "cell_reach_gw.csv",
                                               "cell_upland.csv", "cell_upland_gw.csv"}));

    // Two output reaches and every reservoir: a header, then one line a day.
    EXPECT_THAT(r.out, HasSubstr(" num_rch_output =            2\n"));
    for (const char* name : {"rch_head.csv", "rch_outlet.csv", "res_StoragePond.csv"}) {
        const auto lines = lines_of(d.read(std::string("output/") + name));
        ASSERT_EQ(lines.size(), 73u) << name;
        EXPECT_EQ(lines[0].substr(0, 12), " day       ,") << name;
        EXPECT_EQ(lines[1].substr(0, 12), "12/25/1999 ,") << name;
        EXPECT_EQ(lines.back().substr(0, 12), "03/05/2000 ,") << name;
    }

    // The aquifer moves, stably, and trades water with the reach and the
    // canals: value n of a daily line sits at 12 + 16 (n - 1).
    EXPECT_EQ(r.out.find("overshoot"), std::string::npos);
    auto value = [](const std::string& line, int n) { return std::stod(line.substr(12 + 16 * (n - 1), 15)); };
    const auto reach = lines_of(d.read("output/cell_reach_gw.csv"));
    const auto canal = lines_of(d.read("output/cell_canal_gw.csv"));
    EXPECT_GT(std::abs(value(reach.back(), 1) - value(reach[1], 1)), 0.1);  // head
    EXPECT_GT(value(reach.back(), 10), 0.0);                                // gw_to_R
    EXPECT_GT(value(canal[2], 9), 0.0);                                     // gw_frm_can
    EXPECT_GT(value(canal[2], 6) + value(canal[2], 7), 0.0);                // lateral flow
}

// The example with other run dates: a start after the end is a run of no
// days that ends normally; series that end before the start date leave
// nothing to simulate, which is an error, but the run still ends properly.
TEST_P(ExampleRun, RunsWithoutDays) {
    struct {
        const char* start;
        const char* end;
        int status;
        const char* message;
    } cases[] = {
        {"03/06/2000", "03/05/2000", 0, nullptr},
        {"01/01/2001", "01/31/2001", 1, " start date is after last record in evaportaion file\n"},
    };
    for (const auto& c : cases) {
        test::TempDir d;
        std::filesystem::copy(std::string(TAVO_SOURCE_DIR) + "/examples/basin", d.path(),
                              std::filesystem::copy_options::recursive);
        d.write("modelparams.csv",
                "RunName,Description,CellSize,TransportOption,StartDate,EndDate,EvapFile,SolarFile,TempFile\n"
                "'basin','Bundled example basin',500.0,'Basic','" +
                    std::string(c.start) + "','" + c.end + "','evap.csv','-999','-999'\n");
        auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
        EXPECT_EQ(r.status, c.status) << c.start << "\n" << r.out;
        EXPECT_EQ(r.out.find(" finished :"), std::string::npos) << c.start;
        if (c.message) {
            EXPECT_THAT(r.out, HasSubstr(c.message));
        }
        EXPECT_EQ(d.read("check_stage_and_conc.csv"), "");
        EXPECT_EQ(lines_of(d.read("output/CHK_irrigationflows.csv")).size(), 1u);
    }
}

// Without its output folder the run cannot write its files: that is not an
// input error and has a status of its own.
TEST_P(ExampleRun, MissingOutputFolderIsAnOutputError) {
    test::TempDir d;
    std::filesystem::copy(std::string(TAVO_SOURCE_DIR) + "/examples/basin", d.path(),
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(d.path() / "output");
    auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
    EXPECT_EQ(r.status, 5) << r.out;
    EXPECT_THAT(r.out, HasSubstr("output/CHK_reachgrid.txt: cannot create the file: its folder does not exist"));
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, ExampleRun, ::testing::Values(TAVO_EXE, TAVO_BETA_EXE));

// The example's cell tables give the land balance every kind of cell to run
// on, in both builds.
TEST(ExampleCells, EveryFeatureKindIrrigatedAndDryCellsSeveralLandUses) {
    for (bool beta : {false, true}) {
        std::ostringstream out;
        Model m{beta ? beta_behaviours() : tavo_behaviours(), out};
        m.project_dir = std::string(TAVO_SOURCE_DIR) + "/examples/basin/";
        read_parameter_record(m);
        set_transport_options(m);
        read_grid_file(m);
        read_cell1_file(m);
        read_cell2_file(m);
        std::set<char> features;
        std::set<int> codes;
        int irrigated = 0, dry = 0, tables = 0;
        for (int i = 1; i <= m.num_i; ++i)
            for (int j = 1; j <= m.num_j; ++j) {
                const test::CellRef c = test::cell_at(m, i, j);
                if (!c.cp.active) continue;
                features.insert(c.cp.feature);
                codes.insert(c.cp.flux_code);
                (c.cp.irrigated ? irrigated : dry) += 1;
                if (c.cl.ovl_opt == 3) ++tables;
                if (c.cp.feature == 'C' || c.cp.feature == 'R' || c.cp.feature == 'S') {
                    EXPECT_GT(c.cp.can_qmax, 0.0f) << i << "," << j;
                }
            }
        EXPECT_EQ(features, (std::set<char>{'C', 'F', 'G', 'R', 'S', 'T'})) << beta;
        EXPECT_GE(codes.size(), 5u) << beta;
        EXPECT_GE(irrigated, 3) << beta;
        EXPECT_GE(dry, 3) << beta;
        EXPECT_EQ(tables, 1) << beta;  // the wetland
    }
}

// The example is a basic water-quality run: every cell's runoff carries all
// five variables, and canals and reaches decay them.
TEST(ExampleQuality, RunoffOfEveryCellAndDecayOfCanalsAndReaches) {
    test::TempDir d;
    std::filesystem::copy(std::string(TAVO_SOURCE_DIR) + "/examples/basin", d.path(),
                          std::filesystem::copy_options::recursive);
    std::ostringstream out;
    Model m{tavo_behaviours(), out};
    m.project_dir = d.dir();
    read_parameter_record(m);
    set_transport_options(m);
    ASSERT_TRUE(m.basic_wq);
    read_grid_file(m);
    read_cell1_file(m);
    read_reach_file(m);
    for (int k = 1; k <= 3; ++k) m.runoff_rating(k) = 1.0f;
    m.month = 1;
    int canals = 0;
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i) {
            test::CellRef c = test::cell_at(m, i, j);
            c.cst.surf_out = 0.01f;
            if (c.cp.feature != 'C' && c.cp.feature != 'R') continue;
            ++canals;
            for (int k = 4; k <= 5; ++k) {
                EXPECT_GT(c.cq.decay_factor(k), 0.0f) << i << "," << j;
                EXPECT_LT(c.cq.decay_factor(k), 1.0f) << i << "," << j;
            }
        }
    EXPECT_GE(canals, 2);
    runoff_wqual(m);
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i) {
            if (!m.cell_par(i, j).active) continue;
            for (int k = 1; k <= 5; ++k) EXPECT_GT(m.cell_step(i, j).runoff_conc(k), 0.0f) << i << "," << j << " " << k;
        }
    ASSERT_GE(m.nreach, 1);
    for (int n = 1; n <= m.nreach; ++n)
        for (int k = 2; k <= 5; ++k) {
            EXPECT_GT(m.reach_wq(n).decay_factor(k), 0.0f) << n << " " << k;
            EXPECT_LT(m.reach_wq(n).decay_factor(k), 1.0f) << n << " " << k;
        }
}

}  // namespace
}  // namespace tavo

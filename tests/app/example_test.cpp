// The bundled example project, run by both programs from start to end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "core/model.h"
#include "core/set_transport_options.h"
#include "input/input.h"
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
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"cell_canal.csv", "cell_canal_canal.csv", "cell_canal_gw.csv",
                                               "cell_canal_irrigation.csv", "cell_pond.csv", "cell_pond_gw.csv",
                                               "cell_reach.csv", "cell_reach_canal.csv", "cell_reach_gw.csv",
                                               "cell_upland.csv", "cell_upland_gw.csv"}));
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

// The example in a scratch folder.
void copy_example(const test::TempDir& d) {
    std::filesystem::copy(std::string(TAVO_SOURCE_DIR) + "/examples/basin", d.path(),
                          std::filesystem::copy_options::recursive);
}

// Rewrites the lines of a file of the project.
void edit(const test::TempDir& d, const std::string& file, const std::function<void(std::vector<std::string>&)>& f) {
    std::vector<std::string> lines = lines_of(d.read(file));
    f(lines);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    d.write(file, text);
}

// Index of the first line that starts with `prefix`.
std::size_t line_starting(const std::vector<std::string>& lines, const std::string& prefix) {
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].rfind(prefix, 0) == 0) return k;
    throw std::runtime_error("no line starts with " + prefix);
}

// Replaces value n (1-based) of a comma-separated line.
void set_value(std::string& line, int n, const std::string& v) {
    std::size_t b = 0;
    for (int k = 1; k < n; ++k) b = line.find(',', b) + 1;
    const std::size_t e = line.find(',', b);
    line.replace(b, e == std::string::npos ? std::string::npos : e - b, v);
}

// Every file the run writes, by name, with its contents.
std::map<std::string, std::string> outputs_of(const test::TempDir& d) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(d.path() / "output"))
        files[e.path().filename().string()] = test::read_file(e.path());
    files["check_stage_and_conc.csv"] = d.read("check_stage_and_conc.csv");
    return files;
}

// As root, file permissions bind nobody: the program is then started as an
// unprivileged user.
std::string unprivileged() { return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : ""; }

// A run that cannot start, because an input file is missing or cannot be
// read, ends before it writes anything: the previous run's results stay as
// they were.
TEST_P(ExampleRun, FailedStartKeepsThePreviousRunsOutput) {
    test::TempDir d;
    copy_example(d);
    const std::string command = std::string("'") + GetParam() + "' ./";
    ASSERT_EQ(test::run_command(command, d.path()).status, 0);
    const auto before = outputs_of(d);
    ASSERT_GT(before.size(), 20u);

    std::filesystem::rename(d.path() / "rainfall.csv", d.path() / "rain.bak");
    auto r = test::run_command(command, d.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.out, HasSubstr("./rainfall.csv: file not found (it is required)"));
    EXPECT_EQ(outputs_of(d), before);
    std::filesystem::rename(d.path() / "rain.bak", d.path() / "rainfall.csv");

    // A folder in place of a table.
    std::filesystem::rename(d.path() / "CellData_1.csv", d.path() / "cells.bak");
    std::filesystem::create_directory(d.path() / "CellData_1.csv");
    r = test::run_command(command, d.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.out, HasSubstr("./CellData_1.csv: cannot read the file: is a directory"));
    EXPECT_EQ(outputs_of(d), before);
    std::filesystem::remove(d.path() / "CellData_1.csv");
    std::filesystem::rename(d.path() / "cells.bak", d.path() / "CellData_1.csv");

    // A table that cannot be read.
    std::filesystem::permissions(d.path() / "CellData_2.csv", std::filesystem::perms::none);
    r = test::run_command(unprivileged() + command, d.path());
    if (r.out.find("Brenlow") == std::string::npos) GTEST_SKIP() << "cannot start the program unprivileged: " << r.out;
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.out, HasSubstr("./CellData_2.csv: cannot read the file: permission denied"));
    EXPECT_EQ(outputs_of(d), before);
}

// Faulty inputs that once ran to the end with wrong numbers each end the run
// with a message naming the file, the line and the fault.
TEST_P(ExampleRun, FaultyInputsEndWithTheirMessage) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        const char* file;
        std::function<void(Lines&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"a rainfall line short by one value", "rainfall.csv",
         [](Lines& l) { l[line_starting(l, "1999,12,28,5,")] = "1999,12,28,5,0.0000"; },
         "./rainfall.csv line 654: a record of 6 values was expected, 5 found on the line (the last date read is "
         "12/28/1999)"},
        {"an evaporation day deleted", "evap.csv", [](Lines& l) { l.erase(l.begin() + 27); },
         "evap.csv line 28: date found 12/29/1999, date expected 12/28/1999"},
        {"two evaporation days swapped", "evap.csv", [](Lines& l) { std::swap(l[28], l[29]); },
         "evap.csv line 29: date found 12/30/1999, date expected 12/29/1999"},
        {"a rainfall file cut mid-day", "rainfall.csv",
         [](Lines& l) { l.resize(line_starting(l, "2000,1,3,10,") + 1); },
         "./rainfall.csv: the file ends inside the day of 01/03/2000 after 10 of its 24 hourly records"},
        {"rain of -5", "rainfall.csv", [](Lines& l) { set_value(l[line_starting(l, "2000,1,2,3,")], 5, "-5"); },
         "value 5 (rain of gauge 1) must lie within 0 to 100.0 inches in an hour, found -5.0"},
        {"rain of 1e30", "rainfall.csv",
         [](Lines& l) { set_value(l[line_starting(l, "2000,1,2,4,")], 6, "1e30"); },
         "value 6 (rain of gauge 2) must lie within 0 to 100.0 inches in an hour, found 1e+30"},
        {"impervious fraction 1.5", "CellData_1.csv", [](Lines& l) { set_value(l[1], 20, "1.5"); },
         "./CellData_1.csv line 2: cell (1, 2): column 20 (impervious fraction fimp) must lie within 0 to 1, "
         "found 1.5"},
        {"area factor 1e38", "area_adjustments.csv", [](Lines& l) { l[1] = "1,1e38"; },
         "./area_adjustments.csv line 2: area factor 1 (1e+38) turns the area 250000.0 sq ft of cell"},
        {"cell size 0", "modelparams.csv", [](Lines& l) { set_value(l[1], 3, "0"); },
         "modelparams.csv line 2: cell size (value 3) must be a positive number of feet, found 0.0"},
        {"more gauges than rain values", "RFmap_index.csv", [](Lines& l) { l[0] = "3"; },
         "./RFmap_index.csv line 1: the number of rain gauges 3 exceeds the 2 rain values of the first record of "
         "./rainfall.csv"},
    };
    for (const Case& c : cases) {
        test::TempDir d;
        copy_example(d);
        edit(d, c.file, c.change);
        auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
        EXPECT_EQ(r.status, 2) << c.what << "\n" << r.out;
        EXPECT_THAT(r.out, HasSubstr(c.message)) << c.what;
    }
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

}  // namespace
}  // namespace tavo

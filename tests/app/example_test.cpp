// The bundled example project, run by both programs from start to end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/model.h"
#include "core/set_transport_options.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "input/table_columns.h"
#include "quality/quality.h"
#include "run/tavo_main.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

using test::lines_of;

class ExampleRun : public ::testing::TestWithParam<const char*> {};

using test::copy_example;
using test::edit;
using test::outputs_of;

TEST_P(ExampleRun, RunsStartToEndWithCheckFiles) {
    test::TempDir d;
    copy_example(d, GetParam());
    auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
    ASSERT_EQ(r.status, 0) << r.out;

    // A 6 by 5 grid with two cells unlisted, two rain gauges.
    EXPECT_THAT(r.out, HasSubstr(" num i =            6\n num j =           5\n ncells =           28\n"
                                 " Area adjustment file exists - adjusting areas\n"));
    EXPECT_THAT(r.out, HasSubstr(" number of rainfall ids is:            2\n"));

    // Structures on three of the four links: a culvert, a weir, and a gate
    // and a pump to the outfall. The pump reports every routing sub-step and
    // lifts water out of reach 3 after storms.
    EXPECT_THAT(r.out, HasSubstr(" number of weirs =            1\n number of pumps =            1\n"
                                 " number of culverts =            1\n number of gates =            1\n"));
    const auto cws = lines_of(d.read("output/CHK_cws.txt"));
    ASSERT_EQ(cws.size(), 3u + 1u + 3u * 4u);
    EXPECT_EQ(cws[2], "            3           4           3           0");
    EXPECT_EQ(cws[15], "            4 P           1           1");
    // Its lines go to the pump log, none to the console.
    const std::string pumps = d.read("output/pump_log.txt");
    EXPECT_THAT("\n" + pumps, HasSubstr("\n  F            15.0 "));
    EXPECT_GE(lines_of(pumps).size(), 72u * 48u * 45u);
    for (const auto& l : lines_of(r.out)) EXPECT_FALSE(l.starts_with("  T ") || l.starts_with("  F ")) << l;

    // A cell and two reach point sources; their series, which begin
    // before the start, are positioned at it.
    EXPECT_THAT(r.out, HasSubstr(" number of cell point sources =            1\n"
                                 " number of reach point sources =            2\n"));
    EXPECT_THAT(r.out, HasSubstr(" psfile at:         1999          12          25\n"
                                 " psfile at:         1999          12          25\n"
                                 " psfile at:         1999          12          25\n"));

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
    // Land runoff and canal outlets deliver to the reaches.
    double runoff_to_reaches = 0.0, canals_to_reaches = 0.0;
    for (const auto& l : stage) {
        runoff_to_reaches += std::stod(l.substr(0, 15));
        canals_to_reaches += std::stod(l.substr(15, 15));
    }
    EXPECT_GT(runoff_to_reaches, 0.0);
    EXPECT_GT(canals_to_reaches, 0.0);

    // The reach network routes: on the first day its water runs down
    // towards the outfall through link 2 (the fourth field).
    EXPECT_GT(std::stod(stage[0].substr(45)), 0.1);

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

    // Five output cells: an upland cell, a canal cell of irrigated citrus, a
    // reach cell with a canal, a pond cell and the pond's canal cell. Each file has a header, the
    // start state dated the day before the start (not in irrigation files),
    // then one line a day.
    EXPECT_THAT(r.out, HasSubstr(" num_cell_output =            5\n"));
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
    // The pond starts above its weir and spillway: water leaves the basin
    // through the spillway on the first day, and its file has a line a day.
    auto spill = lines_of(d.read("output/StoragePond_EmergDisch.csv"));
    ASSERT_EQ(spill.size(), 73u);
    EXPECT_EQ(spill[0].substr(0, 24), " day       ,emergency_o,");
    EXPECT_EQ(spill[1].substr(0, 12), "12/25/1999 ,");
    EXPECT_GT(std::stod(spill[1].substr(12, 15)), 0.0);
    EXPECT_EQ(files, (std::vector<std::string>{"cell_canal.csv", "cell_canal_canal.csv", "cell_canal_gw.csv",
                                               "cell_canal_irrigation.csv", "cell_pond.csv", "cell_pond_gw.csv",
                                               "cell_pondcanal.csv", "cell_pondcanal_canal.csv",
                                               "cell_pondcanal_gw.csv", "cell_reach.csv", "cell_reach_canal.csv",
                                               "cell_reach_gw.csv", "cell_upland.csv", "cell_upland_gw.csv"}));

    // The canals take runoff, and their outlets release to the reach and to
    // the pond: the day's SW_inputs and Disch_pump columns.
    for (const char* name : {"output/cell_canal_canal.csv", "output/cell_pondcanal_canal.csv"}) {
        double inputs = 0.0, released = 0.0;
        const auto lines = lines_of(d.read(name));
        for (std::size_t k = 2; k < lines.size(); ++k) {
            std::vector<std::string> v;
            std::istringstream in(lines[k]);
            for (std::string f; std::getline(in, f, ',');) v.push_back(f);
            ASSERT_GT(v.size(), 9u) << name;
            inputs += std::stod(v[5]);
            released += std::stod(v[9]);
        }
        EXPECT_GT(inputs, 0.0) << name;
        EXPECT_GT(released, 0.0) << name;
    }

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

// Without its output folder the run cannot write its files: that is not an
// input error and has a status of its own.
TEST_P(ExampleRun, MissingOutputFolderIsAnOutputError) {
    test::TempDir d;
    copy_example(d, GetParam());
    std::filesystem::remove_all(d.path() / "output");
    auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
    EXPECT_EQ(r.status, 5) << r.out;
    EXPECT_THAT(r.out, HasSubstr(": cannot create the file: its folder does not exist"));
}

// Each kind of file the run writes, on a device that takes nothing: the run
// ends with the status of an output error naming the file and the system's
// reason, never as a success.
TEST_P(ExampleRun, AFileOnAFullDeviceIsAnOutputError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const char* const files[] = {
        "output/CHK_reachgrid.txt",       "output/CHK_celltypes.txt",   "output/CHK_cws.txt",
        "output/CHK_flowroute.txt",       "check_stage_and_conc.csv",   "output/CHK_irrigationflows.csv",
        "output/cell_upland.csv",         "output/rch_outlet.csv",      "output/res_StoragePond.csv",
        "output/StoragePond_EmergDisch.csv", "output/poly_pond.csv",    "output/basin_CWB1.csv",
        "output/basinSummaryByLandUse2.csv", "output/basin_POLYGON_CWB.csv", "output/hotstart.txt",
        "output/pump_log.txt"};
    for (const char* file : files) {
        test::TempDir d;
        copy_example(d, GetParam());
        std::filesystem::create_symlink("/dev/full", d.path() / file);
        auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
        EXPECT_EQ(r.status, 5) << file << "\n" << r.out;
        const std::string shown = std::string(file).starts_with("output/") ? std::string("./") + file : file;
        EXPECT_THAT(r.out, HasSubstr(shown + ": cannot write the file: no space left on device")) << file;
    }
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

// As root, file permissions bind nobody: the program is then started as an
// unprivileged user.
std::string unprivileged() { return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : ""; }

// A run that cannot start, because an input file is missing or cannot be
// read, ends before it writes anything: the previous run's results stay as
// they were.
TEST_P(ExampleRun, FailedStartKeepsThePreviousRunsOutput) {
    test::TempDir d;
    copy_example(d, GetParam());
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

    // A point-source series that the run could use only until a line weeks
    // into the run, or one without a record of the first day.
    const bool beta = GetParam() == std::string(TAVO_BETA_EXE);
    const std::string reach_series = beta ? "ps_effluent_beta.csv" : "ps_effluent.csv";
    const std::string kept_reach = d.read(reach_series), kept_cell = d.read("ps_cell_3_2.csv");
    edit(d, reach_series, [&](std::vector<std::string>& l) {
        // The date and the flow alone.
        std::string& day = l[line_starting(l, beta ? "2000,2,15," : "02/15/2000,")];
        std::size_t end = 0;
        for (int k = 0; k < (beta ? 4 : 2); ++k) end = day.find(',', end + 1);
        day.resize(end);
    });
    r = test::run_command(command, d.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.out, HasSubstr(reach_series + " line 78: a record of "));
    EXPECT_EQ(outputs_of(d), before);
    d.write(reach_series, kept_reach);
    edit(d, "ps_cell_3_2.csv", [](std::vector<std::string>& l) { l.erase(l.begin() + line_starting(l, "1999,12,25,")); });
    r = test::run_command(command, d.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.out, HasSubstr("./ps_cell_3_2.csv line 26: date found 12/26/1999, date expected 12/25/1999"));
    EXPECT_EQ(outputs_of(d), before);
    d.write("ps_cell_3_2.csv", kept_cell);

    // A table that cannot be read.
    std::filesystem::permissions(d.path() / "CellData_2.csv", std::filesystem::perms::none);
    r = test::run_command(unprivileged() + command, d.path());
    if (r.out.find("Brenlow") == std::string::npos) GTEST_SKIP() << "cannot start the program unprivileged: " << r.out;
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.out, HasSubstr("./CellData_2.csv: cannot read the file: permission denied"));
    EXPECT_EQ(outputs_of(d), before);
}

// A run that stops during its days has rewritten the daily files; the
// budgets and the hot-start file of the run before would then stand beside
// them as if this run had written them, and a continuation from that
// hot-start file would resume a state these daily files never reached.
// They are emptied once the run starts writing (a file kept as a link
// elsewhere stays a link); the next run that ends well writes them again.
TEST_P(ExampleRun, StopDuringTheRunLeavesNoEarlierBudgetsOrHotStart) {
    test::TempDir d;
    copy_example(d, GetParam());
    const std::string command = std::string("'") + GetParam() + "' ./";
    ASSERT_EQ(test::run_command(command, d.path()).status, 0);
    const std::vector<std::string> end_files = {"basin_CWB1.csv", "basin_CWB2.csv", "basinSummaryByLandUse1.csv",
                                                "basinSummaryByLandUse2.csv", "basin_POLYGON_CWB.csv",
                                                "hotstart.txt"};
    for (const std::string& f : end_files) ASSERT_TRUE(std::filesystem::exists(d.path() / "output" / f)) << f;

    // The example's culvert draws reach 1 below a bed at 7.99 ft on the
    // first step.
    edit(d, "reaches.csv", [](std::vector<std::string>& lines) {
        const std::string reach1 = "1,1,1000.0,0.0,0.0,0.0,0.0,0,'R','N',25.0,-6.0,";
        ASSERT_EQ(lines.at(1).rfind(reach1, 0), 0u);
        lines[1] = "1,1,1000.0,0.0,0.0,0.0,0.0,0,'R','N',25.0,7.99," + lines[1].substr(reach1.size());
    });
    const test::CommandResult r = test::run_command(command, d.path());
    ASSERT_EQ(r.status, 3) << r.out;
    for (const std::string& f : end_files) EXPECT_EQ(d.read("output/" + f), "") << f;
    // The daily files were begun anew and hold their start state.
    EXPECT_THAT(d.read("output/cell_upland.csv"), HasSubstr("12/24/1999"));
}

// Where a series of the example holds its records of a day: the first line
// of the day (month mo, day d of 2000) and the lines a day holds.
std::string day_prefix(const std::string& file, int mo, int d) {
    char text[32];
    if (file == "ps_effluent.csv")
        std::snprintf(text, sizeof text, "%02d/%02d/2000,", mo, d);
    else if (file == "rainfall.csv")
        std::snprintf(text, sizeof text, "2000,%d,%d,1,", mo, d);
    else
        std::snprintf(text, sizeof text, "2000,%d,%d,", mo, d);
    return text;
}
int lines_a_day(const std::string& file) { return file == "rainfall.csv" ? 24 : 1; }

// Faults in a daily series on day mo/d of 2000 (01/20/2000, weeks into the
// run, unless given): value n of the day's first line becomes v; the day is
// left out, given twice or swapped with the next; or the series ends after
// it (rainfall: after 10 of its hours).
enum class SeriesFault { value, gap, repeat, swap, end };
void make_series_fault(std::vector<std::string>& l, const std::string& file, SeriesFault f, int n = 0,
                       const std::string& v = {}, int mo = 1, int d = 20) {
    int next_mo = 0, next_d = 0, y = 0;
    jd_to_cal(cal_to_jd(2000, mo, d) + 1, y, next_mo, next_d);
    const auto k = static_cast<std::ptrdiff_t>(line_starting(l, day_prefix(file, mo, d)));
    const auto next = static_cast<std::ptrdiff_t>(line_starting(l, day_prefix(file, next_mo, next_d)));
    const auto per_day = lines_a_day(file);
    switch (f) {
        case SeriesFault::value: set_value(l[static_cast<std::size_t>(k)], n, v); break;
        case SeriesFault::gap: l.erase(l.begin() + k, l.begin() + next); break;
        case SeriesFault::repeat: {
            const std::vector<std::string> day(l.begin() + k, l.begin() + next);
            l.insert(l.begin() + next, day.begin(), day.end());
            break;
        }
        case SeriesFault::swap: std::rotate(l.begin() + k, l.begin() + next, l.begin() + next + per_day); break;
        case SeriesFault::end: l.resize(static_cast<std::size_t>(per_day == 24 ? k + 10 : next)); break;
    }
}

// The example as an advanced run whose daily solar radiation (or air
// temperature) series is `file`, 300 langleys (20 deg C) a day from
// 12/20/1999 to 03/18/2000.
void advanced_with_series(const test::TempDir& d, const std::string& file, bool solar) {
    std::string text = "Year,Month,Day,Value\n";
    for (int jd = cal_to_jd(1999, 12, 20); jd <= cal_to_jd(2000, 3, 18); ++jd) {
        int y = 0, mo = 0, day = 0;
        jd_to_cal(jd, y, mo, day);
        text += std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(day) + (solar ? ",300\n" : ",20\n");
    }
    d.write(file, text);
    d.write("modelparams.csv",
            "RunName,Description,CellSize,TransportOption,StartDate,EndDate,EvapFile,SolarFile,TempFile\n"
            "'basin','Bundled example basin',500.0,'Advanced: Single Layer','12/25/1999','03/05/2000','evap.csv','" +
                (solar ? file : "-999") + "','" + (solar ? "-999" : file) + "'\n");
}

// Every kind of start-up error, in every table, list and series the run
// reads (a bad value in each table, a missing series, a bad first record of
// a series): the run ends before it opens any output, and the previous
// run's results stay byte for byte as they were.
TEST_P(ExampleRun, EveryStartUpErrorKeepsThePreviousRunsOutput) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* file;
        std::function<void(const test::TempDir&)> change;
        std::string message = {};  // a part of the message, when given
        int status = 2;
    };
    // Value n of line k becomes v.
    auto value = [](const char* file, std::size_t k, int n, std::string v, std::string message = {}) {
        return Case{file,
                    [=](const test::TempDir& d) { edit(d, file, [&](Lines& l) { set_value(l.at(k), n, v); }); },
                    message};
    };
    // Value n of the line that starts with `prefix` becomes v.
    auto record = [](const char* file, std::string prefix, int n, std::string v, std::string message = {}) {
        return Case{file,
                    [=](const test::TempDir& d) {
                        edit(d, file, [&](Lines& l) { set_value(l[line_starting(l, prefix)], n, v); });
                    },
                    message};
    };
    // A fault on 01/20/2000 in a series (make_series_fault); the solar and
    // temperature series, which the example does not have, are written for
    // an advanced run. A left-out, repeated or swapped day is found by its
    // date.
    const bool beta = GetParam() == std::string(TAVO_BETA_EXE);
    const char* reach_series = beta ? "ps_effluent_beta.csv" : "ps_effluent.csv";
    auto series_fault = [](const char* file, SeriesFault f, int n = 0, std::string v = {}, std::string message = {}) {
        if (message.empty())
            message = f == SeriesFault::repeat ? "date found 01/20/2000, date expected 01/21/2000"
                                               : "date found 01/21/2000, date expected 01/20/2000";
        return Case{file,
                    [=](const test::TempDir& d) {
                        const std::string name = file;
                        if (name == "solar.csv" || name == "temperature.csv")
                            advanced_with_series(d, name, name == "solar.csv");
                        edit(d, name, [&](Lines& l) { make_series_fault(l, name, f, n, v); });
                    },
                    message};
    };
    // A fault at the end of the run, which ends on 03/05/2000: a record of
    // the end date missing or swapped with the next one, or the day after
    // the end date missing (or, in the level series, swapped with the next
    // one). A series may end with the end date, but a gap is a gap
    // wherever it lies.
    const std::string after_end = "date found 03/07/2000, date expected 03/06/2000 (a record after the end date "
                                  "03/05/2000 must still be of the day after the one before: a series may end "
                                  "there, but not skip a day)";
    auto end_fault = [](const char* file, SeriesFault f, int d, std::string message) {
        return Case{file,
                    [=](const test::TempDir& dir) {
                        const std::string name = file;
                        if (name == "solar.csv" || name == "temperature.csv")
                            advanced_with_series(dir, name, name == "solar.csv");
                        edit(dir, name, [&](Lines& l) { make_series_fault(l, name, f, 0, {}, 3, d); });
                    },
                    message};
    };
    // The run's start and end dates.
    auto dates = [](std::string start, std::string end) {
        return [=](const test::TempDir& d) {
            edit(d, "modelparams.csv", [&](Lines& l) {
                l[1].replace(l[1].find("12/25/1999"), 10, start);
                l[1].replace(l[1].find("03/05/2000"), 10, end);
            });
        };
    };
    auto missing = [](const char* file) {
        return Case{file, [=](const test::TempDir& d) { std::filesystem::remove(d.path() / file); }};
    };
    // An advanced run whose daily series (solar or temperature) starts with
    // a bad record.
    auto advanced_series = [](const char* file, bool solar) {
        return Case{file, [=](const test::TempDir& d) {
                        d.write(file, "Year,Month,Day,Value\n1999,12,25,x\n1999,12,26,20.0\n");
                        d.write("modelparams.csv",
                                "RunName,Description,CellSize,TransportOption,StartDate,EndDate,EvapFile,SolarFile,"
                                "TempFile\n'basin','Bundled example basin',500.0,'Advanced: Single Layer',"
                                "'12/25/1999','03/05/2000','evap.csv','" +
                                    std::string(solar ? file : "-999") + "','" + (solar ? "-999" : file) + "'\n");
                    }};
    };
    // The whole text of a file becomes what `f` makes of it.
    auto rewrite = [](const char* file, std::function<std::string(const std::string&)> f, std::string message) {
        return Case{file, [=](const test::TempDir& d) { d.write(file, f(d.read(file))); }, message};
    };
    // In the line that starts with `prefix`, `from` becomes `to`.
    auto replace = [](const char* file, std::string prefix, std::string from, std::string to, std::string message) {
        return Case{file,
                    [=](const test::TempDir& d) {
                        edit(d, file, [&](Lines& l) {
                            std::string& s = l[line_starting(l, prefix)];
                            s.replace(s.find(from), from.size(), to);
                        });
                    },
                    message};
    };
    // The previous run's hot-start file as the project's, its line k (from
    // 0) made into what `f` makes of its blank-separated items.
    auto hot = [](std::size_t k, std::function<void(std::vector<std::string>&)> f, std::string message) {
        return Case{"hotstart.txt", [=](const test::TempDir& d) {
                        Lines l = lines_of(d.read("output/hotstart.txt"));
                        std::vector<std::string> items;
                        std::istringstream in(l.at(k));
                        for (std::string x; in >> x;) items.push_back(x);
                        f(items);
                        l[k].clear();
                        for (const std::string& x : items) l[k] += " " + x;
                        std::string text;
                        for (const std::string& x : l) text += x + "\n";
                        d.write("hotstart.txt", text);
                    },
                    message};
    };
    // Value n of every record of a table becomes v.
    auto every = [](const char* file, int n, std::string v, const char* named, std::string message) {
        return Case{named,
                    [=](const test::TempDir& d) {
                        edit(d, file, [&](Lines& l) {
                            for (std::size_t k = 1; k < l.size(); ++k)
                                if (!l[k].empty()) set_value(l[k], n, v);
                        });
                    },
                    message};
    };
    // Spreadsheet exports: a decimal comma or a thousands separator cuts a
    // number in two and moves every value after it one column over.
    const std::string cut = ": a comma inside a number splits it in two, as decimal commas and thousands separators "
                            "are not read (write 1500.5, not 1,500.5 or 1500,5)";
    const std::string other = beta ? "tavo" : "tavo-beta";
    const Case cases[] = {
        // Hot-start values that cannot be: cell (1, 2) holds a canal, its
        // land at 21 ft over an aquifer bottom at -29 ft; line 62 holds
        // reach 1.
        hot(2, [](auto& v) { v[2] = "-0.5"; },
            "hotstart.txt line 3: value 3 (uzs) of cell (1, 2) is out of range: it must be >= 0, found -0.5"),
        hot(2, [](auto& v) { v[9] = "3.4e4"; },
            "hotstart.txt line 3: value 10 (gwhgt) of cell (1, 2) is out of range: it must be within -79 and 71 ft "
            "(no further beyond elev 21 ft and aq_bot -29 ft than the aquifer's thickness of 50 ft between them), "
            "found 34000.0"),
        hot(32, [](auto& v) { v[0] = "-1e22"; },
            "hotstart.txt line 33: value 1 (SW_depth) of cell (1, 2) is out of range: it must be >= 0, found -1e+22"),
        hot(61, [](auto& v) { v[0] = "-3"; },
            "hotstart.txt line 62: value 1 (depth) of reach 1 is out of range: it must be >= 0 (the water surface at "
            "or above the bed), found -3.0"),
        hot(0, [&](auto& v) { v[5] = "'" + other + "'"; },
            "hotstart.txt line 1: value 6 (program): the file was written by " + other + ", and this is "),
        // In-range aquifer values that make the groundwater step unstable.
        value("CellData_1.csv", 1, 117, "0.001",
              "CellData_1.csv, cell (1, 2): the groundwater step is unstable: its faces pass 2500 cu ft a day per "
              "foot of head (kh 25 ft/day over a saturated thickness of 50 ft, from aq_bot -29 ft to elev 21 ft, and "
              "cell_size 500 ft), and in a step of 0.1 day that is 1.111 times the 225 cu ft its pore space takes up "
              "per foot of head (porosity 0.001 x area 225000 sq ft after area factors)"),
        // (tavo-beta fixes kh at 25 ft/day by land use.)
        beta ? every("CellData_1.csv", 117, "0.001", "CellData_1.csv",
                     "CellData_1.csv, cell (1, 2): the groundwater step is unstable: its faces pass 2500 cu ft a day")
             : every("CellData_1.csv", 114, "1e30", "CellData_1.csv",
                     "CellData_1.csv, cell (1, 2): the groundwater step is unstable: its faces pass 1e+32 cu ft a day "
                     "per foot of head (kh 1e+30 ft/day"),
        every("TavoGrid.csv", 23, "100", "CellData_1.csv",
              "CellData_1.csv, cell (1, 2): the groundwater step is unstable: its faces pass 2500 cu ft a day per "
              "foot of head"),
        {"CellData_1.csv", value("TavoGrid.csv", 1, 19, "33560").change,
         "CellData_1.csv, cell (1, 2): the groundwater step is unstable: its faces pass "},
        value("modelparams.csv", 1, 3, "0"),
        // Values after the last column, a field that a slash cuts short,
        // an empty field where a value must be positive, an empty reservoir
        // id and a reach cell without its line of reachgrid.csv.
        replace("evap.csv", "1999,12,26,", "0.", "0,",
                "evap.csv line 26: a record of 4 values was expected, 5 found: value 5 ('069') stands after the last "
                "column" + cut),
        replace(reach_series, beta ? "1999,12,26," : "12/26/1999,", ",1.3", ",1,3",
                std::string(reach_series) + " line 27: a record of " + (beta ? "9 or 12" : "8 or 11") +
                    " values was expected, " + (beta ? "13" : "12") + " found: value " + (beta ? "13" : "12") +
                    " ('0.300') stands after the last column of a record of " + (beta ? "12" : "11") + cut),
        replace("structures_Culverts.csv", "'road culvert'", ",1.5,", ",1,500,",
                "structures_Culverts.csv line 2: a record of 9 values was expected, 10 found: value 10 ('0.0') stands "
                "after the last column" + cut),
        replace("modelparams.csv", "'basin'", ",500.0,", ",1,500.0,",
                "modelparams.csv line 2: a record of 9 values was expected, 10 found: value 10 ('-999') stands after "
                "the last column; value 4 (transport option) is the number 500.0 where a text is expected" + cut),
        record("evap.csv", "1999,12,26,", 4, "#N/A",
               "evap.csv line 26: value 4 (evaporation) must be a number, found '#N/A': a slash ends a record, so the "
               "field was read as '#N' and the record ended there"),
        value("CellData_1.csv", 1, 12, "#DIV/0!",
              "CellData_1.csv line 2: value 12 must be a number, found '#DIV/0!': a slash ends a record, so the field "
              "was read as '#DIV' and the record ended there"),
        value("modelparams.csv", 1, 3, "",
              "modelparams.csv line 2: column 3 (cell_size) is out of range: it must be > 0, found an empty field, "
              "read as 0.0 (an empty field repeats the value of the record before it)"),
        value("Reservoirs.csv", 1, 1, "",
              "Reservoirs.csv line 2: value 1 (reservoir id) is empty: every line gives its reservoir id (0 or below "
              "for a line that holds no reservoir)"),
        {"reachgrid.csv", [](const test::TempDir& d) { edit(d, "reachgrid.csv", [](Lines& l) { l.erase(l.begin() + 1); }); },
         "./TavoGrid.csv line 3: cell (1, 3) drains to a reach (column 5, reach_flag, is Y), but no record of "
         "./reachgrid.csv names it, so its water would reach no reach; give it a record there naming its reach"},
        {"solar.csv",
         [](const test::TempDir& d) {
             advanced_with_series(d, "solar.csv", true);
             edit(d, "solar.csv", [](Lines& l) { l.erase(l.begin()); });
         },
         "solar.csv line 1: this line is the header, which the run skips, but it reads as a record of the series "
         "(year, month, day and the day's value): saved without its header, the series would lose its first "
         "record"},
        record(reach_series, beta ? "1999,12,26," : "12/26/1999,", beta ? 4 : 2, "x",
               beta ? "value 4 (flow) must be a number, found 'x'" : "value 2 (flow) must be a number, found 'x'"),
        value("RFmap_index.csv", 0, 1, "1",
              "RFmap_index.csv line 1: the number of rain gauges 1 is less than the 2 rain values of the first "
              "record of ./rainfall.csv: each hourly record holds one rain value per gauge (a comma inside a number "
              "also splits it in two, as decimal commas and thousands separators are not read)"),
        // Numbers too large for their column, quoted numbers, files saved
        // with CR line ends or as UTF-16: each told as what it is.
        value("CellData_1.csv", 1, 12, "1e300",
              "CellData_1.csv line 2: value 12 is out of range: it must be within -3.4e+38 to 3.4e+38, the numbers "
              "the column holds, found 1e300"),
        value("reaches.csv", 1, 3, "'1000.0'",
              "reaches.csv line 2: value 3 must be a number, found '1000.0': numbers are not quoted"),
        rewrite("transport.csv", test::with_cr_line_ends,
                "transport.csv line 1: the line holds a carriage return (CR) inside it: the file's lines end in CR "
                "alone"),
        rewrite("structures_Weirs.csv", test::as_utf16,
                "structures_Weirs.csv line 1: the file is saved as UTF-16 text (it begins with a UTF-16 byte-order "
                "mark)"),
        // A grid table with every cell listed twice, or with no cell, is
        // named itself; an area of 0 and a missing rain gauge name the line.
        rewrite("TavoGrid.csv", [](const std::string& t) { return t + t.substr(t.find('\n') + 1); },
                "is listed again (first on line 2); list each cell once"),
        rewrite("TavoGrid.csv", [](const std::string& t) { return t.substr(0, t.find('\n') + 1); },
                "TavoGrid.csv: the table holds no cell record after its header"),
        value("TavoGrid.csv", 1, 23, "0",
              "TavoGrid.csv line 2: column 23 (area) is out of range: it must be > 0 (simulated cells, also after the "
              "area factor), found 0.0"),
        {"RFmap_index.csv", value("RFmap_index.csv", 2, 3, "0").change,
         "RFmap_index.csv line 3: cell (1, 2) is simulated and has no rain gauge (gauge 0); give it one of gauges 1 "
         "to 2",
         3},
        // Names of output files: an empty run name, a label too long to keep.
        value("modelparams.csv", 1, 1, "''", "modelparams.csv line 2: the run name '', which names the budget files, "
                                             "is empty"),
        value("outputcontrol_grid.csv", 1, 3, std::string(121, 'u'),
              "outputcontrol_grid.csv line 2: the label '" + std::string(121, 'u') +
                  "' has 121 characters, more than the 120 a name may have"),
        value("TavoGrid.csv", 1, 2, "x"),
        value("area_adjustments.csv", 1, 2, "x"),
        value("flowlines.csv", 1, 5, "x"),
        value("CellData_1.csv", 1, 20, "1.5"),
        value("CellData_2.csv", 1, 18, "x"),
        value("RFmap_index.csv", 2, 3, "x"),
        value("reaches.csv", 1, 3, "x"),
        value("reachcon.csv", 1, 2, "x"),
        value("reachgrid.csv", 1, 2, "x"),
        value("structures_Weirs.csv", 1, 4, "x"),
        value("structures_Pumps.csv", 1, 4, "x"),
        value("structures_Culverts.csv", 1, 4, "x"),
        value("structures_Gates.csv", 1, 4, "x"),
        value("Reservoirs.csv", 1, 3, "x"),
        value("connections.csv", 1, 12, "x"),
        value("resgrid.csv", 1, 2, "x"),
        value("transport.csv", 1, 1, "x"),
        value("PointSource_Grid.csv", 1, 1, "x"),
        value("pointsource_reach.csv", 1, 1, "x"),
        value("Chem_Parms.csv", 1, 2, "x"),
        value("outputcontrol_grid.csv", 1, 1, "x"),
        value("outputcontrol_reachseg.csv", 1, 1, "x"),
        value("OutputPolygons.csv", 1, 2, "x"),
        value("outputpolygon_pond.csv", 1, 3, "1.5"),
        {"hotstart.txt", [](const test::TempDir& d) { d.write("hotstart.txt", "1 2 3 4 5\n"); }},
        missing("evap.csv"),
        missing("river_level.csv"),
        missing("gate_outfall.csv"),
        record("evap.csv", "1999,12,25,", 4, "x"),
        record("rainfall.csv", "1999,12,25,1,", 6, ""),
        record("rainfall.csv", "1999,12,25,24,", 5, "-1"),
        record("river_level.csv", "1999,12,25,", 5, "x"),
        value("gate_outfall.csv", 1, 4, "x"),
        advanced_series("solar.csv", true),
        advanced_series("temperature.csv", false),
        // Values outside the range of their column, and records that join
        // a water body to itself or name one twice.
        value("TavoGrid.csv", 1, 23, "0"),
        value("flowlines.csv", 1, 6, "0"),
        value("CellData_1.csv", 1, 10, "-1"),
        value("CellData_1.csv", 1, 17, "-5"),
        value("CellData_1.csv", 1, 21, "-1"),
        value("CellData_1.csv", 1, 36, "-5"),
        value("CellData_1.csv", 1, 114, "-25"),
        value("CellData_1.csv", 1, 120, "-5"),
        value("CellData_1.csv", 1, 195, "-4"),
        value("CellData_1.csv", 1, 199, "-1"),
        value("CellData_2.csv", 1, 18, "-1"),
        value("reaches.csv", 1, 13, "-0.035"),
        value("reaches.csv", 2, 2, "1"),
        value("reachcon.csv", 1, 2, "1"),
        value("structures_Culverts.csv", 1, 3, "1"),
        value("Reservoirs.csv", 1, 4, "-0.0005"),
        value("connections.csv", 1, 5, "0"),
        value("connections.csv", 6, 6, "1"),
        // Every series is read through at start-up: a fault weeks into the
        // run, on 01/20/2000, ends it before it opens any output, in each
        // series the run reads from day to day.
        series_fault("evap.csv", SeriesFault::value, 4, "-1",
                     "value 4 (evaporation) must lie within 0 to 10.0 inches a day, found -1.0"),
        series_fault("evap.csv", SeriesFault::gap),
        series_fault("evap.csv", SeriesFault::repeat),
        series_fault("evap.csv", SeriesFault::swap),
        series_fault("rainfall.csv", SeriesFault::value, 6, "-1",
                     "value 6 (rain of gauge 2) must lie within 0 to 100.0 inches in an hour, found -1.0"),
        series_fault("rainfall.csv", SeriesFault::gap),
        series_fault("rainfall.csv", SeriesFault::repeat),
        series_fault("rainfall.csv", SeriesFault::swap),
        series_fault("rainfall.csv", SeriesFault::end, 0, "",
                     "the file ends inside the day of 01/20/2000 after 10 of its 24 hourly records"),
        series_fault("solar.csv", SeriesFault::value, 4, "-5",
                     "value 4 (solar radiation) must not be negative, found -5.0"),
        series_fault("solar.csv", SeriesFault::gap),
        series_fault("solar.csv", SeriesFault::repeat),
        series_fault("solar.csv", SeriesFault::swap),
        series_fault("solar.csv", SeriesFault::end, 0, "", "unexpected end of file"),
        series_fault("temperature.csv", SeriesFault::value, 4, "75",
                     "value 4 (air temperature) must lie within -60.0 to 60.0 degrees Celsius, found 75.0"),
        series_fault("temperature.csv", SeriesFault::gap),
        series_fault("temperature.csv", SeriesFault::repeat),
        series_fault("temperature.csv", SeriesFault::swap),
        series_fault("temperature.csv", SeriesFault::end, 0, "", "unexpected end of file"),
        series_fault("river_level.csv", SeriesFault::value, 5, "x", "value 5 (level) must be a number, found 'x'"),
        series_fault("river_level.csv", SeriesFault::swap, 0, "",
                     "the record of 01/20/2000 hour 0.0 is earlier than the record before it (01/21/2000 hour 0.0)"),
        series_fault("river_level.csv", SeriesFault::end, 0, "",
                     "the level series ends with its record of 01/20/2000 hour 0.0"),
        series_fault(reach_series, SeriesFault::value, beta ? 5 : 4, "-1",
                     "the concentration of constituent 1 must not be negative, found -1.0"),
        series_fault(reach_series, SeriesFault::gap),
        series_fault(reach_series, SeriesFault::repeat),
        series_fault(reach_series, SeriesFault::swap),
        series_fault(reach_series, SeriesFault::end, 0, "",
                     "unexpected end of file; the record of 01/21/2000 was expected"),
        series_fault("ps_cell_3_2.csv", SeriesFault::value, 4, "x", "value 4 (flow) must be a number, found 'x'"),
        series_fault("ps_cell_3_2.csv", SeriesFault::gap),
        series_fault("ps_cell_3_2.csv", SeriesFault::repeat),
        series_fault("ps_cell_3_2.csv", SeriesFault::swap),
        series_fault("ps_cell_3_2.csv", SeriesFault::end, 0, "",
                     "unexpected end of file; the record of 01/21/2000 was expected"),
        end_fault("evap.csv", SeriesFault::gap, 5, "evap.csv line 96: date found 03/06/2000, date expected 03/05/2000"),
        end_fault("evap.csv", SeriesFault::swap, 5, "evap.csv line 96: date found 03/06/2000, date expected 03/05/2000"),
        end_fault("evap.csv", SeriesFault::gap, 6, "evap.csv line 97: " + after_end),
        end_fault("rainfall.csv", SeriesFault::gap, 6, "rainfall.csv line 2306: " + after_end),
        end_fault("solar.csv", SeriesFault::gap, 6, "solar.csv line 79: " + after_end),
        end_fault("temperature.csv", SeriesFault::swap, 6,
                  "temperature.csv line 79: date found 03/07/2000, date expected 03/06/2000 (a record after"),
        end_fault(reach_series, SeriesFault::gap, 6, std::string(reach_series) + " line 98: " + after_end),
        end_fault("ps_cell_3_2.csv", SeriesFault::gap, 6, "ps_cell_3_2.csv line 98: " + after_end),
        end_fault("river_level.csv", SeriesFault::swap, 6,
                  "river_level.csv line 99: the record of 03/06/2000 hour 0.0 is earlier than the record before it "
                  "(03/07/2000 hour 0.0); records must be in time order"),
        // Dates that do not fit the run.
        {"modelparams.csv", dates("03/06/2000", "03/05/2000"),
         "modelparams.csv line 2: the end date 03/05/2000 is before the start date 03/06/2000: the run would "
         "simulate no day"},
        {"evap.csv", dates("01/01/2001", "01/31/2001"),
         "evap.csv line 101: the series ends with its record of 03/10/2000, before the start date 01/01/2001; it "
         "holds no day of the run"},
        {"evap.csv", [](const test::TempDir& d) { d.write("evap.csv", ""); },
         "evap.csv: the series holds no record; it needs one for every day of the run"},
        {"rainfall.csv", [](const test::TempDir& d) { edit(d, "rainfall.csv", [](Lines& l) { l.resize(1); }); },
         "rainfall.csv: the series holds no record after its header line"},
        {"rainfall.csv",
         [](const test::TempDir& d) {
             edit(d, "rainfall.csv", [](Lines& l) { l.erase(l.begin() + 1, l.begin() + line_starting(l, "1999,12,29,")); });
         },
         "rainfall.csv line 2: its first day on or after the start date 12/25/1999 is 12/29/1999, but the run's first "
         "day, the first record of evap.csv on or after it, is 12/25/1999; each day's rain must be of that day"},
        {"rainfall.csv",
         [](const test::TempDir& d) { edit(d, "evap.csv", [](Lines& l) { l.erase(l.begin() + line_starting(l, "1999,12,25,")); }); },
         "its first day on or after the start date 12/25/1999 is 12/25/1999, but the run's first day, the first "
         "record of evap.csv on or after it, is 12/26/1999"},
        record("evap.csv", "1999,12,5,", 3, "32", "the date 12/32/1999 (year, month, day in the first three values) is not a calendar date"),
        record("rainfall.csv", "1999,12,5,3,", 3, "32", "the date 12/32/1999 (year, month, day in the first three values) is not a calendar date"),
        {reach_series,
         [=](const test::TempDir& d) {
             edit(d, reach_series, [&](Lines& l) { l.resize(line_starting(l, beta ? "1999,12,24," : "12/24/1999,")); });
         },
         "the point-source series ends before the run's first day 12/25/1999"},
        // A continued run must start on the day after the last one of the
        // daily files it adds to: two days later would leave a gap.
        {"modelparams.csv",
         [](const test::TempDir& d) {
             d.write("hotstart.txt", d.read("output/hotstart.txt"));
             edit(d, "modelparams.csv", [](Lines& l) {
                 l[1].replace(l[1].find("12/25/1999"), 10, "03/08/2000");
                 l[1].replace(l[1].find("03/05/2000"), 10, "03/10/2000");
             });
         },
         "the continued run would add its days to this file, whose last line is of 03/05/2000, but its first day "
         "would be 03/08/2000; set the start date of modelparams.csv to 03/06/2000"},
    };
    const std::string command = std::string("'") + GetParam() + "' ./";
    auto kept = [](const test::TempDir& d) { return outputs_of(d); };
    test::TempDir run;
    copy_example(run, GetParam());
    ASSERT_EQ(test::run_command(command, run.path()).status, 0);
    const auto before = kept(run);
    for (const Case& c : cases) {
        test::TempDir d;
        std::filesystem::copy(run.path(), d.path(), std::filesystem::copy_options::recursive);
        c.change(d);
        auto r = test::run_command(command, d.path());
        EXPECT_EQ(r.status, c.status) << c.file << "\n" << r.out;
        EXPECT_THAT(r.out, HasSubstr(c.file)) << r.out;
        EXPECT_THAT(r.out, HasSubstr(c.message)) << c.file;
        EXPECT_EQ(r.out.find(" finished :"), std::string::npos) << c.file;
        EXPECT_TRUE(kept(d) == before) << c.file << " changed the previous run's output";
    }
}

// The number a refusal names after `cure` ("a porosity of at least "), or
// an empty text when the output does not name one.
std::string named_value(const std::string& out, const std::string& cure) {
    const std::size_t at = out.find(cure);
    if (at == std::string::npos) return {};
    const std::size_t from = at + cure.size();
    return out.substr(from, out.find_first_of(" ;,", from) - from);
}

// The groundwater step at the edge of its rule, in both programs: the
// value of one column (`set` gives it to the example) is taken, from a
// value far outside, each time as the refusal says lets the cell it names
// run, until the run starts. Just inside, the example runs its 72 days and
// writes nothing but numbers; a step outside (`outside` x the value) it is
// refused again, before any output is touched.
std::string run_at_the_edge(const char* program,
                            const std::function<void(const test::TempDir&, const std::string&)>& set,
                            std::string value, const std::string& cure, double outside) {
    const std::string command = std::string("'") + program + "' ./";
    for (int tries = 1;; ++tries) {
        if (tries > 40) {
            ADD_FAILURE() << "no value let the example run";
            return value;
        }
        test::TempDir d;
        copy_example(d, program);
        set(d, value);
        const test::CommandResult r = test::run_command(command, d.path());
        if (r.status == 0) {
            EXPECT_THAT(r.out, HasSubstr(" finished : 3/ 5/2000")) << value;
            for (const auto& [name, text] : outputs_of(d))
                for (const char* word : {"NaN", "nan", "Infinity", " inf"})
                    EXPECT_EQ(text.find(word), std::string::npos) << name << " holds " << word;
            break;
        }
        const std::string next = named_value(r.out, cure);
        if (r.status != 2 || next.empty()) {
            ADD_FAILURE() << r.out;
            return value;
        }
        value = next;
    }
    test::TempDir d;
    copy_example(d, program);
    const auto before = outputs_of(d);
    char beyond[32];
    std::snprintf(beyond, sizeof beyond, "%.9g", std::stod(value) * outside);
    set(d, beyond);
    const test::CommandResult r = test::run_command(command, d.path());
    EXPECT_EQ(r.status, 2) << value << "\n" << r.out;
    EXPECT_THAT(r.out, HasSubstr("is unstable")) << value;
    EXPECT_TRUE(outputs_of(d) == before);
    return value;
}

// The messages docs/aquifer.md and docs/hotstart.md quote are the runs':
// the example with a porosity of 0.001 in every cell, and continued from
// its hot-start file with reach 1 3 ft below its bed, or with cell (1, 2)'s
// head at 34,000 ft. Both programs say them alike.
TEST_P(ExampleRun, AquiferAndHotStartPagesQuoteTheRunsMessages) {
    const std::string docs = std::string(TAVO_SOURCE_DIR) + "/docs/";
    const std::string program = std::string(GetParam()) == TAVO_BETA_EXE ? "tavo-beta" : "tavo";
    const std::string command = std::string("'") + GetParam() + "' ./";
    // The message of a run, as the page quotes it from tavo.
    auto said = [&](const test::TempDir& d) {
        const test::CommandResult r = test::run_command(command, d.path());
        EXPECT_EQ(r.status, 2) << r.out;
        const std::string tag = " " + program + ": ";
        const std::size_t at = r.out.find(tag);
        return at == std::string::npos ? r.out : "tavo: " + r.out.substr(at + tag.size(), r.out.find('\n', at) - at - tag.size());
    };

    const std::vector<std::string> aquifer = test::quoted_messages(test::read_file(docs + "aquifer.md"), "tavo: ./");
    ASSERT_EQ(aquifer.size(), 1u) << "docs/aquifer.md quotes the worked case's refusal";
    {
        test::TempDir d;
        copy_example(d, GetParam());
        edit(d, "CellData_1.csv", [](std::vector<std::string>& l) {
            for (std::size_t k = 1; k < l.size(); ++k)
                if (!l[k].empty()) set_value(l[k], 117, "0.001");
        });
        EXPECT_EQ(said(d), aquifer[0]);
    }

    const std::vector<std::string> hot = test::quoted_messages(test::read_file(docs + "hotstart.md"), "tavo: ./");
    ASSERT_EQ(hot.size(), 2u) << "docs/hotstart.md quotes two refusals";
    test::TempDir run;
    copy_example(run, GetParam());
    ASSERT_EQ(test::run_command(command, run.path()).status, 0);
    // Line k (from 0) of the hot-start file the run wrote, item n (from 1)
    // made v.
    auto continued_with = [&](std::size_t k, int n, const std::string& v) {
        std::vector<std::string> l = lines_of(run.read("output/hotstart.txt"));
        std::istringstream in(l.at(k));
        std::vector<std::string> items;
        for (std::string x; in >> x;) items.push_back(x);
        items.at(static_cast<std::size_t>(n - 1)) = v;
        l[k].clear();
        for (const std::string& x : items) l[k] += " " + x;
        std::string text;
        for (const std::string& x : l) text += x + "\n";
        return text;
    };
    {
        test::TempDir d;
        std::filesystem::copy(run.path(), d.path(), std::filesystem::copy_options::recursive);
        d.write("hotstart.txt", continued_with(61, 1, "-3"));
        EXPECT_EQ(said(d), hot[0]);
    }
    {
        test::TempDir d;
        std::filesystem::copy(run.path(), d.path(), std::filesystem::copy_options::recursive);
        d.write("hotstart.txt", continued_with(2, 10, "3.4e4"));
        EXPECT_EQ(said(d), hot[1]);
    }
}

TEST_P(ExampleRun, AquiferStepAtTheEdgeOfItsRule) {
    // The porosity of every cell, from 0.00001: the faces of the cells and
    // the canals, as docs/aquifer.md works it out.
    const std::string porosity = run_at_the_edge(
        GetParam(),
        [](const test::TempDir& d, const std::string& v) {
            edit(d, "CellData_1.csv", [&](std::vector<std::string>& l) {
                for (std::size_t k = 1; k < l.size(); ++k)
                    if (!l[k].empty()) set_value(l[k], 117, v);
            });
        },
        "0.00001", "a porosity of at least ", 0.99);
    EXPECT_EQ(porosity, "0.002223");
    EXPECT_THAT(test::one_line(test::read_file(std::string(TAVO_SOURCE_DIR) + "/docs/aquifer.md")),
                HasSubstr("The example runs its 72 days with a porosity of " + porosity +
                          " in every cell and refuses 0.0022."));
    // The bed leakance of the storage pond, from 1e9: its exchange with the
    // aquifer under its two cells.
    run_at_the_edge(
        GetParam(),
        [](const test::TempDir& d, const std::string& v) {
            edit(d, "Reservoirs.csv", [&](std::vector<std::string>& l) { set_value(l[1], 4, v); });
        },
        "1e9", "reservoir StoragePond a bed_leakance of at most ", 1.01);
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
         "./CellData_1.csv line 2: cell (1, 2): column 20 (fimp) is out of range: it must be 0 to 1, found 1.5"},
        {"area factor 1e38", "area_adjustments.csv", [](Lines& l) { l[1] = "1,1e38"; },
         "./area_adjustments.csv line 2: area factor 1 (1e+38) turns the area 250000.0 sq ft of cell"},
        {"cell size 0", "modelparams.csv", [](Lines& l) { set_value(l[1], 3, "0"); },
         "modelparams.csv line 2: column 3 (cell_size) is out of range: it must be > 0, found 0.0"},
        {"more gauges than rain values", "RFmap_index.csv", [](Lines& l) { l[0] = "3"; },
         "./RFmap_index.csv line 1: the number of rain gauges 3 exceeds the 2 rain values of the first record of "
         "./rainfall.csv"},
    };
    for (const Case& c : cases) {
        test::TempDir d;
        copy_example(d, GetParam());
        edit(d, c.file, c.change);
        auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
        EXPECT_EQ(r.status, 2) << c.what << "\n" << r.out;
        EXPECT_THAT(r.out, HasSubstr(c.message)) << c.what;
    }
}

// Every warning the console prints begins with "warning: ", whichever
// routine prints it: a run of the example made to draw several (a transport
// option of the wrong case, an unknown feature text and a land-use code
// beyond the groups, an excluded output cell).
TEST_P(ExampleRun, WarningsBeginWithWarning) {
    test::TempDir d;
    copy_example(d, GetParam());
    edit(d, "modelparams.csv", [](std::vector<std::string>& l) {
        set_value(l[1], 4, "'basic'");
        set_value(l[1], 6, "'12/26/1999'");
    });
    edit(d, "TavoGrid.csv", [](std::vector<std::string>& l) { set_value(l[line_starting(l, "'C0102'")], 13, "950"); });
    edit(d, "CellData_1.csv", [](std::vector<std::string>& l) { set_value(l[line_starting(l, "1,5,")], 8, "'Lake'"); });
    edit(d, "outputcontrol_grid.csv", [](std::vector<std::string>& l) { l.push_back("1,5,'excluded',9"); });
    auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
    ASSERT_EQ(r.status, 0) << r.out;
    int warnings = 0;
    for (const std::string& line : lines_of(r.out)) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.find("warning") == std::string::npos) continue;
        ++warnings;
        EXPECT_EQ(line.rfind(" warning: ", 0), 0u) << line;
    }
    for (const char* what : {"the transport option 'basic'", "the unknown feature text 'Lake'",
                             "output cell (1, 5) is excluded", "land-use code 950 of cell (1, 2)"})
        EXPECT_THAT(r.out, HasSubstr(what));
    EXPECT_GE(warnings, 4);
}

// Names that become part of output file names: one that would put a file
// outside the output folder, or that no file system takes, ends the run at
// start-up naming the table and line; so do two outputs that would write one
// file, naming both.
TEST_P(ExampleRun, OutputFileNamesAreCheckedAtStartUp) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::function<void(Lines&)>>> changes;
        std::string message;
    };
    auto run_name = [](const std::string& name) {
        return std::make_pair("modelparams.csv", std::function<void(Lines&)>([name](Lines& l) {
                                  set_value(l[1], 1, "'" + name + "'");
                              }));
    };
    const Case cases[] = {
        {"a run name that climbs out of output/", {run_name("../../escaped")},
         "modelparams.csv line 2: the run name '../../escaped', which names the budget files, must not hold a path "
         "separator"},
        {"a run name too long for a file name", {run_name(std::string(300, 'r'))},
         "the output file name " + std::string(300, 'r') + "_CWB1.csv has 309 characters, more than the 255 a "
         "file system takes"},
        {"a run name with a character file systems refuse", {run_name("basin:2")},
         "modelparams.csv line 2: the run name 'basin:2', which names the budget files, must not hold the "
         "character ':'"},
        {"a reservoir named after a cell file",
         {{"Reservoirs.csv", [](Lines& l) { set_value(l[1], 2, "'cell_up'"); }},
          {"outputcontrol_grid.csv", [](Lines& l) { l.push_back("2,2,'up_EmergDisch',6"); }}},
         "two outputs of the run write the file ./output/cell_up_EmergDisch.csv: the emergency discharge of "
         "reservoir 1 (./connections.csv line "},
        {"a run name that a cell label repeats",
         {run_name("cell_upland"), {"outputcontrol_grid.csv", [](Lines& l) { l.push_back("2,2,'upland_CWB1',6"); }}},
         "two outputs of the run write the file ./output/cell_upland_CWB1.csv: the budget files named after the run "
         "name of modelparams.csv, and the output cell on line 7 of ./outputcontrol_grid.csv"},
    };
    for (const Case& c : cases) {
        test::TempDir d;
        copy_example(d, GetParam());
        for (const auto& [file, change] : c.changes) edit(d, file, change);
        auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
        EXPECT_EQ(r.status, 2) << c.what << "\n" << r.out;
        EXPECT_THAT(r.out, HasSubstr(c.message)) << c.what;
        EXPECT_EQ(r.out.find(" finished :"), std::string::npos) << c.what;
        EXPECT_FALSE(std::filesystem::exists(d.path().parent_path() / "escaped_CWB1.csv")) << c.what;
    }
}

// A date whose year lies outside 1 to 9999 ends the run as bad input,
// naming the file and the line, in every series that gives dates: once such
// years overflowed the day numbers, and a year far beyond the end date in
// the evaporation series ended the run early as if complete.
TEST_P(ExampleRun, DatesOutsideTheYearsOneTo9999EndTheRun) {
    const bool beta = std::string(GetParam()) == TAVO_BETA_EXE;
    struct Case {
        const char* file;
        const char* line_prefix;  // of the line whose year changes
        const char* line;         // the line it becomes
        const char* message;      // after "<file> line <n>: "
    };
    const Case cases[] = {
        {"evap.csv", "1999,12,27,", "2000000000,12,27,0.068",
         "the date 12/27/2000000000 (year, month, day in the first three values) has a year outside 1 to 9999"},
        {"evap.csv", "1999,12,28,", "10000,12,28,0.068",
         "the date 12/28/10000 (year, month, day in the first three values) has a year outside 1 to 9999"},
        {"rainfall.csv", "1999,12,27,5,", "-2000000000,12,27,5,0.0,0.0",
         "the date 12/27/-2000000000 (year, month, day in the first three values) has a year outside 1 to 9999"},
        {"river_level.csv", "2000,1,5,", "2147483647,1,5,0,0.117",
         "the date 1/5/2147483647 (year, month, day) has a year outside 1 to 9999"},
        {"gate_outfall.csv", "1999,12,2,", "0,12,2,0.53", "the date 12/2/0 (year, month, day) has a year outside 1 to 9999"},
        {beta ? "ps_effluent_beta.csv" : "ps_effluent.csv", beta ? "1999,12,27," : "12/27/1999,",
         beta ? "2000000000,12,27,1.3675,2.000,0.500,8.000,1.000,15.000,6.000,1.500,0.300"
              : "12/27/2000000000,1.3675,0,2.000,0.500,8.000,1.000,15.000,6.000,1.500,0.300",
         beta ? "the date 12/27/2000000000 (year, month, day) has a year outside 1 to 9999"
              : "the date 12/27/2000000000 (month/day/year) has a year outside 1 to 9999"},
        {"ps_cell_3_2.csv", "1999,12,27,", "2000000000,12,27,0.0050,1.000,0.200,4.000,0.400,10.000",
         "the date 12/27/2000000000 (year, month, day) has a year outside 1 to 9999"},
    };
    for (const Case& c : cases) {
        test::TempDir d;
        copy_example(d, GetParam());
        std::size_t line = 0;
        edit(d, c.file, [&](std::vector<std::string>& l) {
            line = line_starting(l, c.line_prefix);
            l[line] = c.line;
        });
        auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
        EXPECT_EQ(r.status, 2) << c.file << " " << c.line << "\n" << r.out;
        EXPECT_THAT(r.out, HasSubstr(std::string(c.file) + " line " + std::to_string(line + 1) + ": " + c.message))
            << c.line;
    }
}

// The comma-separated numbers of a budget or daily line (the first field
// of a daily line, the date, reads 0; a feature code reads 0).
std::vector<double> numbers_of(const std::string& line) {
    std::vector<double> v;
    std::size_t at = 0;
    while (at <= line.size()) {
        std::size_t end = line.find(',', at);
        if (end == std::string::npos) end = line.size();
        const std::string field = line.substr(at, end - at);
        if (field.find_first_not_of(' ') != std::string::npos) v.push_back(std::strtod(field.c_str(), nullptr));
        at = end + 1;
    }
    return v;
}

using test::dated_params;
using test::example_params;

// The example under d run by `program` as an advanced run of `option`: it
// runs to its end, and every value of the daily lines of its output files
// is a number.
test::CommandResult run_advanced_example(const test::TempDir& d, const char* program, const std::string& option) {
    copy_example(d, program);
    d.write("modelparams.csv", example_params(option));
    auto r = test::run_command(std::string("'") + program + "' ./", d.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr(" Advanced WQ Simulated\n"));
    EXPECT_THAT(r.out, HasSubstr(" finished : 3/ 5/2000"));
    int files = 0, values = 0;
    for (const auto& e : std::filesystem::directory_iterator(d.path() / "output")) {
        if (e.path().extension() != ".csv") continue;
        ++files;
        for (const auto& l : lines_of(test::read_file(e.path()))) {
            if (l.size() < 12 || l[2] != '/') continue;  // headers
            for (double v : numbers_of(l)) {
                EXPECT_TRUE(std::isfinite(v)) << e.path().filename() << ": " << l;
                ++values;
            }
        }
    }
    EXPECT_GE(files, 11);
    EXPECT_GT(values, 1000);
    return r;
}

// The example as an advanced single-layer run: the advanced runoff,
// groundwater and kinetics run through the whole period on the monthly
// light and temperature, and every value written is a number.
TEST_P(ExampleRun, AdvancedSingleLayerRunWritesOnlyNumbers) {
    test::TempDir d;
    run_advanced_example(d, GetParam(), "Advanced: Single Layer");
    EXPECT_THAT(d.read("output/cell_canal_canal.csv"), HasSubstr("C_NH3-N"));
}

// The example as an advanced two-layer run: both layers of every reach and
// the canals react through the whole period and every value written is a
// number. The current build's lower layers fill with what the reaches
// receive, the layer exchange and settling; the earlier build's reach
// files keep no lower-layer integral. The example's canal cell in row 5,
// beyond its four reaches, has no reach to take the earlier build's canal
// depth from: the run warns once.
TEST_P(ExampleRun, AdvancedMultipleLayersRunWritesOnlyNumbers) {
    const bool beta = std::string(GetParam()) == TAVO_BETA_EXE;
    test::TempDir d;
    const test::CommandResult r = run_advanced_example(d, GetParam(), "Advanced: Multiple Layers");
    int warnings = 0;
    for (const auto& l : lines_of(r.out))
        if (l.find("has no reach") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, beta ? 1 : 0);

    // The outlet reach's lower-layer columns (the last eight values).
    const auto outlet = lines_of(d.read("output/rch_outlet.csv"));
    ASSERT_GE(outlet.size(), 2u);
    EXPECT_THAT(outlet[0], HasSubstr("L_C_NH3-N"));
    double lower = 0.0;
    for (std::size_t k = 1; k < outlet.size(); ++k) {
        const std::vector<double> v = numbers_of(outlet[k]);
        ASSERT_EQ(v.size(), 19u) << outlet[k];  // the date, flow, stage, 8 upper, 8 lower
        for (std::size_t c = 11; c < 19; ++c) lower += v[c];
    }
    if (beta)
        EXPECT_EQ(lower, 0.0);
    else
        EXPECT_GT(lower, 0.0);
}

// The example as a two-layer run with daily solar radiation (and air
// temperature) series that begin before the start date: in both builds
// the first day simulated is the start date, whose river level the
// boundary holds, and the run goes to its end date.
TEST_P(ExampleRun, DailySolarAndTemperatureSeriesKeepTheStartDate) {
    std::string solar = "Year,Month,Day,Solar\n", temp = "Year,Month,Day,AirTemp\n";
    for (int jd = cal_to_jd(1999, 12, 1); jd <= cal_to_jd(2000, 3, 31); ++jd) {
        int y = 0, mo = 0, day = 0;
        jd_to_cal(jd, y, mo, day);
        const std::string date = std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(day);
        solar += date + ",350.0\n";
        temp += date + ",21.5\n";
    }
    for (const char* temp_file : {"-999", "temp.csv"}) {
        test::TempDir d;
        copy_example(d, GetParam());
        d.write("solar.csv", solar);
        d.write("temp.csv", temp);
        d.write("modelparams.csv", example_params("Advanced: Multiple Layers", "solar.csv", temp_file));
        auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
        ASSERT_EQ(r.status, 0) << temp_file << "\n" << r.out;
        EXPECT_THAT(r.out, HasSubstr("  first day for evap file is:         1999          12          25\n"));
        EXPECT_THAT(r.out, HasSubstr("  first day for solar file is:         1999          12          25\n"));
        const auto irr = lines_of(d.read("output/CHK_irrigationflows.csv"));
        ASSERT_EQ(irr.size(), 73u) << temp_file;
        EXPECT_EQ(irr[1].substr(0, 11), "12/25/1999 ") << temp_file;
        EXPECT_EQ(irr[72].substr(0, 11), "03/05/2000 ") << temp_file;
    }
}

// The budgets at the end of the example's run: the land-surface budget of
// every cell closes, irrigated or not; the land-use areas are those
// of their cells; the budget line of an output cell is its daily file
// summed and scaled to a year.
TEST_P(ExampleRun, BudgetsCloseAndAgreeWithTheDailyFiles) {
    test::TempDir d;
    copy_example(d, GetParam());
    auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
    ASSERT_EQ(r.status, 0) << r.out;

    // Columns of a surface budget line: row, column, the three land-use
    // codes, the feature code, then rain, irrigation (total, external,
    // canal, wells), ET, runoff, interflow, infiltration, storage, balance,
    // area and the largest canal depth.
    enum { kRow, kCol, kFlx1, kFlx2, kFlx3, kFeature, kRain, kIrr, kEt = 11, kRunoff, kIfwo, kInfil, kStorage,
           kBalance, kArea };
    const auto cwb1 = lines_of(d.read("output/basin_CWB1.csv"));
    const auto cwb2 = lines_of(d.read("output/basin_CWB2.csv"));
    ASSERT_EQ(cwb1.size(), 28u);  // 27 active cells
    ASSERT_EQ(cwb2.size(), 28u);
    EXPECT_EQ(cwb1[0].size(), 240u);  // the header padded
    for (std::size_t k = 1; k < cwb1.size(); ++k) EXPECT_EQ(cwb1[k].size(), 33u + 13u * 16u) << cwb1[k];

    std::map<std::pair<int, int>, std::vector<double>> budget;
    std::map<int, double> group_area;
    int closed = 0;
    for (std::size_t k = 1; k < cwb1.size(); ++k) {
        const std::vector<double> v = numbers_of(cwb1[k]);
        ASSERT_EQ(v.size(), 19u) << cwb1[k];
        budget[{static_cast<int>(v[kRow]), static_cast<int>(v[kCol])}] = v;
        const int code = static_cast<int>(v[kFlx3]);
        group_area[code == 221 ? 221 : static_cast<int>(v[kFlx1])] += v[kArea];
        ++closed;
        EXPECT_GT(v[kRain], 0.0) << cwb1[k];
        EXPECT_NEAR(v[kBalance], 0.0, 1.0e-5 * (v[kRain] + v[kIrr])) << cwb1[k];
    }
    EXPECT_EQ(closed, 27);

    // The aquifer budget of every cell closes too: infiltration, seepage,
    // lateral flow and irrigation against discharge and the storage change.
    // Columns after the cell type: infiltration, storage, ..., balance (13th).
    for (std::size_t k = 1; k < cwb2.size(); ++k) {
        const std::vector<double> v = numbers_of(cwb2[k]);
        ASSERT_EQ(v.size(), 20u) << cwb2[k];
        double largest = 0.0;
        for (std::size_t c = 6; c < 18; ++c) largest = std::max(largest, std::fabs(v[c]));
        EXPECT_NEAR(v[18], 0.0, 1.0e-6 * largest + 1.0e-5) << cwb2[k];
    }

    EXPECT_EQ(group_area.size(), 7u);  // the example's seven groups
    const auto summary = lines_of(d.read("output/basinSummaryByLandUse1.csv"));
    ASSERT_EQ(summary.size(), 10u);
    for (std::size_t k = 1; k < summary.size(); ++k) {
        const std::vector<double> v = numbers_of(summary[k]);
        ASSERT_EQ(v.size(), 8u) << summary[k];
        const int code = static_cast<int>(v[0]);
        EXPECT_NEAR(v[5] * 43560.0, group_area[code], 1.0e-6 * group_area[code]) << summary[k];
    }

    // The output cells' daily lines after the start state, summed; daily
    // columns rain, irrigation, ET, (PET,) runoff, interflow, percolation.
    const float scale = 365.0f / 72.0f;
    const std::pair<const char*, std::pair<int, int>> output_cells[] = {
        {"upland", {2, 1}}, {"canal", {3, 2}}, {"reach", {4, 3}}, {"pond", {5, 4}}};
    for (const auto& [label, cell] : output_cells) {
        const auto daily = lines_of(d.read(std::string("output/cell_") + label + ".csv"));
        ASSERT_EQ(daily.size(), 74u) << label;
        double sums[8] = {};
        for (std::size_t k = 2; k < daily.size(); ++k) {
            const std::vector<double> v = numbers_of(daily[k]);
            for (int c = 1; c <= 7; ++c) sums[c] += v[static_cast<std::size_t>(c)];
        }
        const std::vector<double>& b = budget.at(cell);
        const double tolerance = 1.0e-5 * b[kRain];
        EXPECT_NEAR(b[kRain], scale * sums[1], tolerance) << label;
        EXPECT_NEAR(b[kIrr], scale * sums[2], tolerance) << label;
        EXPECT_NEAR(b[kEt], scale * sums[3], tolerance) << label;
        EXPECT_NEAR(b[kRunoff], scale * sums[5], tolerance) << label;
        EXPECT_NEAR(b[kIfwo], scale * sums[6], tolerance) << label;
        EXPECT_NEAR(b[kInfil], scale * sums[7], tolerance) << label;
    }
}

// The example's three output polygons: each has its file, which holds its
// header line only, and its two budget lines are the weighted means of its
// members' cell budget lines (members that are not simulated count with
// their weight only), so their balances close like the cells'.
TEST_P(ExampleRun, PolygonFilesAndBudgets) {
    test::TempDir d;
    copy_example(d, GetParam());
    auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr(" number of output polygons =            3\n upland west\n reach corridor\n pond\n"));

    const char* const names[] = {"upland west", "reach corridor", "pond"};
    for (const char* name : names) {
        const auto lines = lines_of(d.read(std::string("output/poly_") + name + ".csv"));
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_EQ(lines[0].substr(0, 24), "      date ,rain       ,") << name;
    }

    // Cell budget values after the key (the first six columns), by cell.
    auto cell_values = [&](const std::string& file) {
        std::map<std::pair<int, int>, std::vector<double>> cells;
        const auto lines = lines_of(d.read(file));
        for (std::size_t k = 1; k < lines.size(); ++k) {
            const std::vector<double> v = numbers_of(lines[k]);
            cells[{static_cast<int>(v[0]), static_cast<int>(v[1])}] = std::vector<double>(v.begin() + 6, v.end());
        }
        return cells;
    };
    const auto surface = cell_values("output/basin_CWB1.csv");
    const auto aquifer = cell_values("output/basin_CWB2.csv");

    const auto poly = lines_of(d.read("output/basin_POLYGON_CWB.csv"));
    ASSERT_EQ(poly.size(), 2u * 3u + 4u);
    for (std::size_t p = 0; p < 3; ++p) {
        // The members and their weights, from the polygon's cell list.
        std::vector<std::pair<std::pair<int, int>, double>> members;
        const auto list = lines_of(d.read(std::string("outputpolygon_") + names[p] + ".csv"));
        for (std::size_t k = 1; k < list.size(); ++k) {
            const std::vector<double> v = numbers_of(list[k]);
            members.push_back({{static_cast<int>(v[0]), static_cast<int>(v[1])}, v[2]});
        }
        // Section lines: surface p + 1 (11 values, the area), aquifer p + 7
        // (13 values, the area); each ends with the name.
        const std::pair<std::size_t, const std::map<std::pair<int, int>, std::vector<double>>*> sections[] = {
            {p + 1, &surface}, {p + 7, &aquifer}};
        for (const auto& [at, cells] : sections) {
            const std::string& l = poly[at];
            EXPECT_TRUE(l.ends_with(names[p])) << l;
            std::vector<double> got = numbers_of(l.substr(0, l.rfind(',')));
            const std::size_t n = got.size() - 1;  // values before the area
            std::vector<double> want(n + 1, 0.0);
            double weights = 0.0;
            for (const auto& [cell, w] : members) {
                weights += w;
                const auto found = cells->find(cell);
                if (found == cells->end()) continue;  // not simulated
                ASSERT_GE(found->second.size(), n + 1) << l;  // a surface line has max_can_depth after the area
                for (std::size_t c = 0; c <= n; ++c) want[c] += w * found->second[c];
            }
            double largest = 0.0;
            for (std::size_t c = 0; c < n; ++c) {
                want[c] /= weights;
                largest = std::max(largest, std::fabs(want[c]));
            }
            for (std::size_t c = 0; c <= n; ++c)
                EXPECT_NEAR(got[c], want[c], c == n ? 1.0 : 1.0e-5 * largest + 1.0e-6) << names[p] << " " << c;
            EXPECT_NEAR(got[n - 1], 0.0, 1.0e-5 * largest + 1.0e-5) << l;  // the balance
        }
    }
}

// The example's run: 72 days from 12/25/1999 to 03/05/2000.
constexpr int kExampleDays = 72;

// Day d of the example's run (0 is its start date) as "MM/DD/YYYY".
std::string example_day(int d) {
    int y = 0, mo = 0, day = 0;
    jd_to_cal(cal_to_jd(1999, 12, 25) + d, y, mo, day);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", mo, day, y);
    return text;
}

// The files of d's output folder that a continued run adds its days to
// (cells, canals, reaches, reservoirs, emergency outlets, polygons and the
// pump log) and the hot-start file it ends with, by name.
std::map<std::string, std::string> continued_files(const test::TempDir& d) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(d.path() / "output")) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("cell_") || name.starts_with("rch_") || name.starts_with("res_") ||
            name.starts_with("poly_") || name.ends_with("_EmergDisch.csv") || name == "hotstart.txt" ||
            name == "pump_log.txt")
            files[name] = test::read_file(e.path());
    }
    return files;
}

// Where two texts first differ: "line n: <a> | <b>", or "" when they are
// the same.
std::string first_difference(const std::string& a, const std::string& b) {
    if (a == b) return "";
    const auto la = lines_of(a), lb = lines_of(b);
    for (std::size_t k = 0; k < std::max(la.size(), lb.size()); ++k) {
        const std::string x = k < la.size() ? la[k] : "(none)", y = k < lb.size() ? lb[k] : "(none)";
        if (x != y) return "line " + std::to_string(k + 1) + ": " + x + " | " + y;
    }
    return "the line ends differ";
}

// The example in water-quality mode `option` split after day `split` of
// its run: run by `program` from its start date to that day, then
// continued from the hot-start file it wrote, from the next day to the end
// date. What the continued run's files hold, and what the runs printed.
struct SplitRun {
    int status = -1;
    std::string out;
    std::map<std::string, std::string> files;
};

SplitRun run_split(const char* program, const std::string& option, int split) {
    test::TempDir d;
    copy_example(d, program);
    const std::string command = std::string("'") + program + "' ./";
    SplitRun s;
    d.write("modelparams.csv", dated_params(option, example_day(0), example_day(split)));
    auto r = test::run_command(command, d.path());
    s.status = r.status;
    s.out = r.out;
    if (r.status != 0) return s;
    d.write("hotstart.txt", d.read("output/hotstart.txt"));
    d.write("modelparams.csv", dated_params(option, example_day(split + 1), example_day(kExampleDays - 1)));
    r = test::run_command(command, d.path());
    s.status = r.status;
    s.out += r.out;
    s.files = continued_files(d);
    return s;
}

// The example in mode `option`, run by `program` without a break and split
// after each of the days `splits`, the splits a few at a time: every file
// the continued runs went on and the hot-start file they end with are
// those of the uninterrupted run, byte for byte.
void expect_splits_repeat_the_whole_run(const char* program, const std::string& option,
                                        const std::vector<int>& splits) {
    test::TempDir whole;
    copy_example(whole, program);
    whole.write("modelparams.csv", dated_params(option, example_day(0), example_day(kExampleDays - 1)));
    const auto r = test::run_command(std::string("'") + program + "' ./", whole.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::map<std::string, std::string> want = continued_files(whole);

    std::vector<SplitRun> runs(splits.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    for (unsigned t = 0; t < n; ++t)
        workers.emplace_back([&] {
            for (std::size_t k; (k = next++) < splits.size();) runs[k] = run_split(program, option, splits[k]);
        });
    for (std::thread& w : workers) w.join();

    for (std::size_t k = 0; k < splits.size(); ++k) {
        const std::string split = "split after " + example_day(splits[k]);
        ASSERT_EQ(runs[k].status, 0) << split << "\n" << runs[k].out;
        EXPECT_THAT(runs[k].out, HasSubstr(" Hotstart file exists - attempting hotstart\n")) << split;
        EXPECT_EQ(runs[k].files.size(), want.size()) << split;
        for (const auto& [name, text] : want) {
            const auto found = runs[k].files.find(name);
            if (found == runs[k].files.end())
                ADD_FAILURE() << split << ": no " << name;
            else
                EXPECT_EQ(first_difference(found->second, text), "") << split << ": " << name;
        }
    }
}

// The example continued from the end of every day of its run (the start
// date included, the day before the end date last) writes every daily line
// and ends in the state of the uninterrupted run: the hot-start file
// carries all that a run carries from one day to the next, among it the
// canal outlets open or closed, the flow through the water-level boundary
// and the runoff-quality factors' random sequence.
TEST_P(ExampleRun, ContinuedFromEveryDayRepeatsTheUninterruptedRun) {
    std::vector<int> splits;
    for (int d = 0; d + 1 < kExampleDays; ++d) splits.push_back(d);
    expect_splits_repeat_the_whole_run(GetParam(), "Basic", splits);
}

// The same for the example as an advanced two-layer run, continued from a
// few days: its daily runoff factors follow the random sequence, its
// groundwater concentrations the runoff of the day before's last step,
// and its lower layers exchange with the upper ones.
TEST_P(ExampleRun, ContinuedAdvancedTwoLayerRunRepeatsTheUninterruptedRun) {
    expect_splits_repeat_the_whole_run(GetParam(), "Advanced: Multiple Layers", {0, 23, 48, kExampleDays - 2});
}

// A run continued from the hot-start file of the run before it, split on
// 01/29/2000: its daily files, those of its cell and reach point sources
// (whose series the continued run takes up at its own start) among them,
// go on where the first part left them; a second continuation from the
// same file is refused.
TEST_P(ExampleRun, HotStartedRunContinuesTheRunItResumes) {
    const SplitRun split = run_split(GetParam(), "Basic", 35);
    ASSERT_EQ(split.status, 0) << split.out;
    EXPECT_THAT(split.out, HasSubstr(" No hotstart file found - proceeding with cold start\n"));
    EXPECT_THAT(split.out, HasSubstr(" Hotstart file exists - attempting hotstart\n"));
    EXPECT_THAT(split.out, HasSubstr(" finished : 1/29/2000"));
    EXPECT_THAT(split.out, HasSubstr(" finished : 1/30/2000"));
    for (const char* name : {"cell_upland.csv", "cell_upland_gw.csv", "cell_reach_gw.csv", "cell_canal_canal.csv",
                             "cell_pondcanal_canal.csv", "rch_outlet.csv", "res_StoragePond.csv",
                             "StoragePond_EmergDisch.csv", "hotstart.txt", "pump_log.txt", "poly_pond.csv"})
        EXPECT_TRUE(split.files.count(name)) << name;
    EXPECT_EQ(split.files.size(), 14u + 2u + 2u + 3u + 3u);  // cells, reaches, reservoirs, polygons, the rest
    EXPECT_EQ(lines_of(split.files.at("rch_outlet.csv")).size(), 73u);
    EXPECT_EQ(lines_of(split.files.at("StoragePond_EmergDisch.csv")).size(), 73u);
    // The continued run takes up every point-source series at its own start.
    EXPECT_THAT(split.out, HasSubstr(" psfile at:         2000           1          30\n"
                                     " psfile at:         2000           1          30\n"
                                     " psfile at:         2000           1          30\n"));

    // Run again as it stands, the continued run would add its days a second
    // time, its dates running backwards: it is refused before any output is
    // touched.
    test::TempDir d;
    copy_example(d, GetParam());
    const std::string command = std::string("'") + GetParam() + "' ./";
    d.write("modelparams.csv", dated_params("Basic", "12/25/1999", "01/29/2000"));
    ASSERT_EQ(test::run_command(command, d.path()).status, 0);
    d.write("hotstart.txt", d.read("output/hotstart.txt"));
    d.write("modelparams.csv", dated_params("Basic", "01/30/2000", "03/05/2000"));
    ASSERT_EQ(test::run_command(command, d.path()).status, 0);
    const auto before = outputs_of(d);
    const auto r = test::run_command(command, d.path());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_THAT(r.out, HasSubstr("output/cell_upland.csv: the continued run would add its days to this file, whose "
                                 "last line is of 03/05/2000, but its first day would be 01/30/2000"));
    EXPECT_EQ(outputs_of(d), before);
}

// A hot-start file written before it carried the continuation records
// still continues the run: the run goes to its end date and says what
// starts anew.
TEST_P(ExampleRun, HotStartFileOfTheEarlierLayoutContinuesTheRun) {
    test::TempDir d;
    copy_example(d, GetParam());
    const std::string command = std::string("'") + GetParam() + "' ./";
    d.write("modelparams.csv", dated_params("Basic", "12/25/1999", "01/29/2000"));
    ASSERT_EQ(test::run_command(command, d.path()).status, 0);
    const std::string written = d.read("output/hotstart.txt");
    const std::size_t continuation = written.find("\n continuation\n");
    ASSERT_NE(continuation, std::string::npos);
    d.write("hotstart.txt", written.substr(0, continuation + 1));
    d.write("modelparams.csv", dated_params("Basic", "01/30/2000", "03/05/2000"));
    const auto r = test::run_command(command, d.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr(" hotstart.txt is of the earlier layout, without the continuation records"));
    EXPECT_THAT(r.out, HasSubstr(" finished : 3/ 5/2000"));
    EXPECT_EQ(lines_of(d.read("output/rch_outlet.csv")).size(), 73u);
}

// The outlet reach meets a tidal river whose daily levels the series gives
// at midnight: the reach's daily mean stage keeps to the river's level of
// the day (between that midnight's and the next), and the start-up echo
// gives the level of the first step, one hour into the start date.
TEST_P(ExampleRun, TheOutletReachFollowsTheRiverLevel) {
    test::TempDir d;
    copy_example(d, GetParam());
    auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
    ASSERT_EQ(r.status, 0) << r.out;
    std::map<std::string, double> level;  // by "MM/DD/YYYY"
    std::vector<std::string> dates;
    for (const auto& l : lines_of(d.read("river_level.csv"))) {
        int y = 0, mo = 0, day = 0, hour = 0;
        double v = 0.0;
        if (std::sscanf(l.c_str(), "%d,%d,%d,%d,%lf", &y, &mo, &day, &hour, &v) != 5) continue;
        char text[16];
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", mo, day, y);
        level[text] = v;
        dates.push_back(text);
    }
    const auto next_level = [&](const std::string& date) {
        return level.at(*(std::find(dates.begin(), dates.end(), date) + 1));
    };
    const double first = level.at("12/25/1999") + (next_level("12/25/1999") - level.at("12/25/1999")) / 24.0;
    EXPECT_THAT(r.out, HasSubstr(" number of tansport files =            1\n trans =            1  seg =            3"
                                 "  elev = "));
    EXPECT_NEAR(std::stod(r.out.substr(r.out.find("  elev = ") + 9)), first, 1e-6);

    const auto outlet = lines_of(d.read("output/rch_outlet.csv"));
    ASSERT_EQ(outlet.size(), 73u);
    for (std::size_t k = 1; k < outlet.size(); ++k) {
        const std::string date = outlet[k].substr(0, 10);
        const double stage = std::stod(outlet[k].substr(28, 15));
        EXPECT_NEAR(stage, 0.5 * (level.at(date) + next_level(date)), 0.02) << outlet[k];
    }
}

// A level series that ends before the run does ends it as bad input at
// start-up, naming its last line and the time of the run's last level,
// half an hour into the day after the end date.
TEST_P(ExampleRun, RiverLevelSeriesEndingEarly) {
    test::TempDir d;
    copy_example(d, GetParam());
    edit(d, "river_level.csv", [](std::vector<std::string>& l) { l.resize(line_starting(l, "2000,2,1,") + 1); });
    auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_THAT(r.out, HasSubstr("river_level.csv: the level series ends with its record of 02/01/2000 hour 0.0 "
                                 "(line 64 is its last line), but the run needs a level at 03/06/2000 hour 0.5"));
    EXPECT_EQ(r.out.find(" finished :"), std::string::npos);
}

// The pond's weir lowered to 14 ft, a foot under its bed: the pond drains
// in the first step and from then on passes on what reaches it. It never
// releases more water or mass than it holds and receives: every value
// written is a number, the pond stays empty, its loads out add up to its
// loads in, and the reaches below it keep the concentrations of the water
// they receive.
TEST_P(ExampleRun, DrainingPondPassesOnWhatItReceives) {
    test::TempDir d;
    copy_example(d, GetParam());
    edit(d, "connections.csv", [](std::vector<std::string>& l) {
        l[line_starting(l, "1,5,'weir',")] = "1,5,'weir',1,4,0,0,0,0,0,14.0,3.0,10.0,0,0";
    });
    auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* file : {"output/res_StoragePond.csv", "output/res_SettlingBasin.csv", "output/rch_head.csv",
                             "output/rch_outlet.csv", "output/hotstart.txt"})
        for (const auto& l : lines_of(d.read(file))) {
            if (l.find("Infinity") != std::string::npos || l.find("NaN") != std::string::npos) {
                ADD_FAILURE() << file << ": " << l;
                break;
            }
        }

    // Depth, flows, the emergency outflow, then five loads in, five loads
    // out and five mean concentrations.
    const auto pond = lines_of(d.read("output/res_StoragePond.csv"));
    ASSERT_EQ(pond.size(), 73u);
    std::vector<double> in(5, 0.0), out(5, 0.0);
    for (std::size_t k = 1; k < pond.size(); ++k) {
        const std::vector<double> v = numbers_of(pond[k]);
        ASSERT_EQ(v.size(), 20u) << pond[k];
        EXPECT_GE(v[1], 0.0) << pond[k];
        EXPECT_LT(v[1], 1.0e-6) << pond[k];
        for (int c = 0; c < 5; ++c) {
            in[c] += v[5 + c];
            out[c] += v[10 + c];
        }
    }
    for (int c = 0; c < 5; ++c) {
        EXPECT_GT(in[c], 0.0) << c;
        EXPECT_NEAR(out[c], in[c], 1e-4 * in[c]) << c;  // the pond started clean
    }
    // The basin's reaches carry a few mg/l of suspended solids.
    for (const char* file : {"output/rch_head.csv", "output/rch_outlet.csv"}) {
        const auto reach = lines_of(d.read(file));
        for (std::size_t k = 1; k < reach.size(); ++k) EXPECT_LT(numbers_of(reach[k])[3], 50.0) << file << reach[k];
    }
}

// The high water table through a whole run. The example's upland cell
// (2, 1) takes 0.36 in a day of irrigation water from outside the basin and
// puts all of it into its aquifer, whose porosity is 0.035: its head rises
// from 5 ft below the land towards the depth that its soil water (1.2 to
// 2 in) fills at that porosity, 3 to 5 ft. Each morning the water table
// stands in the soil when the head has reached the "soil zone bottom" of
// the groundwater file's line of the day before: on such a day the soil
// sends nothing to the aquifer, while on a day of rain with the head below
// it some of the rain percolates. Both builds have rainy days of both
// kinds, and rainy days with the head below the soil but within twice its
// depth: a run without the flags, or with flags set at twice the depth,
// fails here.
TEST_P(ExampleRun, PercolationStopsOnTheDaysTheWaterTableStandsInTheSoil) {
    test::TempDir d;
    copy_example(d, GetParam());
    edit(d, "CellData_1.csv", [](std::vector<std::string>& l) {
        set_value(l[line_starting(l, "2,1,")], column_named(columns::kCells1, "porosity"), "0.035");
    });
    // Irrigated every sub-step of every day (a threshold always above the
    // soil water), from outside the basin (no canal or well share), all of
    // it into the aquifer.
    edit(d, "CellData_2.csv", [](std::vector<std::string>& l) {
        std::string& upland = l[line_starting(l, "2,1,")];
        const std::pair<int, const char*> values[] = {
            {column_named(columns::kCells2, "irr_rate"), "0.01"},
            {column_named(columns::kCells2, "irr_factor"), "1"},
            {column_named(columns::kCells2, "irr_thresh"), "100"},
            {column_named(columns::kCells2, "src_frac_can"), "0"},
            {column_named(columns::kCells2, "src_frac_gw"), "0"},
            {column_named(columns::kCells2, "app_frac_spr"), "0"},
            {column_named(columns::kCells2, "app_frac_surf"), "0"},
            {column_named(columns::kCells2, "app_frac_uz"), "0"},
            {column_named(columns::kCells2, "app_frac_lz"), "0"},
            {column_named(columns::kCells2, "app_frac_gw"), "100"},
        };
        for (const auto& [column, v] : values) set_value(upland, column, v);
    });
    auto r = test::run_command(std::string("'") + GetParam() + "' ./", d.path());
    ASSERT_EQ(r.status, 0) << r.out;

    // Lines: the header, the start state, then the 72 days. Values of the
    // cell file: rain first; of the groundwater file: head, ground level,
    // soil zone bottom, percolation (ft).
    const auto cell = lines_of(d.read("output/cell_upland.csv"));
    const auto gw = lines_of(d.read("output/cell_upland_gw.csv"));
    ASSERT_EQ(cell.size(), 74u);
    ASSERT_EQ(gw.size(), 74u);
    // A head this close to the soil zone bottom is too close to call from
    // the digits written.
    constexpr double kTooClose = 1.0e-4;  // ft
    int rainy_in_soil = 0, rainy_below_within_twice = 0;
    for (std::size_t k = 2; k < gw.size(); ++k) {
        const std::vector<double> morning = numbers_of(gw[k - 1]);
        const double head = morning[1], ground = morning[2], soil_bottom = morning[3];
        const double rain = numbers_of(cell[k])[1];
        const double percolation = numbers_of(gw[k])[4];
        const std::string day = gw[k].substr(0, 10) + ": head " + std::to_string(head) + " ft, soil zone bottom " +
                                std::to_string(soil_bottom) + " ft, rain " + std::to_string(rain) + " in";
        if (head >= soil_bottom + kTooClose) {
            EXPECT_EQ(percolation, 0.0) << day << ": the water table stands in the soil, yet the soil percolates";
            if (rain > 0.0) ++rainy_in_soil;
        } else if (head <= soil_bottom - kTooClose && rain > 0.0) {
            EXPECT_GT(percolation, 0.0) << day << ": the water table is below the soil, yet no rain percolates";
            if (ground - head <= 2.0 * (ground - soil_bottom)) ++rainy_below_within_twice;
        }
    }
    EXPECT_GE(rainy_in_soil, 2) << "the run must keep rainy days with the water table in the soil";
    EXPECT_GE(rainy_below_within_twice, 2)
        << "the run must keep rainy days with the water table below the soil, within twice its depth";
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
    test::copy_example(d, TAVO_EXE);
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

// The example's reaches under the advanced kinetics for a day, in both
// builds: the example's reaches start below their beds, so the test fills
// them with water and constituents after start-up.
TEST(ExampleQuality, AdvancedReachKineticsOverADay) {
    for (bool beta : {false, true}) {
        test::TempDir d;
        copy_example(d, beta ? TAVO_BETA_EXE : TAVO_EXE);
        d.write("modelparams.csv", example_params("Advanced: Single Layer"));
        // The run opens its forcing and its stage check file in the working
        // folder, as the programs do when started in the project folder.
        test::InFolder in_project(d.path());
        std::ostringstream out;
        Model m{beta ? beta_behaviours() : tavo_behaviours(), out};
        m.project_dir = d.dir();
        start_up(m);
        ASSERT_TRUE(m.advanced_wq);
        ASSERT_EQ(m.nwq, 8);
        ASSERT_GE(m.nreach, 1);
        const float mg[8] = {0.2f, 0.5f, 0.05f, 1.0f, 3.0f, 8.0f, 0.6f, 0.08f};
        for (int n = 1; n <= m.nreach; ++n) {
            reach_state_type& rs = m.reach_state(n);
            rs.depth = 3.0;
            rs.volume = 3.0 * m.reach_par(n).width * m.reach_par(n).length;
            for (int k = 1; k <= 8; ++k) rs.conc(k) = mg[k - 1] * kConcPerMgL;
        }
        ASSERT_TRUE(run_day(m)) << out.str();
        for (int n = 1; n <= m.nreach; ++n) {
            const reach_state_type& rs = m.reach_state(n);
            int changed = 0;
            for (int k = 1; k <= 8; ++k) {
                EXPECT_TRUE(std::isfinite(rs.conc(k))) << beta << " reach " << n << " " << k;
                EXPECT_GE(rs.conc(k), 0.0f) << beta << " reach " << n << " " << k;
                if (rs.conc(k) != mg[k - 1] * kConcPerMgL) ++changed;
            }
            if (rs.depth > 1e-6) {
                EXPECT_GE(changed, 6) << beta << " reach " << n;
                if (!beta) {
                    EXPECT_GE(rs.conc(4), 0.005f * kConcPerMgL) << "reach " << n;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavo

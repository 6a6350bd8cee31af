// The two programs end to end: banner, parameter record, exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "core/errors.h"
#include "run/usage.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The build-up table: a header and six lines.
const char* const kChemParms =
    "h\na,1,2,3,4,5\na,1,2,3,4,5\na,1,2,3,4,5\na,1,2,3,4,5\na,1,2,3,4,5\na,1,2,3,4,5\n";

class Programs : public ::testing::TestWithParam<const char*> {};

TEST_P(Programs, BannerThenParameterRecord) {
    test::TempDir d;
    d.write("modelparams.csv",
            "h\n'run','d',500,'Basic','1/1/2000','1/2/2000','evap.csv','-999','-999'\n");
    d.write("Chem_Parms.csv", kChemParms);
    auto r = test::run_command(std::string("'") + GetParam() + "' '" + d.dir() + "'", d.path());
    EXPECT_THAT(r.out, StartsWith(std::string(test::kBanner) + " Basic WQ Simulated\n\n evaporation file used: evap.csv\n"));
}

TEST_P(Programs, MissingParameterRecordExitsNonZero) {
    test::TempDir d;
    auto r = test::run_command(std::string("'") + GetParam() + "' '" + d.dir() + "'", d.path());
    EXPECT_EQ(r.status, 2);  // input error
    EXPECT_THAT(r.out, HasSubstr("modelparams.csv: file not found"));
    EXPECT_FALSE(d.exists("modelparams.csv"));
}

TEST_P(Programs, DefaultProjectDirectory) {
    test::TempDir d;
    auto r = test::run_command(std::string("'") + GetParam() + "'", d.path());
    EXPECT_NE(r.status, 0);
    // The default directory's backslashes are path separators.
    EXPECT_THAT(r.out, HasSubstr("C:/Tavo_test//modelparams.csv: file not found"));
}

TEST_P(Programs, ActiveCellWithoutRainGaugeStopsNonZero) {
    test::TempDir d;
    d.write("modelparams.csv",
            "h\n'run','d',500,'none','1/1/2000','1/2/2000','evap.csv','-999','-999'\n");
    d.write("TavoGrid.csv", "h\nc,1,1,x,N,N,N,N,0,0,0,0,100,a,0,0,0,0,1,0,t,u,1,0\n");
    d.write("flowlines.csv", "h\n1,1,1,1,0,0\n");
    d.write("CellData_1.csv", test::cell1_table({{1, 1}}));
    d.write("CellData_2.csv", test::cell2_table({{1, 1}}));
    d.write("RFmap_index.csv", "1\nh\n1,1,0\n");
    // The network and boundary tables are required even when they hold no
    // reach or boundary; the forcing series must exist.
    for (const char* t : {"reaches.csv", "reachcon.csv", "reachgrid.csv", "transport.csv", "rainfall.csv"})
        d.write(t, "h\n");
    d.write("evap.csv", "");
    d.write("Chem_Parms.csv", kChemParms);
    d.write("output/.keep", "");
    auto r = test::run_command(std::string("'") + GetParam() + "' '" + d.dir() + "'", d.path());
    EXPECT_EQ(r.status, 3);  // model stop
    EXPECT_THAT(r.out, HasSubstr("\n icolrf = 0            1           1\n"));
}

// --help and -h print how to run the program and exit 0, reading and
// writing nothing (not even with a project in the folder): the project
// folder argument, the thread count, where the outputs go and every exit
// status. Both programs print the same text but for their names.
TEST_P(Programs, HelpPrintsHowToRunTheProgram) {
    const std::string program = std::filesystem::path(GetParam()).filename().string();
    for (const char* flag : {"--help", "-h"}) {
        test::TempDir d;
        d.write("modelparams.csv", "h\n'run','d',500,'none','1/1/2000','1/2/2000','evap.csv','-999','-999'\n");
        auto r = test::run_command(std::string("'") + GetParam() + "' " + flag, d.path());
        EXPECT_EQ(r.status, 0) << flag;
        EXPECT_EQ(r.out, usage_text(program)) << flag;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), 1) << flag;
    }
    const std::string text = usage_text(program);
    EXPECT_THAT(text, StartsWith("Usage: " + program + " [project-directory/]\n       " + program + " --help | -h\n"));
    for (const char* part : {"end it with a path separator", "C:/Tavo_test/", "OMP_NUM_THREADS=N",
                             "project-directory/output/", "check_stage_and_conc.csv", "Exit statuses:\n"})
        EXPECT_THAT(text, HasSubstr(part));
    for (const ExitStatusMeaning& e : kExitStatusMeanings)
        EXPECT_THAT(text, HasSubstr("\n  " + std::to_string(e.status) + "  ")) << e.status;
    // The same text but for the name; no line wider than a terminal.
    std::string other = usage_text("tavo-beta");
    for (auto at = other.find("tavo-beta"); at != std::string::npos; at = other.find("tavo-beta", at))
        other.replace(at, 9, "tavo");
    EXPECT_EQ(other, usage_text("tavo"));
    for (const std::string& line : test::lines_of(text)) EXPECT_LE(line.size(), 79u) << line;
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, Programs, ::testing::Values(TAVO_EXE, TAVO_BETA_EXE));

}  // namespace
}  // namespace tavo

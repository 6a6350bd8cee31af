// The large generated basin of the whole-run benchmark, run for a few days
// by both programs in each water-quality mode: it must stay a project that
// the readers accept and that runs to a normal end, so that the benchmark
// cannot rot unnoticed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <tuple>

#include "large_basin.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

constexpr int kDays = 2;

class LargeBasinRun : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(LargeBasinRun, RunsToANormalEndWithEveryOutput) {
    const auto [program, mode] = GetParam();
    const bool beta = std::string(program) == TAVO_BETA_EXE;
    test::TempDir d;
    const bench::LargeBasinFacts f =
        bench::write_large_basin(d.path(), {.days = kDays, .transport_option = mode, .beta_series = beta});

    // The project the benchmark describes.
    EXPECT_EQ(f.num_i, 135);
    EXPECT_EQ(f.num_j, 135);
    EXPECT_NEAR(f.active_cells, 18200, 50);
    EXPECT_NEAR(f.canal_cells, 1700, 100);
    EXPECT_EQ(f.irrigated_cells, 200);
    EXPECT_NEAR(f.reaches, 1140, 30);
    EXPECT_GT(f.links, f.reaches);
    EXPECT_EQ(f.weirs, 12);
    EXPECT_EQ(f.culverts, 12);
    EXPECT_EQ(f.gates, 4);
    EXPECT_EQ(f.pumps, 1);
    EXPECT_EQ(f.reservoirs, 2);
    EXPECT_EQ(f.output_cells, 24);
    EXPECT_EQ(f.output_reaches, 12);
    EXPECT_EQ(f.wet_days, 96);
    EXPECT_NEAR(f.rain_inches, 50.0, 0.1);

    const auto r = test::run_command(std::string("'") + program + "' ./ >console.txt 2>&1", d.path());
    ASSERT_EQ(r.status, 0) << test::read_file(d.path() / "console.txt").substr(0, 4000);
    const std::string console = d.read("console.txt");
    EXPECT_THAT(console, HasSubstr(" finished : 1/ 2/2001"));
    EXPECT_THAT(console, HasSubstr(" Finished flow path check"));

    // Every daily file: a header, the start state (cell files), a line a day.
    int cell_files = 0, reach_files = 0, res_files = 0;
    for (const auto& e : std::filesystem::directory_iterator(d.path() / "output")) {
        const std::string name = e.path().filename().string();
        const std::size_t lines = test::lines_of(test::read_file(e.path())).size();
        if (name.starts_with("cell_")) {
            ++cell_files;
            EXPECT_EQ(lines, 1u + kDays + (name.ends_with("_irrigation.csv") ? 0u : 1u)) << name;
        } else if (name.starts_with("rch_")) {
            ++reach_files;
            EXPECT_EQ(lines, 1u + kDays) << name;
        } else if (name.starts_with("res_")) {
            ++res_files;
            EXPECT_GE(lines, 1u + kDays) << name;
        }
    }
    EXPECT_GE(cell_files, 2 * f.output_cells);  // each has at least its cell and groundwater files
    EXPECT_EQ(reach_files, f.output_reaches);
    EXPECT_EQ(res_files, f.reservoirs);
    for (const char* file : {"output/hotstart.txt", "output/large_CWB1.csv", "output/large_POLYGON_CWB.csv",
                             "output/poly_central farms.csv", "output/CHK_irrigationflows.csv"})
        EXPECT_TRUE(d.exists(file)) << file;
    // The storm of the second day reaches the network.
    const auto stage = test::lines_of(d.read("check_stage_and_conc.csv"));
    ASSERT_EQ(stage.size(), static_cast<std::size_t>(kDays));
    EXPECT_GT(std::stod(stage[1].substr(0, 15)), 0.0);

    // The hot-start file it wrote reads whole, every value within its range
    // and the aquifer within its rule: started again on the same days, the
    // run goes as far as the daily files it would add to.
    d.write("hotstart.txt", d.read("output/hotstart.txt"));
    const auto again = test::run_command(std::string("'") + program + "' ./ >console.txt 2>&1", d.path());
    EXPECT_EQ(again.status, 2);
    EXPECT_THAT(d.read("console.txt"), HasSubstr(": the continued run would add its days to this file, whose last line "
                                                 "is of 01/02/2001, but its first day would be 01/01/2001"));
}

std::string run_name(const ::testing::TestParamInfo<LargeBasinRun::ParamType>& info) {
    const std::string program = std::get<0>(info.param) == std::string(TAVO_BETA_EXE) ? "TavoBeta" : "Tavo";
    std::string mode;
    for (const char* c = std::get<1>(info.param); *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) mode += *c;
    return program + "_" + mode;
}

INSTANTIATE_TEST_SUITE_P(BothProgramsEveryMode, LargeBasinRun,
                         ::testing::Combine(::testing::Values(TAVO_EXE, TAVO_BETA_EXE),
                                            ::testing::Values("none", "Basic", "Advanced: Single Layer")),
                         run_name);

}  // namespace
}  // namespace tavo

// The bundled example project, run by both programs from start to end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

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
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, ExampleRun, ::testing::Values(TAVO_EXE, TAVO_BETA_EXE));

}  // namespace
}  // namespace tavo

// Whole runs of small channel networks: runs that once never ended.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "water/channel_project.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

// A run of a one-day project takes well under a second; a run not done
// after this long never ends.
constexpr int kBoundSeconds = 120;

// Three reaches of 2,000 x 40 ft on beds at 2 ft, linked 1 -> 2 -> 3, a weir
// on link 1 -> 2, the aquifer 3 ft below the reaches' water (the land at
// 8 ft or 10 ft), and reach withdrawals larger than their reaches. Links
// draw a reach below its minimum depth of 4 ft while a withdrawal still
// takes from it, and the aquifer's share of its outflow ends in an odd last
// digit: the limiter's cut of the withdrawal came to rest one unit in the
// last place short of the aquifer's share and went on for ever, in tavo on
// the first project and in tavo-beta (whose withdrawals stop below 4 ft and
// whose bed leakance is fixed) on the second.
test::ChannelProject withdrawals_6x5() {
    test::ChannelProject p;
    p.elev = 10.0f;
    p.reaches = {{}, {}, {}};
    for (test::ChannelReach& r : p.reaches) r.leakance = 0.03f;
    p.links = {{1, 2}, {2, 3}};
    p.weirs = {"1,2,3.3,7.5,7.5,7.5,7.5,7.5,7.5,7.5,7.5,7.5,7.5,7.5,7.5,10.0"};
    p.reach_sources = {{3, -1.0e5}, {2, -50.0}, {2, -50.0}};
    return p;
}

test::ChannelProject withdrawals_9x3() {
    test::ChannelProject p;
    p.num_i = 9;
    p.num_j = 3;
    p.elev = 8.0f;
    p.reaches = {{}, {}, {}};
    p.links = {{1, 2}, {2, 3}};
    p.weirs = {"1,2,2.0,1,1,1,1,1,1,1,1,1,1,1,1,20.0"};
    p.reach_sources = {{1, -1.0e5}, {2, -50.0}, {3, -1.0}};
    p.transport_option = "Advanced: Single Layer";
    return p;
}

TEST(ReachNetworkRuns, RunsThatNeverEndedFinishInBothPrograms) {
    struct Case {
        const char* name;
        test::ChannelProject project;
    } cases[] = {{"6 x 5", withdrawals_6x5()}, {"9 x 3", withdrawals_9x3()}};
    for (const Case& c : cases) {
        for (const char* program : {TAVO_EXE, TAVO_BETA_EXE}) {
            test::TempDir d;
            test::write_channel_project(d, c.project, program);
            const test::CommandResult r = test::run_with_timeout(d, program, kBoundSeconds);
            EXPECT_EQ(r.status, 0) << c.name << ", " << program << " (124: still running after " << kBoundSeconds
                                   << " s)\n"
                                   << r.out;
            EXPECT_THAT(r.out, HasSubstr(" finished : 1/ 1/2001")) << c.name << ", " << program;
        }
    }
}

}  // namespace
}  // namespace tavo

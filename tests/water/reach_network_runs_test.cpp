// Whole runs of small channel networks: runs that once never ended, the
// worked case of docs/routing.md, and the model stops of the routing and of
// start-up, each naming the element, what happened to it and when.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "water/channel_project.h"

namespace tavo {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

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
    p.reach_sources = {{3, -1.0e5, {}}, {2, -50.0, {}}, {2, -50.0, {}}};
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
    p.reach_sources = {{1, -1.0e5, {}}, {2, -50.0, {}}, {3, -1.0, {}}};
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

// ---- the worked case of docs/routing.md ---------------------------------------------------

// Three reaches of 2,000 x 40 ft, Manning n 0.035, linked 1 -> 2 -> 3 ->
// outfall, on the given beds, over two dry days.
test::ChannelProject worked_case(float bed1, float bed2, float bed3) {
    test::ChannelProject p;
    p.days = 2;
    p.reaches = {{2000.0f, 40.0f, bed1, 0.035f}, {2000.0f, 40.0f, bed2, 0.035f}, {2000.0f, 40.0f, bed3, 0.035f}};
    p.links = {{1, 2}, {2, 3}, {3, 0}};
    return p;
}

// The stop message docs/routing.md quotes for the worked case: its lines
// joined, in the parts around its elisions "(...)".
std::vector<std::string> quoted_stop() {
    const std::vector<std::string> quoted = test::quoted_messages(
        test::read_file(std::string(TAVO_SOURCE_DIR) + "/docs/routing.md"), "tavo: unstable reach network");
    if (quoted.size() != 1) return {};
    const std::string& text = quoted[0];
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t cut = text.find("(...)", from);
        parts.push_back(text.substr(from, cut == std::string::npos ? std::string::npos : cut - from));
        if (cut == std::string::npos) return parts;
        from = cut + 5;
    }
}

// Beds at 3, 2 and 1 ft stand above the outfall's 0 ft: the network drains
// towards it until link 3, shallow and steep, cannot be routed; the stop
// names the link, its reach with bed and length, and what lets it run.
// (tavo-beta's aquifer, whose bed leakance is fixed, feeds the reaches: it
// stops a step later.)
TEST(ReachNetworkRuns, WorkedCaseStopsNamingTheLinkAndWhatLetsItRun) {
    for (const char* program : {TAVO_EXE, TAVO_BETA_EXE}) {
        const std::string step = program == std::string(TAVO_EXE) ? " s into step 8 of 48 (03:30 to 04:00) of 01/01/2001 (at 03:"
                                                                   : " s into step 9 of 48 (04:00 to 04:30) of 01/01/2001 (at 04:0";
        test::TempDir d;
        test::write_channel_project(d, worked_case(3.0f, 2.0f, 1.0f), program);
        const test::CommandResult r = test::run_with_timeout(d, program, kBoundSeconds);
        EXPECT_EQ(r.status, 3) << program;
        EXPECT_THAT(r.out,
                    AllOf(HasSubstr("unstable reach network: link 3 (reach 3 to the outfall, an open channel) needs a "
                                    "routing sub-step below 0.00061035156 s in routing sub-step "),
                          HasSubstr(step),
                          HasSubstr("; reach 3: bed 1 ft, 2000 ft long, 40 ft wide, depth "),
                          HasSubstr("; the outfall stands at 0 ft. It drains reach 3 toward the outfall (0 ft), which "
                                    "is not above the reach's bed at 1 ft, and nothing stops it at the bed: to let it "
                                    "run, give reach 3 a bed at least its minimum depth of 4 ft below 0 ft, or a "
                                    "structure that stops above its bed"),
                          Not(HasSubstr("finished"))))
            << program;
        if (program != std::string(TAVO_EXE)) continue;
        // The page states the evaporation the case runs with: the run
        // reproduces the quoted stop with it only.
        EXPECT_THAT(test::one_line(test::read_file(std::string(TAVO_SOURCE_DIR) + "/docs/routing.md")),
                    HasSubstr("no rain, and an evaporation of 0.1 in a day"));
        EXPECT_THAT(d.read("evap.csv"), HasSubstr("2001,1,1,0.1\n"));
        const std::vector<std::string> quoted = quoted_stop();
        ASSERT_EQ(quoted.size(), 2u) << "docs/routing.md quotes the stop of the worked case";
        for (const std::string& part : quoted) EXPECT_THAT(r.out, HasSubstr(part));
    }
}

// What the page says lets it run: beds 4 ft below the outfall, where the
// water settles with 4, 5 and 6 ft and the routing keeps its 40-s
// sub-steps; or the beds as they were, each reach held above its bed by a
// structure (weirs with crests at 4 and 3 ft, a culvert to the outfall
// with its invert at 2 ft).
TEST(ReachNetworkRuns, WorkedCaseRunsWithLowerBedsOrStructures) {
    test::ChannelProject lower = worked_case(-4.0f, -5.0f, -6.0f);
    test::ChannelProject held = worked_case(3.0f, 2.0f, 1.0f);
    held.weirs = {"1,2,3.0,4,4,4,4,4,4,4,4,4,4,4,4,10.0", "2,3,3.0,3,3,3,3,3,3,3,3,3,3,3,3,10.0"};
    held.culverts = {"3,0,2.0,0.0,'box',3.0,2.0,0.0"};
    for (const test::ChannelProject& p : {lower, held}) {
        for (const char* program : {TAVO_EXE, TAVO_BETA_EXE}) {
            test::TempDir d;
            test::write_channel_project(d, p, program);
            const test::CommandResult r = test::run_with_timeout(d, program, kBoundSeconds);
            EXPECT_EQ(r.status, 0) << program << "\n" << r.out;
            EXPECT_THAT(r.out, AllOf(HasSubstr(" finished : 1/ 1/2001        40.0"),
                                     HasSubstr(" finished : 1/ 2/2001        40.0")))
                << program;
        }
    }
}

// ---- every model stop says what, the quantity and when ------------------------------------

TEST(ReachNetworkRuns, ModelStopsNameTheElementTheQuantityAndWhen) {
    struct Case {
        const char* what;
        std::function<void(const test::TempDir&, const std::string&)> write;
        std::vector<std::string> said;
    } cases[] = {
        {"a reach drained below its bed by the link to a lower reach",
         [](const test::TempDir& d, const std::string& program) {
             test::ChannelProject p = worked_case(3.0f, 2.0f, 1.0f);
             for (test::ChannelReach& r : p.reaches) r.manning = 0.03f;
             test::write_channel_project(d, p, program);
         },
         {"instability in reach network: reach 1 (bed 3 ft, 2000 ft long, 40 ft wide) fell below its bed, to a depth "
          "of -0.0",
          " ft, in step 10 of 48 (04:30 to 05:00) of 01/01/2001; link 1 (reach 1 to reach 2, an open channel) took "
          "the most water out of it, ",
          " cu ft in the step, drawing it toward the stage of reach 2 (2.6",
          "give reach 1 a bed at least its minimum depth of 4 ft below the level it drains to"}},
        {"the bundled example's culvert draining a reach whose bed stands at 7.99 ft",
         [](const test::TempDir& d, const std::string& program) {
             test::copy_example(d, program);
             test::edit(d, "reaches.csv", [](std::vector<std::string>& lines) {
                 const std::string reach1 = "1,1,1000.0,0.0,0.0,0.0,0.0,0,'R','N',25.0,-6.0,";
                 ASSERT_EQ(lines.at(1).rfind(reach1, 0), 0u);
                 lines[1] = "1,1,1000.0,0.0,0.0,0.0,0.0,0,'R','N',25.0,7.99," + lines[1].substr(reach1.size());
             });
         },
         {"instability in reach network: reach 1 (bed 7.99 ft, 1000 ft long, 25 ft wide) fell below its bed, to a "
          "depth of -4.8",
          " ft, in step 1 of 48 (00:00 to 00:30) of 12/25/1999; link 1 (reach 1 to reach 2, carrying culvert 1) "
          "took the most water out of it, ",
          "; culvert 1's invert stands at -4 ft. Links and structures draw a reach down whatever it holds"}},
        {"a cell whose flow path ends nowhere (and the cell that drains to it), at start-up",
         [](const test::TempDir& d, const std::string& program) {
             test::write_channel_project(d, worked_case(-4.0f, -5.0f, -6.0f), program);
             test::edit(d, "flowlines.csv", [](std::vector<std::string>& lines) {
                 ASSERT_EQ(lines.at(7), "7,7,2,2,2,3");
                 lines[7] = "7,7,2,2,0,0";
             });
         },
         {"flow path errors at start-up: the paths of 2 cells, the first of them cell (2, 1), close on themselves or "
          "end at a cell without a receiver; see ./output/FlowPath_Errors.txt"}},
    };
    for (const Case& c : cases) {
        for (const char* program : {TAVO_EXE, TAVO_BETA_EXE}) {
            test::TempDir d;
            c.write(d, program);
            const test::CommandResult r = test::run_with_timeout(d, program, kBoundSeconds);
            EXPECT_EQ(r.status, 3) << c.what << ", " << program << "\n" << r.out;
            for (const std::string& s : c.said) EXPECT_THAT(r.out, HasSubstr(s)) << c.what << ", " << program;
        }
    }
}

}  // namespace
}  // namespace tavo

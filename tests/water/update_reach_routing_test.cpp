// Reach routing: routing sub-steps, link, structure and boundary flows, the
// lateral limiter, the instability stop, step means and day integrals, and
// the transport of constituents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/format.h"
#include "core/init_numerics.h"
#include "core/model.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "test_support.h"
#include "water/water.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

// A network of reaches 1,000 ft long and 10 ft wide (10,000 sq ft) on beds
// at 0 ft, 6 ft deep, without friction, joined by the given links.
void make_network(Model& m, int nreach, const std::vector<std::pair<int, int>>& links) {
    // The pumps' console lines of every sub-step go nowhere unless a test
    // reads the console.
    static std::ostream discard(nullptr);
    if (m.console == &std::cout) m.console = &discard;
    // Hanging the structures writes the structure check file.
    static test::TempDir project;
    project.write("output/.keep", "");
    m.project_dir = project.dir();
    init_timesteps(m);
    m.grav = 32.2f;
    m.reach_min_depth = 4.0f;
    m.month = 1;
    m.nreach = nreach;
    allocate_reaches(m, nreach);
    for (int r = 1; r <= nreach; ++r) {
        m.reach_par(r).length = 1000.0f;
        m.reach_par(r).width = 10.0f;
        m.reach_state(r).depth = 6.0;
    }
    m.nreachcon = static_cast<int>(links.size());
    allocate_links(m, m.nreachcon);
    for (int l = 1; l <= m.nreachcon; ++l) {
        m.reachcon(l).from_reach = links[l - 1].first;
        m.reachcon(l).to_reach = links[l - 1].second;
    }
}

// Pump s on link l, along it, pumping a steady `flow` (negative against
// the link) under the pump rules; complete() hangs it on the link.
void hang_pump(Model& m, int s, int l, float flow) {
    if (m.pump.size() < s) {
        m.npumps = s;
        Array1<pump_type> p(s);
        for (int k = 1; k < s; ++k) p(k) = m.pump(k);
        m.pump = std::move(p);
    }
    const reachcon_type& c = m.reachcon(l);
    pump_type& p = m.pump(s);
    p.from_reach = c.from_reach;
    p.to_reach = c.to_reach;
    p.outfall = c.to_reach == 0;
    p.direction = 1;
    p.rate_out = flow > 0.0f ? flow : 0.0f;
    p.rate_in = flow < 0.0f ? -flow : 0.0f;
    p.out_to_max.fill(p.rate_out > 0.0f ? 1.0e6f : -1.0e6f);
    p.out_from_min.fill(-1.0e6f);
    p.in_from_max.fill(p.rate_in > 0.0f ? 1.0e6f : -1.0e6f);
    p.in_to_min.fill(-1.0e6f);
    p.flow = flow;
}

// The console without the pumps' line of every sub-step.
std::string without_pump_lines(const std::string& console) {
    std::string kept;
    std::istringstream in(console);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("  T ", 0) != 0 && l.rfind("  F ", 0) != 0) kept += l + "\n";
    return kept;
}

// A water-level boundary on reach 1 at the given fixed level.
void add_boundary(Model& m, float level) {
    m.ntrans = 1;
    m.trans.allocate(1);
    m.trans(1).seg = 1;
    m.trans(1).fixed_level = level;
}

// Structures hung and geometry completed as at start-up (plan areas, slope
// lengths, friction).
void complete(Model& m) { init_reach_segments(m); }

double total_volume(const Model& m) {
    double v = 0.0;
    for (int r = 1; r <= m.nreach; ++r)
        v += m.reach_state(r).depth * m.reach_par(r).width * m.reach_par(r).length;
    return v;
}

enum class Mode { None, Basic, TwoLayer };

void set_mode(Model& m, Mode mode) {
    m.basic_wq = mode == Mode::Basic;
    m.advanced_wq = m.multiple_layers = mode == Mode::TwoLayer;
    m.transport_simulated = mode != Mode::None;
    m.nwq = mode == Mode::None ? 0 : mode == Mode::Basic ? 5 : 8;
}

// ---- routing sub-steps -----------------------------------------------------------------

// Without links the step is 45 sub-steps of 40 s; a lateral inflow of
// 18,000 cu ft raises a 10,000 sq ft reach by 1.8 ft over them.
TEST(ReachRouting, NoLinksTakeFortyFiveSubstepsOfFortySeconds) {
    Model m;
    make_network(m, 1, {});
    complete(m);
    m.reach_step(1).lateral_in = 18000.0f;
    reach_routing(m);
    EXPECT_EQ(m.routing.substeps, 45);
    EXPECT_EQ(m.routing.elapsed, 1800.0f);
    EXPECT_EQ(m.dt_sub_last, 40.0f);
    EXPECT_EQ(m.reach_step(1).lateral_in, 10.0f);  // the rate, cfs
    EXPECT_NEAR(m.reach_state(1).depth, 7.8, 1e-5);
    EXPECT_NEAR(m.reach_day(1).stage_sum, 1800.0 * 7.8, 0.05);
    EXPECT_EQ(m.reach_step(1).old_depth, 6.0);
}

// The sub-step length from the wave and velocity limits of each link, over
// its two reaches' mean length; the from-reach's inflow raises the depth
// the wave limit sees.
TEST(ReachRouting, SubstepLengthFromWaveAndVelocityLimits) {
    struct Case {
        const char* what;
        double depth;      // both reaches, ft
        float length;      // both reaches, ft
        float flow;        // on the link, cfs
        float inflow;      // into the from-reach over the step, cu ft
        float want;
    } cases[] = {
        // 0.5 x 1,000 / sqrt(32.2 x 6) = 36 s
        {"wave over 6 ft", 6.0, 1000.0f, 0.0f, 0.0f, 20.0f},
        // 0.5 x 2,000 / sqrt(32.2 x 6) = 72 s
        {"long reaches", 6.0, 2000.0f, 0.0f, 0.0f, 40.0f},
        // v = 600 / 60 = 10 ft/s: 0.5 x 2,000 / 10 = 100 s; the wave 72 s
        {"slow water", 6.0, 2000.0f, 600.0f, 0.0f, 40.0f},
        // v = 6,000 / 60 = 100 ft/s: 10 s
        {"fast water", 6.0, 2000.0f, 6000.0f, 0.0f, 10.0f},
        // v = -1,500 / 60 = -25 ft/s: 40 s, whatever the sign
        {"reverse flow", 6.0, 2000.0f, -1500.0f, 0.0f, 40.0f},
        {"just faster than 40 s", 6.0, 2000.0f, -1600.0f, 0.0f, 20.0f},
        // 36,000 cu ft over the step is 20 cfs: 40 x 20 / 20,000 sq ft =
        // 0.04 ft more; the velocity 1,600 / 60.4 = 26.5 ft/s allows 37.7 s
        {"inflow deepens the link", 6.0, 2000.0f, 1600.0f, 36000.0f, 20.0f},
        {"more inflow deepens it more", 6.0, 2000.0f, 1600.0f, 1800000.0f, 40.0f},
        // 4 ft: 0.5 x 1,000 / sqrt(32.2 x 4) = 44 s
        {"still and shallow", 4.0, 1000.0f, 0.0f, 0.0f, 40.0f},
    };
    for (const Case& c : cases) {
        Model m;
        make_network(m, 2, {{1, 2}});
        m.nreachcon = 1;
        for (int r = 1; r <= 2; ++r) {
            m.reach_par(r).length = c.length;
            m.reach_state(r).depth = c.depth;
        }
        hang_pump(m, 1, 1, c.flow);  // holds the link's flow through the sub-step
        complete(m);
        m.link_flow(1).flow = c.flow;
        m.reach_step(1).lateral_in = c.inflow;
        reach_step_begin(m);
        EXPECT_EQ(reach_substep(m), c.want) << c.what;
        EXPECT_EQ(m.dt_sub, c.want) << c.what;
    }
}

// Two reaches 1 ft apart in stage exchange water through a frictionless
// link: the first sub-step from rest moves 40 s x 10 ft x (32.2 x 4.5 x
// 1 / 1,000) = 57.96 cfs; the second adds the new stage slope and takes off
// Manning friction for n = 0.0298, (n / 1.49)^2 = 0.0004: A = 45, R =
// 45 / 19, v = 1.288 ft/s, F = 1.68 x 32.2 x 0.0004 x v^2 / R^0.333 =
// 0.0269378, S = 32.2 x 4.5 x 0.53632 / 1,000 = 0.0777128.
TEST(ReachRouting, TwoReachExchangeByHand) {
    Model m;
    make_network(m, 2, {{1, 2}});
    m.reach_state(1).depth = 5.0;
    m.reach_state(2).depth = 4.0;
    m.reach_par(1).friction = 0.0298f;
    m.reach_par(2).friction = 0.0298f;
    complete(m);
    reach_step_begin(m);
    EXPECT_EQ(reach_substep(m), 40.0f);  // 0.5 x 1,000 / sqrt(32.2 x 4.5) = 41.5 s
    EXPECT_NEAR(m.link_flow(1).flow, 57.96f, 1e-4f);
    EXPECT_NEAR(m.reach_state(1).depth, 4.76816, 1e-6);
    EXPECT_NEAR(m.reach_state(2).depth, 4.23184, 1e-6);
    EXPECT_EQ(reach_substep(m), 40.0f);
    EXPECT_NEAR(m.link_flow(1).flow, 78.26999f, 2e-4f);
    // The water runs on past the level: reach 2 now stands higher.
    EXPECT_NEAR(m.reach_state(1).depth, 4.455080, 1e-6);
    EXPECT_NEAR(m.reach_state(2).depth, 4.544920, 1e-6);
    EXPECT_NEAR(m.link_flow(1).step_flow, 40.0f * (57.96f + 78.26999f), 0.01f);
}

// Level water with a flow: friction alone brakes it. v = 1 ft/s over 4 ft,
// R = 40 / 18, n = 0.0149: F = 1.68 x 32.2 x 0.0001 / R^0.333 = 0.0041465,
// new flow 40 - 40 x 10 x F.
TEST(ReachRouting, FrictionBrakesAFlowOnLevelWater) {
    Model m;
    make_network(m, 2, {{1, 2}});
    for (int r = 1; r <= 2; ++r) {
        m.reach_state(r).depth = 4.0;
        m.reach_par(r).friction = 0.0149f;
    }
    complete(m);
    m.link_flow(1).flow = 40.0f;
    reach_step_begin(m);
    EXPECT_EQ(reach_substep(m), 40.0f);
    EXPECT_NEAR(m.link_flow(1).flow, 38.34139f, 1e-4f);
    EXPECT_EQ(m.link_flow(1).new_flow, m.link_flow(1).flow);
}

// A link moves exactly the sum of its structures' flows in every sub-step,
// against any stage difference: here 3 - 1 = 2 cfs uphill.
TEST(ReachRouting, StructuresReplaceTheLinkFlow) {
    Model m;
    make_network(m, 2, {{1, 2}});
    m.reach_state(1).depth = 5.0;
    m.reach_state(2).depth = 9.0;
    hang_pump(m, 1, 1, 3.0f);
    hang_pump(m, 2, 1, -1.0f);
    complete(m);
    reach_step_begin(m);
    for (int k = 1; k <= 3; ++k) {
        reach_substep(m);
        EXPECT_EQ(m.link_flow(1).flow, 2.0f);
        EXPECT_EQ(m.link_flow(1).structure_flow, 2.0f);
    }
    while (m.routing.elapsed < 1800.0f) reach_substep(m);
    reach_step_end(m);
    EXPECT_EQ(m.link_flow(1).step_flow, 2.0f);
    // Each sub-step rounds the depths to single precision (90 sub-steps of 20 s).
    EXPECT_NEAR(m.reach_state(1).depth, 5.0 - 3600.0 / 10000.0, 5e-5);
    EXPECT_NEAR(m.reach_state(2).depth, 9.0 + 3600.0 / 10000.0, 5e-5);
    EXPECT_EQ(m.reachcon(1).flow_sum, 3600.0);
}

// Reaches joined by a second link, the same way or the other way: a pump of
// 3 cfs from reach 1 to reach 2 moves its 3 cfs once, through the first
// link, while the second, an open channel on level water, carries nothing
// in the first sub-step.
TEST(ReachRouting, AStructureMovesItsFlowOnceBetweenReachesJoinedTwice) {
    for (int second_from : {2, 1}) {
        Model m;
        make_network(m, 2, {{1, 2}, {second_from, 3 - second_from}});
        hang_pump(m, 1, 1, 3.0f);
        complete(m);
        reach_step_begin(m);
        reach_substep(m);
        const float dt = m.routing.elapsed;
        EXPECT_EQ(m.link_flow(1).flow, 3.0f) << second_from;
        EXPECT_EQ(m.link_flow(2).flow, 0.0f) << second_from;
        EXPECT_NEAR(m.reach_state(1).depth, 6.0 - dt * 3.0 / 10000.0, 1e-6) << second_from;
        EXPECT_NEAR(m.reach_state(2).depth, 6.0 + dt * 3.0 / 10000.0, 1e-6) << second_from;
    }
}

// A first sub-step of 20 s (a fast flow, stopped by the structure) and 40 s
// after it: 45 sub-steps reach 1,780 s and the 46th ends at 1,820 s. The
// mean flow and every day integral take the 1,820 s.
TEST(ReachRouting, OvershootingLastSubstepCountsInTheMeansAndIntegrals) {
    Model m;
    make_network(m, 2, {{1, 2}});
    for (int r = 1; r <= 2; ++r) m.reach_par(r).length = 2000.0f;  // waves allow 40 s
    m.reach_state(1).depth = 10.0;
    hang_pump(m, 1, 1, 10.0f);
    complete(m);
    m.link_flow(1).flow = 2200.0f;  // 2,200 / (10 x 8) = 27.5 ft/s: 0.5 x 2,000 / 27.5 = 36 s
    m.reach_day(1).stage_sum = 100.0f;
    m.reachcon(1).flow_sum = 5.0;
    reach_routing(m);
    EXPECT_EQ(m.routing.substeps, 46);
    EXPECT_EQ(m.routing.elapsed, 1820.0f);
    EXPECT_EQ(m.dt_sub_last, 40.0f);
    EXPECT_EQ(m.link_flow(1).step_flow, 10.0f);  // 18,200 cu ft over 1,820 s
    EXPECT_EQ(m.reachcon(1).flow_sum, 5.0 + 18200.0);
    const double stage1 = 10.0 - 18200.0 / 20000.0;
    EXPECT_NEAR(m.reach_state(1).depth, stage1, 5e-5);
    EXPECT_NEAR(m.reach_day(1).stage_sum, 100.0 + 1820.0 * stage1, 0.1);
}

// A dry link with a flow sets no limit (as 0 it would halve the sub-step
// for ever) and carries nothing; a link of water so fast that the sub-step
// would fall below 40/2^16 s stops the run, naming it (the messages of
// that stop: SubstepStopsSayWhyAndWhatLetsTheNetworkRun).
TEST(ReachRouting, DryLinksCarryNothingAndTheSubstepHasAFloor) {
    {
        Model m;
        make_network(m, 2, {{1, 2}});
        m.reach_state(1).depth = 0.0;
        m.reach_state(2).depth = 0.0;
        complete(m);
        m.link_flow(1).flow = 5.0f;
        reach_step_begin(m);
        EXPECT_EQ(reach_substep(m), 40.0f);
        EXPECT_EQ(m.link_flow(1).flow, 0.0f);
        EXPECT_EQ(m.reach_state(1).depth, 0.0);
    }
    {
        std::ostringstream out;
        Model m{tavo_behaviours(), out};
        make_network(m, 3, {{1, 2}, {2, 3}});
        complete(m);
        m.link_flow(2).flow = 1.0e9f;  // 1.7e7 ft/s: 3e-5 s
        reach_step_begin(m);
        EXPECT_THROW(reach_substep(m), StopRun);
        EXPECT_THAT(out.str(), HasSubstr(" instability in reach network\n link           2 from reach           2 "
                                         "to reach           3 allows a routing sub-step of"));
    }
}

// A link or boundary that would need a sub-step below 40/2^16 s stops the
// run: the message names it with its reaches (bed, length, width, depth),
// the sub-step and the step, the speed or the wave that set the limit, and
// what lets the network run. Reaches of 1,000 x 10 ft on beds at 0 ft, 6 ft
// deep, in the fifth sub-step of the run's tenth step, 160 s into it.
TEST(ReachRouting, SubstepStopsSayWhyAndWhatLetsTheNetworkRun) {
    struct Case {
        const char* what;
        std::function<void(Model&)> set;
        const char* said;
    } cases[] = {
        {"water too fast on a link between reaches",
         [](Model& m) { m.link_flow(2).flow = 1.0e9f; },
         "link 2 (reach 2 to reach 3, an open channel) needs a routing sub-step below 0.00061035156 s in routing "
         "sub-step 5, 160 s into step 10 of 48 (04:30 to 05:00) of 01/05/2000 (at 04:32:40): its water moves at "
         "16666667 ft/s (1000000000 cfs over a mean depth of 6 ft), crossing its mean length of 1000 ft in "
         "6e-05 s; reach 2: bed 0 ft, 1000 ft long, 10 ft wide, depth 6 ft; reach 3: bed 0 ft, 1000 ft long, 10 ft "
         "wide, depth 6 ft. The flow of a shallow link swings wider every routing sub-step when its friction is strong "
         "for its depth: to let it run, give its reaches more depth where they settle"},
        {"a reach on a bed above the outfall",
         [](Model& m) {
             m.reach_par(3).bottom_elev = 1.0f;
             m.link_flow(3).flow = 1.0e9f;
         },
         "link 3 (reach 3 to the outfall, an open channel) needs a routing sub-step below 0.00061035156 s in "
         "routing sub-step 5, 160 s into step 10 of 48 (04:30 to 05:00) of 01/05/2000 (at 04:32:40): its water "
         "moves at 66666668 ft/s (1000000000 cfs over a mean depth of 3 ft), crossing its mean length of 500 ft in "
         "7.5e-06 s; reach 3: bed 1 ft, 1000 ft long, 10 ft wide, depth 6 ft; the outfall stands at 0 ft. It drains "
         "reach 3 toward the outfall (0 ft), which is not above the reach's bed at 1 ft, and nothing stops it at the "
         "bed: to let it run, give reach 3 a bed at least its minimum depth of 4 ft below 0 ft, or a structure that "
         "stops above its bed"},
        {"a boundary drawing a reach toward a level below its bed",
         [](Model& m) {
             add_boundary(m, -1.0f);
             m.trans(1).bc_flow = 1.0e9f;
         },
         "water-level boundary 1 (on reach 1) needs a routing sub-step below 0.00061035156 s in routing sub-step 5, "
         "160 s into step 10 of 48 (04:30 to 05:00) of 01/05/2000 (at 04:32:40): its water moves at "
         "40000000 ft/s (1000000000 cfs over a mean depth of 2.5 ft), crossing the reach's length of 1000 ft in "
         "2.5e-05 s; reach 1: bed 0 ft, 1000 ft long, 10 ft wide, depth 6 ft; the boundary's level -1 ft. It drains "
         "reach 1 toward the boundary's level (-1 ft), which is not above the reach's bed at 0 ft, and nothing "
         "stops it at the bed: to let it run, give reach 1 a bed at least its minimum depth of 4 ft below -1 ft, or "
         "a structure that stops above its bed"},
        {"reaches too short for their depth",
         [](Model& m) {
             m.reach_par(1).length = 0.01f;
             m.reach_par(2).length = 0.01f;
         },
         "link 1 (reach 1 to reach 2, an open channel) needs a routing sub-step below 0.00061035156 s in routing "
         "sub-step 5, 160 s into step 10 of 48 (04:30 to 05:00) of 01/05/2000 (at 04:32:40): a gravity wave crosses "
         "its mean length of 0.01 ft in 0.0007194 s at a mean depth of 6 ft; reach 1: bed 0 ft, 0.01 ft long, 10 ft "
         "wide, depth 6 ft; reach 2: bed 0 ft, 0.01 ft long, 10 ft wide, depth 6 ft. Lengthen its reaches: the "
         "routing sub-step is at most half the time a wave needs to cross their mean length; see docs/routing.md"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Model m{tavo_behaviours(), out};
        make_network(m, 3, {{1, 2}, {2, 3}, {3, 0}});
        c.set(m);
        complete(m);
        m.date_text = "01/05/2000 ";
        m.step_of_day = 10;
        reach_step_begin(m);
        for (int k = 0; k < 4; ++k) {
            m.routing.elapsed += 40.0f;  // four sub-steps taken
            m.routing.substeps += 1;
        }
        EXPECT_THAT(test::error_of<StopRun>([&] { reach_substep(m); }),
                    ::testing::StartsWith(std::string("unstable reach network: ") + c.said))
            << c.what;
    }
}

// ---- boundaries ---------------------------------------------------------------------------

// A boundary at the reach's stage with no flow stays at rest; one below the
// stage draws the reach down, one above it fills the reach. First sub-step
// over a 2,000 ft reach: 40 x 10 x 32.2 x 4.5 x 1 / 2,000 = 28.98 cfs out
// to a level of 4 ft, 40 x 10 x 32.2 x 5.5 x -1 / 2,000 = -35.42 cfs from
// a level of 6 ft. Water leaving takes the reach's concentration with it;
// water coming in brings none.
TEST(ReachRouting, BoundaryFlows) {
    struct Case {
        float level;
        float first_flow;
    } cases[] = {{5.0f, 0.0f}, {4.0f, 28.98f}, {6.0f, -35.42f}};
    for (const Case& c : cases) {
        Model m;
        make_network(m, 1, {});
        m.reach_par(1).length = 2000.0f;
        m.reach_state(1).depth = 5.0;
        m.reach_state(1).conc(1) = 10.0f;
        set_mode(m, Mode::Basic);
        add_boundary(m, c.level);
        complete(m);
        reach_step_begin(m);
        EXPECT_EQ(reach_substep(m), 40.0f);
        EXPECT_NEAR(m.trans(1).bc_flow, c.first_flow, 1e-3f) << c.level;
        EXPECT_NEAR(m.reach_state(1).depth, 5.0 - 40.0 * c.first_flow / 20000.0, 1e-6) << c.level;
        while (m.routing.elapsed < 1800.0f) reach_substep(m);
        reach_step_end(m);
        const double v0 = m.reach_step(1).old_volume, v1 = m.reach_state(1).volume;
        if (c.first_flow == 0.0f) {
            EXPECT_EQ(m.trans(1).bc_flow, 0.0f);
            EXPECT_EQ(m.reach_state(1).depth, 5.0);
        }
        // The mean flow of the step is the volume that left through it.
        EXPECT_NEAR(m.trans(1).step_bc_flow * 1800.0, v0 - v1, 0.5) << c.level;
        EXPECT_NEAR(m.trans(1).bc_flow_sum, v0 - v1, 0.5) << c.level;
        // Without friction the water swings about the level: the mean flow
        // of the step decides.
        const double want = m.trans(1).step_bc_flow > 0.0f ? 10.0 : 10.0 * v0 / v1;
        EXPECT_NEAR(m.reach_state(1).conc(1), want, 1e-4) << c.level;
    }
}

// A reach held by a level series follows it through the day. The level
// stands at the reach's stage of 5 ft until noon and then rises to 6 ft by
// midnight: the reach stays at rest through the morning, then the boundary
// brings in the water that lifts it with the level, some 0.46 cfs (20,000
// sq ft x 1 ft in 12 hours). The level moves once a step, by 0.04 ft, and
// the lightly braked reach swings about it by a few hundredths of a foot.
TEST(ReachRouting, ReachFollowsALevelSeries) {
    Model m;
    make_network(m, 1, {});
    m.reach_par(1).length = 2000.0f;
    m.reach_par(1).friction = 0.03f;
    m.reach_state(1).depth = 5.0;
    add_boundary(m, 0.0f);
    complete(m);
    const int jd = cal_to_jd(2000, 1, 1);
    trans_type& t = m.trans(1);
    t.level_from_file = true;
    t.unit = 11;
    start_level_window(t, {2000, 1, 1, 0.0f, 5.0f, static_cast<double>(jd)},
                       {2000, 1, 1, 12.0f, 5.0f, jd + 0.5});
    ListReader s = ListReader::from_text("tide.csv", "2000,1,2,0,6.0\n2000,1,2,12,6.0\n");
    s.set_records_end_at_line(true);
    m.input_series.insert_or_assign(11, std::move(s));
    m.jd = jd;
    m.julian_day = static_cast<float>(jd);
    for (int step = 1; step <= 48; ++step) {
        m.hour_of_day = 0.5f * static_cast<float>(step - 1);
        reach_routing(m);
        const double stage = m.reach_state(1).depth;
        if (step <= 23) {
            EXPECT_EQ(t.bc_level, 5.0f) << step;
            EXPECT_EQ(stage, 5.0) << step;
        } else {
            EXPECT_FLOAT_EQ(t.bc_level, std::min(6.0f, 5.0f + (0.5f * step - 11.5f) / 12.0f)) << step;
            EXPECT_LT(t.step_bc_flow, 0.0f) << step;  // into the network
            EXPECT_NEAR(stage, t.bc_level, 0.1) << step;
        }
    }
    EXPECT_EQ(t.bc_level, 6.0f);
    // Every foot the reach rose came in through the boundary.
    EXPECT_NEAR(-t.bc_flow_sum, 20000.0 * (m.reach_state(1).depth - 5.0), 1.0);
    EXPECT_NEAR(m.reach_state(1).depth, 6.0, 0.1);
}

// A short reach between boundaries needs short sub-steps: the boundary's
// wave limit runs over the reach's own length, 0.5 x 100 / sqrt(32.2 x 5)
// = 3.9 s.
TEST(ReachRouting, BoundariesLimitTheSubstepOverTheReachLength) {
    Model m;
    make_network(m, 1, {});
    m.reach_par(1).length = 100.0f;
    m.reach_state(1).depth = 5.0;
    add_boundary(m, 5.0f);
    complete(m);
    reach_step_begin(m);
    EXPECT_EQ(reach_substep(m), 2.5f);
}

// Clean water runs through a small reach (25,000 cu ft) into a boundary at
// about 200 cfs: the boundary's residence time of some 125 s sets the
// transport sub-steps, so the reach is flushed towards 0 instead of being
// driven negative (one sub-step would leave 10 x (25,000 - 360,000) /
// 28,000).
TEST(ReachRouting, BoundaryFlowsCountInTheTransportSubsteps) {
    Model m;
    make_network(m, 1, {});
    set_mode(m, Mode::Basic);
    m.reach_par(1).length = 500.0f;
    m.reach_par(1).friction = 0.03f;
    m.reach_state(1).depth = 5.0;
    m.reach_state(1).conc(1) = 10.0f;
    m.reach_step(1).lateral_in = 360000.0f;
    add_boundary(m, 5.0f);
    complete(m);
    m.max_wq_substeps = 1;
    reach_routing(m);
    EXPECT_NEAR(m.trans(1).step_bc_flow, 200.0f, 5.0f);
    EXPECT_GE(m.max_wq_substeps, 14);
    EXPECT_GE(m.reach_state(1).conc(1), 0.0f);
    EXPECT_LT(m.reach_state(1).conc(1), 1.0e-6f);
}

// ---- the instability stop -------------------------------------------------------------

// A depth below the bed, above 500 ft or not a number stops the run after
// the step's last sub-step, with the reach, its depth, a 0 and (below the
// bed) its net lateral inflow rate; the message names the reach with its
// bed and size, what happened, the step, and what moved its water. Reach 2
// (10,000 sq ft) drains through a pump into reach 1.
TEST(ReachRouting, ImpossibleDepthsStopTheRunAtTheEndOfTheStep) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double depth;
        float pump;
        double want;   // depth at the stop
        bool lateral;  // the line ends with the lateral rate
        const char* said;
    } cases[] = {
        // 10 cfs for 1,800 s takes 1.8 ft off the reach
        {"below the bed", 1.0, 10.0f, -0.8, true,
         "instability in reach network: reach 2 (bed 0 ft, 5000 ft long, 2 ft wide) fell below its bed, to a depth "
         "of -0.8 ft, in step 5 of 48 (02:00 to 02:30) of 01/05/2000; link 1 (reach 2 to reach 1, carrying pump 1) "
         "took the most water out of it, 18000 cu ft in the step, drawing it toward the stage of reach 1 (7.8 ft); "
         "pump 1's lowest level for pumping out stands at -1000000 ft. Links and structures draw a reach down "
         "whatever it holds: to let it run, give reach 2 a bed at least its minimum depth of 4 ft below the level "
         "it drains to, or a structure that stops above its bed (a weir crest or culvert invert above it, or a "
         "gate or pump that stops above it); see docs/routing.md"},
        {"above 500 ft", 501.0, 0.0f, 501.0, false,
         "instability in reach network: reach 2 (bed 0 ft, 5000 ft long, 2 ft wide) rose to a depth of 501 ft, "
         "more than 500 ft above its bed, in step 5 of 48 (02:00 to 02:30) of 01/05/2000; see docs/routing.md"},
        {"not a number", nan, 0.0f, nan, false,
         "instability in reach network: reach 2 (bed 0 ft, 5000 ft long, 2 ft wide) has no depth that is a number "
         "(NaN) in step 5 of 48 (02:00 to 02:30) of 01/05/2000; see docs/routing.md"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Model m{tavo_behaviours(), out};
        make_network(m, 2, {{2, 1}});
        m.reach_par(2).length = 5000.0f;
        m.reach_par(2).width = 2.0f;
        m.reach_state(2).depth = c.depth;
        hang_pump(m, 1, 1, c.pump);
        complete(m);
        m.date_text = "01/05/2000 ";
        m.step_of_day = 5;
        out.str("");
        EXPECT_EQ(test::error_of<StopRun>([&] { reach_routing(m); }), c.said) << c.what;
        EXPECT_EQ(m.routing.elapsed, 1800.0f) << c.what;
        const double d = m.reach_state(2).depth;
        if (std::isnan(c.want))
            EXPECT_TRUE(std::isnan(d));
        else
            EXPECT_NEAR(d, c.want, 1e-4) << c.what;
        ListLine line;
        line << 2 << d << 0.0;
        if (c.lateral) line << 0.0f;
        EXPECT_EQ(without_pump_lines(out.str()), " instability in reach network\n" + line.str() + "\n") << c.what;
    }
}

// ---- the lateral limiter and the takers of reach water ------------------------------------

// A reach point source on reach r of the given flow (cfs) and file name.
void add_point_source(Model& m, int r, float flow, const std::string& file = "ps.csv") {
    const int n = m.nreachps + 1;
    Array1<reachps_type> ps(n);
    for (int k = 1; k < n; ++k) ps(k) = m.reachps(k);
    m.reachps = std::move(ps);
    m.nreachps = n;
    m.reachps(n).reach_no = r;
    m.reachps(n).ps_flow = flow;
    m.reachps(n).file_name = file;
}

// A reach of 1,000 sq ft at 4.5 ft whose pump empties it into the outfall
// at 10 cfs, with 5 ft of water at 28.3 (1 mg/l) and two takers: the
// aquifer, booked before the routing (50 cu ft), and a withdrawal of 0.25
// cfs (450 cu ft, all the room left above 4 ft). As the pump draws the
// reach under the minimum depth the limiter cuts the withdrawal, and only
// the withdrawal: the aquifer has its 50 cu ft already. Every taker draws
// the reach's own concentration, so the concentration stays 28.3 however
// the cut falls. The pump stops at 3.6 ft.
TEST(ReachRouting, LimiterCutsOnlyWithdrawals) {
    for (bool beta : {false, true}) {
        Model m{beta ? beta_behaviours() : tavo_behaviours()};
        make_network(m, 1, {{1, 0}});
        set_mode(m, Mode::Basic);
        m.reach_par(1).width = 1.0f;  // 1,000 sq ft
        m.reach_state(1).depth = 4.5;
        m.reach_state(1).conc(1) = 28.3f;
        m.reach_step(1).lateral_out = 50.0f;
        m.reach_step(1).mass_in(1) = -50.0f * 28.3f;
        add_point_source(m, 1, -0.25f);
        hang_pump(m, 1, 1, 10.0f);
        complete(m);
        reach_step_begin(m);
        EXPECT_FLOAT_EQ(m.reachps(1).step_take, 450.0f);
        EXPECT_NEAR(m.routing.floor(1), -50.0f / 1800.0f, 1e-7f);  // the aquifer's rate
        float uncut = 0.0f;  // time before the cut, s
        float pumped = 0.0f;
        while (m.routing.elapsed < 1800.0f) {
            const float t = m.routing.elapsed;
            const float dt = reach_substep(m);
            pumped += dt * m.link_flow(1).flow;
            if (m.routing.lateral(1) == m.routing.lateral0(1)) uncut = t + dt;
            if (m.reach_state(1).depth < 3.6) m.pump(1).rate_out = 0.0f;
        }
        reach_step_end(m);
        const std::string what = beta ? "beta" : "tavo";
        ASSERT_GT(uncut, 0.0f) << what;
        ASSERT_LT(uncut, 1800.0f) << what;
        // Cut to what may not be cut: the aquifer's share.
        EXPECT_FLOAT_EQ(m.reach_step(1).lateral_in, m.routing.floor(1)) << what;
        const reachps_type& ps = m.reachps(1);
        EXPECT_NEAR(ps.ps_withdrawn, 0.25 * uncut, 1e-3) << what;
        EXPECT_NEAR(ps.ps_withdrawn + ps.ps_short, 450.0, 1e-3) << what;
        EXPECT_NEAR(m.reach_state(1).depth, 4.5 - (pumped + 50.0 + ps.ps_withdrawn) / 1000.0, 1e-5) << what;
        EXPECT_NEAR(m.reach_state(1).conc(1), 28.3f, 1e-4f) << what;
    }
}

// A withdrawal larger than its reach (100,000 cfs from 60,000 cu ft) takes
// what the reach holds above 4 ft after the aquifer's 5,000 cu ft, 15,000
// cu ft; a second withdrawal on the reach finds nothing left. The reach
// takes 2 cfs of inflow at 2 mg/l all day. First step: (28.3 x 60,000 -
// 28.3 x 20,000 + 56.6 x 3,600) / 43,600 = 30.6367; after it the reach
// stands at 4.36 ft every morning and gives the first source its 3,600 cu ft.
// The shortfall is reported once, at the end of the day.
TEST(ReachRouting, WithdrawalTakesNoMoreThanTheReachHoldsAboveItsMinimumDepth) {
    for (bool beta : {false, true}) {
        std::ostringstream out;
        Model m{beta ? beta_behaviours() : tavo_behaviours(), out};
        make_network(m, 1, {});
        set_mode(m, Mode::Basic);
        m.reach_state(1).conc(1) = 28.3f;
        add_point_source(m, 1, -1.0e5f, "intake.csv");
        add_point_source(m, 1, -1.0f, "small.csv");
        add_point_source(m, 1, 0.0f, "idle.csv");
        complete(m);
        m.date_text = "01/02/2000 ";
        const std::string what = beta ? "beta" : "tavo";
        for (int step = 1; step <= 48; ++step) {
            reset_step_inflows(m);
            reach_step_type& st = m.reach_step(1);
            st.lateral_in = 3600.0f;
            st.mass_in(1) = 3600.0f * 56.6f;
            if (step == 1) {
                st.lateral_out = 5000.0f;
                st.mass_in(1) -= 5000.0f * 28.3f;
            }
            reach_routing(m);
            if (step == 1) {
                EXPECT_FLOAT_EQ(m.reachps(1).step_take, 15000.0f) << what;
                EXPECT_EQ(m.reachps(2).step_take, 0.0f) << what;
                EXPECT_NEAR(m.reach_state(1).depth, 4.36, 1e-5) << what;
                EXPECT_NEAR(m.reach_state(1).conc(1), 30.6367f, 1e-3f) << what;
            }
            ASSERT_TRUE(std::isfinite(m.reach_state(1).conc(1))) << what << " step " << step;
        }
        EXPECT_NEAR(m.reach_state(1).depth, 4.36, 1e-4) << what;
        EXPECT_GT(m.reach_state(1).conc(1), 30.6367f) << what;
        EXPECT_LT(m.reach_state(1).conc(1), 56.6f) << what;
        const reachps_type& big = m.reachps(1);
        // Within the rounding of the reach's single-precision trial depths.
        EXPECT_NEAR(big.ps_withdrawn, 15000.0 + 47.0 * 3600.0, 10.0) << what;
        EXPECT_NEAR(big.ps_withdrawn + big.ps_short, 48.0 * 1.8e8, 1e3) << what;
        EXPECT_EQ(big.tot_ps_withdrawn, big.ps_withdrawn) << what;
        EXPECT_EQ(big.tot_ps_short, big.ps_short) << what;
        const reachps_type& small = m.reachps(2);
        EXPECT_LT(small.ps_withdrawn, 0.1) << what;
        EXPECT_NEAR(small.ps_withdrawn + small.ps_short, 48.0 * 1800.0, 0.01) << what;
        EXPECT_EQ(m.reachps(3).ps_short, 0.0) << what;

        report_reach_withdrawals(m);
        EXPECT_EQ(out.str(),
                  " warning: reach point source 1 (intake.csv, reach 1) withdrew " +
                      shortest(static_cast<float>(big.ps_withdrawn)) + " of the " +
                      shortest(static_cast<float>(big.ps_withdrawn + big.ps_short)) +
                      " cu ft it asked for on 01/02/2000: the reach held no more above its minimum depth\n"
                      " warning: reach point source 2 (small.csv, reach 1) withdrew " +
                      shortest(static_cast<float>(small.ps_withdrawn)) +
                      " of the 86400.0 cu ft it asked for on 01/02/2000: the reach held no more above its minimum "
                      "depth\n")
            << what;
        // The morning clears the day's volumes; the run's stay.
        reset_day_totals(m);
        EXPECT_EQ(m.reachps(1).ps_short, 0.0) << what;
        EXPECT_EQ(m.reachps(1).ps_withdrawn, 0.0) << what;
        EXPECT_GT(m.reachps(1).tot_ps_short, 0.0) << what;
    }
}

// A taker booked before the routing (the aquifer, a canal pumping back, a
// reservoir intake) has its water already: a reach below the minimum depth
// still gives it in full. A net inflow is never limited either.
TEST(ReachRouting, LimiterLeavesTheOtherTakersAlone) {
    for (bool beta : {false, true}) {
        Model m{beta ? beta_behaviours() : tavo_behaviours()};
        make_network(m, 2, {});
        m.nwq = 5;
        m.reach_state(1).depth = 3.0;
        m.reach_step(1).lateral_out = 1800.0f;  // 1 cfs out
        m.reach_step(1).mass_in(1) = -1800.0f;
        m.reach_state(2).depth = 2.0;
        m.reach_step(2).lateral_in = 18000.0f;  // 10 cfs in
        complete(m);
        reach_routing(m);
        EXPECT_NEAR(m.reach_state(1).depth, 3.0 - 0.18, 1e-5);
        EXPECT_EQ(m.reach_step(1).lateral_in, -1.0f);
        EXPECT_EQ(m.reach_step(1).mass_in(1), -1.0f);
        EXPECT_NEAR(m.reach_state(2).depth, 3.8, 1e-5);
        EXPECT_EQ(m.reach_step(2).lateral_in, 10.0f);
    }
}

// A reach that links draw below the minimum depth while a withdrawal still
// takes from it: the limiter halves the withdrawal away until the net
// outflow is the aquifer's alone. The halving closes on the aquifer's rate
// (-3.78 cfs with the withdrawal, -2.78 without) until the two are a unit in
// the last place apart; when the aquifer's rate ends in an odd digit, half
// that unit rounds back to the rate it came from, and the cut used to go on
// for ever. 100,000 sq ft at 4.5 ft; the aquifer takes 5,000 or 5,001 cu ft
// in the step, the withdrawal 1 cfs; a pump empties the reach at 1,000 cfs
// (0.2 ft in each sub-step of 20 s) until it stands below 3.6 ft, so that
// the limiter cuts from the fourth sub-step on.
TEST(ReachRouting, LimiterCutsToTheOtherTakersWhateverTheirLastDigit) {
    for (bool beta : {false, true}) {
        for (float aquifer : {5000.0f, 5001.0f}) {
            Model m{beta ? beta_behaviours() : tavo_behaviours()};
            make_network(m, 1, {{1, 0}});
            m.reach_par(1).width = 100.0f;
            m.reach_state(1).depth = 4.5;
            m.reach_step(1).lateral_out = aquifer;
            add_point_source(m, 1, -1.0f);
            hang_pump(m, 1, 1, 1000.0f);
            complete(m);
            reach_step_begin(m);
            const std::string what = (beta ? "beta, " : "tavo, ") + shortest(aquifer);
            const float floor = m.routing.floor(1);
            EXPECT_NEAR(floor, -aquifer / 1800.0f, 1e-6f) << what;
            float pumped = 0.0f;
            while (m.routing.elapsed < 1800.0f) {
                const float dt = reach_substep(m);
                pumped += dt * m.link_flow(1).flow;
                if (m.reach_state(1).depth < 3.6) m.pump(1).rate_out = 0.0f;
            }
            reach_step_end(m);
            EXPECT_EQ(m.reach_step(1).lateral_in, floor) << what;
            // The withdrawal ran the first three sub-steps.
            const reachps_type& ps = m.reachps(1);
            EXPECT_NEAR(ps.ps_withdrawn, 60.0, 1e-3) << what;
            EXPECT_NEAR(ps.ps_withdrawn + ps.ps_short, 1800.0, 1e-3) << what;
            // Within the rounding of the single-precision trial depths.
            EXPECT_NEAR(m.reach_state(1).depth, 4.5 - (pumped + aquifer + ps.ps_withdrawn) / 1.0e5, 1e-5) << what;
        }
    }
}

// A reservoir's diversion and its exchange (when the reach stands higher)
// take from the reach no more than it holds above 4 ft, the diversion
// first; the reservoir gains exactly the water and the mass the reach
// loses.
// Reach 1 holds 10,000 sq ft at 28.3; the diversion asks for 100 cfs
// (180,000 cu ft), the exchange 2 cfs per foot of head.
TEST(ReachRouting, ReservoirIntakesTakeWhatTheReachGives) {
    struct Case {
        double depth;  // reach 1, ft
        bool exchange;
        double diverted, exchanged;  // cu ft
    } cases[] = {
        {3.9, false, 0.0, 0.0},      // a dry reach gives nothing
        {4.0, false, 0.0, 0.0},
        {4.5, false, 5000.0, 0.0},   // all it has above 4 ft
        {4.5, true, 5000.0, 0.0},    // nothing left for the exchange
        {30.0, true, 180000.0, 80000.0},
    };
    for (bool beta : {false, true}) {
        for (const Case& c : cases) {
            Model m{beta ? beta_behaviours() : tavo_behaviours()};
            make_network(m, 1, {{1, 0}});
            set_mode(m, Mode::Basic);
            m.reach_state(1).depth = c.depth;
            m.reach_state(1).conc(1) = 28.3f;
            hang_pump(m, 1, 1, 0.0f);
            complete(m);
            m.link_flow(1).flow = 100.0f;
            m.nres = 1;
            allocate_reservoirs(m, 1);
            m.res_par(1).area = 1.0e5f;
            m.res_par(1).bottom_elev = 0.0f;
            m.res_state(1).depth = 2.0f;
            res_outlet_type& d = m.res_par(1).outlet(res_outlet::diversion);
            d.outlet_on = true;
            d.reach_no = 1;
            d.link = 1;
            d.par(2) = 1.0f;
            if (c.exchange) {
                res_outlet_type& e = m.res_par(1).outlet(res_outlet::exchange);
                e.outlet_on = true;
                e.reach_no = 1;
                e.par(2) = 2.0f;
            }
            const double reach0 = m.reach_state(1).depth * 10000.0;
            const double res0 = 2.0e5;
            reset_step_inflows(m);
            res_sta_exchanges(m);
            res_sta_routing(m);
            reach_routing(m);
            const std::string what = std::string(beta ? "beta" : "tavo") + " depth " + std::to_string(c.depth);
            const double reach1 = m.reach_state(1).depth * 10000.0;
            const double res1 = static_cast<double>(m.res_state(1).depth) * 1.0e5;
            const double moved = c.diverted + c.exchanged;
            // Within the rounding of the reach's single-precision trial depths.
            EXPECT_NEAR(reach0 - reach1, moved, 1e-5 * reach0) << what;
            EXPECT_NEAR(res1 - res0, moved, 1e-6 * res0 + 0.1) << what;
            double mass = 0.0;
            for (int l = 1; l <= 5; ++l) mass += static_cast<double>(m.res_state(1).conc(l, 1)) * 0.2 * res1;
            EXPECT_NEAR(mass, 28.3 * moved, 1e-5 * 28.3 * (moved + 1.0)) << what;
            // The reach's volume rounds in its single-precision trial depths.
            EXPECT_NEAR(m.reach_state(1).conc(1), 28.3f, 1e-4f * 28.3f) << what;
        }
    }
}

// A last sub-step that carries the routed time past 1,800 s takes only the
// rest of the step's lateral inflow: the reach gets exactly the 18,000 cu ft
// its sources gave, not 1,820 s of them.
TEST(ReachRouting, LateralInflowRunsOverTheStepAndNoLonger) {
    Model m;
    make_network(m, 2, {{1, 2}});
    for (int r = 1; r <= 2; ++r) m.reach_par(r).length = 2000.0f;
    m.reach_state(1).depth = 10.0;
    hang_pump(m, 1, 1, 0.0f);
    complete(m);
    m.link_flow(1).flow = 2200.0f;  // a first sub-step of 20 s, then 40 s
    m.reach_step(2).lateral_in = 18000.0f;
    reach_routing(m);
    EXPECT_EQ(m.routing.elapsed, 1820.0f);
    EXPECT_NEAR(m.reach_state(1).depth, 10.0, 1e-6);
    EXPECT_NEAR(m.reach_state(2).depth, 6.0 + 18000.0 / 20000.0, 1e-6);
}

// ---- point sources ----------------------------------------------------------------------

// The day's point source of a reach joins the step's inflow rates: a source
// brings its concentrations (to both layers of a two-layer run, its water
// once), a withdrawal takes the reach's own, and no more water than the
// reach holds above 4 ft; the water enters in every run, with or without
// water quality. The earlier build's join them alike, but for the lower
// layer, which it does not carry.
TEST(ReachRouting, PointSourcesJoinTheInflows) {
    struct Case {
        bool beta;
        Mode mode;
        double depth;
        float flow;
        float lateral, mass, mass_lower;  // rates after the start of the step
    } cases[] = {
        {false, Mode::Basic, 6.0, 2.0f, 2.0f, 2.0f * 56.6f, 0.0f},
        {false, Mode::Basic, 6.0, -2.0f, -2.0f, -20.0f, 0.0f},
        {false, Mode::Basic, 3.0, -2.0f, 0.0f, 0.0f, 0.0f},  // nothing above 4 ft to take
        {false, Mode::Basic, 4.1, -2.0f, -1000.0f / 1800.0f, -10000.0f / 1800.0f, 0.0f},  // 1,000 cu ft
        {false, Mode::Basic, 6.0, 0.0f, 0.0f, 0.0f, 0.0f},
        {false, Mode::None, 6.0, 2.0f, 2.0f, 0.0f, 0.0f},
        {false, Mode::None, 6.0, -2.0f, -2.0f, 0.0f, 0.0f},
        {false, Mode::TwoLayer, 6.0, 2.0f, 2.0f, 2.0f * 56.6f, 2.0f * 56.6f},
        {false, Mode::TwoLayer, 6.0, -2.0f, -2.0f, -20.0f, -8.0f},
        {true, Mode::Basic, 6.0, 2.0f, 2.0f, 2.0f * 56.6f, 0.0f},
        {true, Mode::Basic, 6.0, -2.0f, -2.0f, -20.0f, 0.0f},
        {true, Mode::Basic, 3.0, -2.0f, 0.0f, 0.0f, 0.0f},
        {true, Mode::None, 6.0, 2.0f, 2.0f, 0.0f, 0.0f},
        {true, Mode::TwoLayer, 6.0, 2.0f, 2.0f, 2.0f * 56.6f, 0.0f},
    };
    for (const Case& c : cases) {
        Model m{c.beta ? beta_behaviours() : tavo_behaviours()};
        make_network(m, 1, {});
        set_mode(m, c.mode);
        m.reach_state(1).depth = c.depth;
        m.reach_state(1).conc(1) = 10.0f;
        m.reach_state(1).conc_lower(1) = 4.0f;
        m.nreachps = 1;
        m.reachps.allocate(1);
        m.reachps(1).reach_no = 1;
        m.reachps(1).ps_flow = c.flow;
        m.reachps(1).ps_conc(1) = 56.6f;
        complete(m);
        reach_step_begin(m);
        const reach_step_type& st = m.reach_step(1);
        const std::string what = std::string(c.beta ? "beta" : "tavo") + " mode " +
                                 std::to_string(static_cast<int>(c.mode)) + " flow " + std::to_string(c.flow) +
                                 " depth " + std::to_string(c.depth);
        EXPECT_FLOAT_EQ(st.lateral_in, c.lateral) << what;
        if (m.nwq > 0) {
            // A source's mass enters as a rate; a withdrawal's leaves with
            // the water it draws, as an amount of the step.
            const float dt = m.dt_seconds;
            EXPECT_FLOAT_EQ(st.mass_in(1) * dt - st.mass_out(1), c.mass * dt) << what;
            EXPECT_FLOAT_EQ(st.mass_in_lower(1) * dt - st.mass_out_lower(1), c.mass_lower * dt) << what;
            if (c.flow < 0.0f) {
                EXPECT_FLOAT_EQ(static_cast<float>(st.drawn), -c.lateral * dt) << what;
            }
        }
    }
}

// ---- transport ---------------------------------------------------------------------------

// Reach 1 (10,000 sq ft) sends 100 cfs through a pump into the outfall and
// takes as much from its inflows: the residence time over the step sets the
// number of transport sub-steps. The outfall end, without water, sets none.
// A reach that would send out all it holds in one sub-step takes two: the
// rounding of one would take more mass out of it than it holds.
TEST(ReachRouting, TransportSubstepsFromTheResidenceTime) {
    struct Case {
        double depth;
        int want;
        bool warning;
    } cases[] = {
        {18.1, 1, false},     // 1,810 s
        {18.0, 2, false},     // 1,800 s: all it holds
        {9.0, 3, false},      // 900 s
        {6.0, 4, false},      // 600 s
        {0.001, 10000, true}, // 0.1 s: 18,001 sub-steps, capped
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Model m{tavo_behaviours(), out};
        make_network(m, 1, {{1, 0}});
        set_mode(m, Mode::Basic);
        m.reach_state(1).depth = c.depth;
        m.reach_step(1).lateral_in = 180000.0f;
        hang_pump(m, 1, 1, 100.0f);
        complete(m);
        out.str("");
        m.max_wq_substeps = 1;
        m.date_text = "01/02/2000 ";
        m.step_of_day = 7;
        reach_routing(m);
        EXPECT_EQ(m.max_wq_substeps, c.want) << c.depth;
        EXPECT_EQ(out.str().find("warning") != std::string::npos, c.warning) << c.depth;
        if (c.warning) {
            EXPECT_EQ(without_pump_lines(out.str()),
                      " warning: reach transport needs more than 10000 sub-steps in step 7 of 48 (03:00 to 03:30) of "
                      "01/02/2000: reach 1 holds as little as 10 cu ft in the step and passes 100 cfs out through its "
                      "links and boundaries; 10000 taken\n");
        }
    }
}

// A reach's outflows together, and its water as it changes through the
// step, set the transport sub-steps where the links one by one do not.
// Reach 1 holds 60,000 cu ft at 1 mg/l and takes clean water:
// - two pumps send 36,000 cu ft each to reaches 2 and 3 while 72,000 flow
//   in: each link carries less than the reach holds, together they carry
//   more. In one sub-step the reach would lose 72,000 cu ft of its 60,000
//   at 1 mg/l and go to -0.2 mg/l; in two it keeps (1 - 0.6)^2 = 0.16 mg/l.
// - a pump sends 180,000 cu ft to the outfall while 130,000 flow in: the
//   reach falls to 10,000 cu ft. Three residence times of the start volume
//   give four sub-steps, and the fourth would take 45,000 from 22,500; it
//   takes 14, the fewest that keep the last within what the reach then
//   holds.
TEST(ReachRouting, TransportSubstepsKeepEveryReachsOutflowsWithinItsWater) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> links;  // each with a pump of `pumped` cfs
        float pumped;
        float inflow;  // cu ft of clean water into reach 1 in the step
        int want;
        double conc;  // mg/l of reach 1 at the end, or below 0 for only not below zero
    } cases[] = {
        {"two outflows", {{1, 2}, {1, 3}}, 20.0f, 72000.0f, 2, 0.16},
        {"a reach that drains", {{1, 0}}, 100.0f, 130000.0f, 14, -1.0},
    };
    for (const Case& c : cases) {
        Model m;
        make_network(m, 3, c.links);
        set_mode(m, Mode::Basic);
        m.reach_state(1).conc(1) = kConcPerMgL;
        m.reach_step(1).lateral_in = c.inflow;
        for (int l = 1; l <= m.nreachcon; ++l) hang_pump(m, l, l, c.pumped);
        complete(m);
        m.max_wq_substeps = 1;
        reach_routing(m);
        EXPECT_EQ(m.max_wq_substeps, c.want) << c.what;
        const float conc = m.reach_state(1).conc(1) / kConcPerMgL;
        EXPECT_GE(conc, 0.0f) << c.what;
        if (c.conc >= 0.0) {
            EXPECT_NEAR(conc, c.conc, 1e-5) << c.what;
        }
    }
}

// Water the takers draw from a reach before the routing (a withdrawal
// here) leaves it first with its mass: the reach's 60,000 cu ft at 1 mg/l
// give 9,000 to the withdrawal, then a pump sends 45,000 of the 51,000 left
// to the outfall in one sub-step while 54,000 cu ft of clean water come in.
// What stays, 6,000 cu ft at 1 mg/l, mixes into 60,000: 0.1 mg/l, and the
// withdrawal and the outfall take 9,000 and 45,000 at 1 mg/l.
TEST(ReachRouting, WaterTheTakersDrewLeavesFirst) {
    Model m;
    make_network(m, 1, {{1, 0}});
    set_mode(m, Mode::Basic);
    m.reach_state(1).conc(1) = kConcPerMgL;
    m.reach_step(1).lateral_in = 54000.0f;
    hang_pump(m, 1, 1, 25.0f);
    m.nreachps = 1;
    m.reachps.allocate(1);
    m.reachps(1).reach_no = 1;
    m.reachps(1).ps_flow = -5.0f;
    complete(m);
    reach_routing(m);
    EXPECT_EQ(m.max_wq_substeps, 1);
    EXPECT_NEAR(m.reach_state(1).volume, 60000.0, 0.01);
    EXPECT_NEAR(m.reach_state(1).conc(1) / kConcPerMgL, 0.1, 1e-6);
    EXPECT_NEAR(m.reachps(1).ps_load_withdrawn(1), 9000.0 * kConcPerMgL, 0.01);
    EXPECT_NEAR(m.reachcon(1).load_sum(1), 45000.0 * kConcPerMgL, 0.05);
}

// One transport sub-step by hand. Reach 1 (60,000 cu ft at 1 mg/l) loses
// 10 cfs to the outfall at its own concentration and gains 10 cfs of
// inflow at 2 mg/l: (28.3 x 60,000 + (566 - 283) x 1,800) / 60,000 =
// 36.79. Reach 2 takes 5 cfs back from the outfall, which brings water and
// no mass: 28.3 x 60,000 / 69,000. Reach 3, dry, keeps its concentration.
TEST(ReachRouting, TransportByHand) {
    Model m;
    make_network(m, 3, {{1, 0}, {2, 0}});
    set_mode(m, Mode::Basic);
    m.reach_state(3).depth = 0.0;
    for (int r = 1; r <= 3; ++r) m.reach_state(r).conc(1) = 28.3f;
    m.reach_state(3).conc(2) = 7.0f;
    m.reach_step(1).lateral_in = 18000.0f;
    m.reach_step(1).mass_in(1) = 18000.0f * 56.6f;
    hang_pump(m, 1, 1, 10.0f);
    hang_pump(m, 2, 2, -5.0f);
    complete(m);
    m.max_wq_substeps = 1;
    reach_routing(m);
    EXPECT_EQ(m.max_wq_substeps, 1);
    // Volumes within the single-precision rounding of the depths.
    EXPECT_NEAR(m.reach_state(1).volume, 60000.0, 0.5);
    EXPECT_NEAR(m.reach_state(1).conc(1), 36.79f, 1e-3f);
    EXPECT_NEAR(m.reach_step(1).dmass(1), 283.0f, 1e-3f);
    const double v2 = m.reach_state(2).volume;
    EXPECT_NEAR(v2, 69000.0, 0.5);
    EXPECT_NEAR(m.reach_state(2).conc(1), 28.3 * 60000.0 / v2, 1e-5);
    EXPECT_EQ(m.reach_state(3).conc(1), 28.3f);
    EXPECT_EQ(m.reach_state(3).conc(2), 7.0f);
    EXPECT_NEAR(m.reach_day(1).conc_sum(1), 1800.0 * 36.79, 0.2);
}

// A step whose first routing sub-step is 20 s ends after 1,820 s: the pump
// moved 18,200 cu ft of reach 1's water, and the constituents go with that
// water. Reach 1 drains without changing its concentration, and reach 2
// and the link's day load get 18,200 cu ft at reach 1's concentration.
TEST(ReachRouting, ConstituentsMoveWithTheWaterOfAnOvershootingStep) {
    Model m;
    make_network(m, 2, {{1, 2}});
    set_mode(m, Mode::Basic);
    for (int r = 1; r <= 2; ++r) m.reach_par(r).length = 2000.0f;
    m.reach_state(1).depth = 10.0;
    m.reach_state(1).conc(1) = 28.3f;
    hang_pump(m, 1, 1, 10.0f);
    complete(m);
    m.link_flow(1).flow = 2200.0f;  // a first sub-step of 20 s, then 40 s
    reach_routing(m);
    ASSERT_EQ(m.routing.elapsed, 1820.0f);
    // Within the single-precision rounding of the reach depths.
    EXPECT_NEAR(m.reach_state(1).conc(1), 28.3f, 2e-4f);
    EXPECT_NEAR(m.reachcon(1).load_sum(1), 18200.0 * 28.3, 0.05);
    const double v2 = m.reach_state(2).depth * 20000.0;
    EXPECT_NEAR(v2, 120000.0 + 18200.0, 0.5);
    EXPECT_NEAR(m.reach_state(2).conc(1) * v2, 18200.0 * 28.3, 0.1);
}

// Three transport sub-steps by hand: reach 1 (90,000 cu ft, clean) sends
// 100 cfs to the outfall and takes 150 cfs at 28.3, so its volume grows to
// 180,000 cu ft, by 30,000 in each 600-s sub-step. Each sub-step mixes into
// the volume the reach has at its end, from the one at its start:
//   1: (0 x 90,000 + 4,245 x 600) / 120,000 = 21.225
//   2: (21.225 x 120,000 + (4,245 - 2,122.5) x 600) / 150,000 = 25.47
//   3: (25.47 x 150,000 + (4,245 - 2,547) x 600) / 180,000 = 26.885
TEST(ReachRouting, TransportSubstepsFollowTheVolumeByHand) {
    Model m;
    make_network(m, 1, {{1, 0}});
    set_mode(m, Mode::Basic);
    m.reach_state(1).depth = 9.0;
    m.reach_step(1).lateral_in = 270000.0f;
    m.reach_step(1).mass_in(1) = 270000.0f * 28.3f;
    hang_pump(m, 1, 1, 100.0f);
    complete(m);
    m.max_wq_substeps = 1;
    reach_routing(m);
    EXPECT_EQ(m.max_wq_substeps, 3);
    EXPECT_EQ(m.routing.elapsed, 1800.0f);
    EXPECT_NEAR(m.reach_state(1).volume, 180000.0, 2.0);
    EXPECT_NEAR(m.reach_state(1).conc(1), 26.885f, 2e-4f);
    EXPECT_NEAR(m.reach_step(1).dmass(1), 4245.0f - 2547.0f, 0.05f);  // the last sub-step's rate
}

// Both layers move with the same water; each takes its own inflows. Reach 1
// (60,000 cu ft) loses 10 cfs and gains 10 cfs carrying 20 (upper) and 30
// (lower): upper 10 + (200 - 100) x 0.03 = 13, lower 5 + (300 - 50) x 0.03
// = 12.5. The earlier build carries no lower layer.
TEST(ReachRouting, TwoLayerTransport) {
    for (bool beta : {false, true}) {
        Model m{beta ? beta_behaviours() : tavo_behaviours()};
        make_network(m, 1, {{1, 0}});
        set_mode(m, Mode::TwoLayer);
        m.reach_state(1).conc(3) = 10.0f;
        m.reach_state(1).conc_lower(3) = 5.0f;
        m.reach_step(1).lateral_in = 18000.0f;
        m.reach_step(1).mass_in(3) = 18000.0f * 20.0f;
        m.reach_step(1).mass_in_lower(3) = 18000.0f * 30.0f;
        hang_pump(m, 1, 1, 10.0f);
        complete(m);
        reach_routing(m);
        EXPECT_NEAR(m.reach_state(1).conc(3), 13.0f, 1e-4f);
        EXPECT_NEAR(m.reach_state(1).conc_lower(3), beta ? 5.0f : 12.5f, 1e-4f);
        EXPECT_NEAR(m.reach_day(1).conc_sum_lower(3), beta ? 0.0f : 1800.0f * 12.5f, 0.5f);
    }
}

// ---- a closed network ------------------------------------------------------------------

// Four reaches in a ring, started at different stages, with friction: no
// water leaves, so the network keeps its volume over a month (the single-
// precision trial depth of each sub-step rounds it), and a constituent that
// does not decay keeps its mass as it spreads.
TEST(ReachRouting, ClosedNetworkKeepsItsWaterAndMass) {
    Model m;
    make_network(m, 4, {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}});
    set_mode(m, Mode::Basic);
    const double depth[] = {6.0, 5.0, 7.5, 6.5};
    for (int r = 1; r <= 4; ++r) {
        m.reach_state(r).depth = depth[r - 1];
        m.reach_par(r).friction = 0.03f;
        m.reach_par(r).bottom_elev = -0.5f * static_cast<float>(r);
    }
    m.reach_par(3).width = 25.0f;
    m.reach_state(1).conc(5) = 100.0f;
    complete(m);
    auto mass = [&] {
        double s = 0.0;
        for (int r = 1; r <= 4; ++r)
            s += m.reach_state(r).conc(5) * m.reach_state(r).depth * m.reach_par(r).width * m.reach_par(r).length;
        return s;
    };
    const double volume0 = total_volume(m), mass0 = mass();
    for (int step = 1; step <= 48 * 30; ++step) {
        reach_routing(m);
        if (step == 96) {
            EXPECT_NEAR(mass(), mass0, 1e-5 * mass0);
            EXPECT_GT(m.reach_state(3).conc(5), 1.0f);  // it has spread
        }
    }
    EXPECT_NEAR(total_volume(m), volume0, 1e-5 * volume0);
    EXPECT_NEAR(mass(), mass0, 1e-4 * mass0);
}

// ---- sub-steps on threads ------------------------------------------------------------

// The sub-steps of a step on several threads compute every link, structure,
// boundary and reach as one thread does, and merge the sub-step's limits so
// that the same link sets them.

// A tree of 511 reaches, each draining to the reach of half its number
// (reach 1 to the outfall), of varied lengths, widths, beds and inflows,
// with friction, pumps on two links (or on every other link, more links
// than a thread's share), cross links that close loops and a boundary on
// reach 1.
void make_tree(Model& m, Mode mode, bool pumps_on_half) {
    constexpr int kReaches = 511;
    std::vector<std::pair<int, int>> links;
    for (int r = 1; r <= kReaches; ++r) links.push_back({r, r / 2});
    for (int r = 20; r + 1 <= kReaches; r += 37) links.push_back({r, r + 1});
    make_network(m, kReaches, links);
    set_mode(m, mode);
    for (int r = 1; r <= kReaches; ++r) {
        reach_par_type& p = m.reach_par(r);
        // Short reaches here and there set the sub-step.
        p.length = r % 97 == 0 ? 700.0f + static_cast<float>(r) : 2000.0f + 150.0f * static_cast<float>(r % 11);
        p.width = 8.0f + static_cast<float>(r % 5);
        p.bottom_elev = 0.01f * static_cast<float>(r % 23);
        p.friction = 0.025f + 0.001f * static_cast<float>(r % 7);
        m.reach_state(r).depth = 5.0 + 0.1 * (r % 17);
        for (int k = 1; k <= m.nwq; ++k) m.reach_state(r).conc(k) = static_cast<float>(k + r % 9);
    }
    hang_pump(m, 1, 40, 3.0f);
    hang_pump(m, 2, 301, -2.0f);
    if (pumps_on_half)
        for (int l = 2, s = 3; l <= m.nreachcon; l += 2)
            if (l != 40) hang_pump(m, s++, l, l % 4 == 0 ? 0.5f : -0.4f);
    add_boundary(m, 5.2f);
    complete(m);
}

struct TreeState {
    std::vector<double> depth;
    std::vector<double> flow;
    std::vector<float> conc;
    std::string console;
    long long substeps = 0;
};

// The tree routed for `steps` steps with the sub-steps on `threads`
// threads: its depths, link, structure and boundary flows and
// concentrations after every step, and the console (the pumps' lines).
TreeState route_tree(int threads, Mode mode, int steps, bool pumps_on_half = false) {
    std::ostringstream out;
    Model m{tavo_behaviours(), out};
    make_tree(m, mode, pumps_on_half);
    m.threads = threads;
    TreeState s;
    for (int step = 1; step <= steps; ++step) {
        reset_step_inflows(m);
        for (int r = 1; r <= m.nreach; ++r) {
            m.reach_step(r).lateral_in = 900.0f * static_cast<float>((r * step) % 7) - 1200.0f;
            for (int k = 1; k <= m.nwq; ++k) m.reach_step(r).mass_in(k) = 50.0f * static_cast<float>(k);
        }
        reach_routing(m);
        for (int r = 1; r <= m.nreach; ++r) {
            s.depth.push_back(m.reach_state(r).depth);
            for (int k = 1; k <= m.nwq; ++k) s.conc.push_back(m.reach_state(r).conc(k));
        }
        for (int l = 1; l <= m.nreachcon; ++l) {
            const link_flow_type& f = m.link_flow(l);
            s.flow.insert(s.flow.end(), {f.flow, f.new_flow, f.step_flow, f.structure_flow});
        }
        for (int k = 1; k <= m.npumps; ++k) s.flow.push_back(m.pump(k).flow);
        s.flow.insert(s.flow.end(), {m.trans(1).bc_flow, m.trans(1).step_bc_flow, m.dt_sub_last});
    }
    s.console = out.str();
    s.substeps = m.routing.run_substeps;
    return s;
}

TEST(ReachRouting, SubstepsOnThreadsAsOnOne) {
    for (bool pumps_on_half : {false, true}) {
        const TreeState one = route_tree(1, Mode::Basic, 2, pumps_on_half);
        for (int threads : {2, 3, 8}) {
            const TreeState many = route_tree(threads, Mode::Basic, 2, pumps_on_half);
            EXPECT_TRUE(many.depth == one.depth) << threads << " threads, pumps on half " << pumps_on_half;
            EXPECT_TRUE(many.flow == one.flow) << threads << " threads, pumps on half " << pumps_on_half;
            EXPECT_TRUE(many.conc == one.conc) << threads << " threads, pumps on half " << pumps_on_half;
            EXPECT_EQ(many.console, one.console) << threads << " threads, pumps on half " << pumps_on_half;
        }
        EXPECT_GT(one.substeps, 2 * 45);  // the short reaches set sub-steps shorter than 40 s
    }
}

// Links 100 and 200 of a chain join the shortest reaches: both allow the
// same sub-step, far too short, and the run stops naming link 100 however
// the links are split between threads.
TEST(ReachRouting, TheFirstOfLinksThatTieForTheShortestSubstepIsNamed) {
    auto stop_text = [](int threads) {
        std::ostringstream out;
        Model m{tavo_behaviours(), out};
        std::vector<std::pair<int, int>> links;
        for (int r = 1; r < 300; ++r) links.push_back({r, r + 1});
        make_network(m, 300, links);
        for (int r : {100, 101, 200, 201}) m.reach_par(r).length = 10.0f;
        for (int r = 1; r <= 300; ++r) m.reach_state(r).depth = 1.0e7;
        complete(m);
        m.threads = threads;
        EXPECT_THROW(reach_routing(m), StopRun) << threads << " threads";
        return out.str();
    };
    const std::string one = stop_text(1);
    EXPECT_THAT(one, HasSubstr(" link         100 from reach         100 to reach         101 allows"));
    for (int threads : {2, 3, 8}) EXPECT_EQ(stop_text(threads), one) << threads << " threads";
}

}  // namespace
}  // namespace tavo

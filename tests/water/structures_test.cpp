// The flow rules of weirs, pumps, culverts and gates, and their flows
// taking the place of the link flow in routing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/init_numerics.h"
#include "core/model.h"
#include "input/input.h"
#include "test_support.h"
#include "water/water.h"

namespace tavo {
namespace {

// Two reaches of 10,000 sq ft on beds at -10 ft and 0 ft, in January, with
// one structure of each kind between them; stages are set by the tests.
struct Structures : ::testing::Test {
    std::ostringstream out;
    Model m{tavo_behaviours(), out};

    void SetUp() override {
        m.grav = 32.2f;
        m.month = 1;
        m.dt_sub = 40.0f;
        m.nreach = 2;
        allocate_reaches(m, 2);
        m.reach_par(1).bottom_elev = -10.0f;
        for (int r = 1; r <= 2; ++r) {
            m.reach_par(r).length = 1000.0f;
            m.reach_par(r).width = 10.0f;
        }
        m.nweirs = m.npumps = m.nculverts = m.ngates = 1;
        m.weir.allocate(1);
        m.pump.allocate(1);
        m.culvert.allocate(1);
        m.gate.allocate(1);
    }
    void stages(float h1, float h2) {
        m.reach_state(1).depth = h1 + 10.0;
        m.reach_state(2).depth = h2;
    }
};

// Weir from 1 to 2, coefficient 3 and crest length 10 (30 per ft^1.5),
// crest at 2 ft in January and 5 ft in July.
TEST_F(Structures, WeirByMonthOrientationAndOutfall) {
    struct Case {
        const char* what;
        float h_up, h_dn;
        int month, direction;
        bool outfall;
        float want;
    } cases[] = {
        {"both below the crest", 1.0f, 1.5f, 1, 1, false, 0.0f},
        {"2 ft over the crest", 4.0f, 1.0f, 1, 1, false, 30.0f * 2.0f * 1.4142135f},
        {"both over: heads 3 and 1", 5.0f, 3.0f, 1, 1, false, 30.0f * 2.0f * 1.4142135f},
        {"only downstream over: back over the crest", 1.0f, 6.0f, 1, 1, false, -30.0f * 4.0f * 2.0f},
        {"against its link", 4.0f, 1.0f, 1, -1, false, -30.0f * 2.0f * 1.4142135f},
        {"the July crest stands above both", 4.0f, 1.0f, 7, 1, false, 0.0f},
        {"July, 1 ft over", 6.0f, 1.0f, 7, 1, false, 30.0f},
        // No crest: the stage over the tailwater of 0 ft, whatever reach 2 holds.
        {"to the outfall", 4.0f, 9.0f, 1, 1, true, 30.0f * 4.0f * 2.0f},
    };
    for (const Case& c : cases) {
        weir_type& w = m.weir(1);
        w = weir_type{};
        w.from_reach = 1;
        w.to_reach = c.outfall ? 0 : 2;
        w.outfall = c.outfall;
        w.direction = c.direction;
        w.weir_coef = 3.0f;
        w.crest_length = 10.0f;
        w.crest_elev.fill(2.0f);
        w.crest_elev(7) = 5.0f;
        if (c.outfall) w.crest_elev.fill(-99999.0f);
        m.month = c.month;
        stages(c.h_up, c.h_dn);
        structure_weir(m);
        EXPECT_NEAR(w.flow, c.want, 1e-4f) << c.what;
    }
}

// Pump from 1 to 2: pumps in (2 cfs from 2 into 1) while reach 1 is below
// 8 ft and reach 2 above 3 ft, out (7 cfs from 1 into 2) while reach 2 is
// below 6 ft and reach 1 above 4 ft. One pump runs through the cases in
// turn: a sub-step whose conditions fail turns it off, whatever it did
// before.
TEST_F(Structures, PumpSwitchesOnEachThreshold) {
    pump_type& p = m.pump(1);
    p.from_reach = 1;
    p.to_reach = 2;
    p.direction = 1;
    p.rate_in = 2.0f;
    p.rate_out = 7.0f;
    p.in_from_max.fill(8.0f);
    p.in_to_min.fill(3.0f);
    p.out_to_max.fill(6.0f);
    p.out_from_min.fill(4.0f);
    struct Case {
        const char* what;
        float h_f, h_t;
        bool outfall;
        int direction;
        bool in, out;
        float flow;
    } cases[] = {
        {"both ways: rate out less rate in", 5.0f, 5.0f, false, 1, true, true, 5.0f},
        {"from-reach too high to pump in", 9.0f, 5.0f, false, 1, false, true, 7.0f},
        {"from-reach too low to pump out", 3.0f, 5.0f, false, 1, true, false, -2.0f},
        {"to-reach too low to pump in", 5.0f, 2.0f, false, 1, false, true, 7.0f},
        {"to-reach too high to pump out", 5.0f, 7.0f, false, 1, true, false, -2.0f},
        {"neither", 9.0f, 7.0f, false, 1, false, false, 0.0f},
        {"against its link", 3.0f, 5.0f, false, -1, true, false, 2.0f},
        // The outfall stands at 0 ft, below the 3 ft pump-in level: an
        // outfall pump pumps in on its from-reach alone.
        {"to the outfall", 3.0f, 9.0f, true, 1, true, false, -2.0f},
    };
    for (const Case& c : cases) {
        p.to_reach = c.outfall ? 0 : 2;
        p.outfall = c.outfall;
        p.direction = c.direction;
        stages(c.h_f, c.h_t);
        structure_pump(m);
        EXPECT_EQ(p.pump_on_in, c.in) << c.what;
        EXPECT_EQ(p.pump_on_out, c.out) << c.what;
        EXPECT_EQ(p.flow, c.flow) << c.what;
    }
    // One line per pump and sub-step in the pump log, none on the console:
    // pumping in, flow, from and to stages (0 ft for the outfall), written
    // in one piece when the step ends.
    EXPECT_EQ(out.str(), "");
    test::TempDir d;
    m.pump_log = create_output((d.path() / "pump_log.txt").string());
    write_pump_log(m);
    EXPECT_TRUE(m.pump_records.empty());
    m.pump_log.close();
    const auto lines = test::lines_of(d.read("pump_log.txt"));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "  T             5.0             5.0             5.0");
    EXPECT_EQ(lines[7], "  T            -2.0             3.0             0.0");
}

// Culvert from 1 to 2, invert 0 ft, 4 ft high, coefficient 2:
// Q = 2 y sqrt(64.4 dH) on the end levels floored at the invert, y the mean
// barrel depth with each end capped at the top.
TEST_F(Structures, CulvertLawBothWaysFullAndToTheOutfall) {
    struct Case {
        const char* what;
        float h1, h2;
        int direction;
        bool outfall;
        float want;
    } cases[] = {
        // y = 0.5 x (3 + 1) = 2, dH = 2: 4 sqrt(128.8)
        {"downhill", 3.0f, 1.0f, 1, false, 45.396035f},
        {"uphill", 1.0f, 3.0f, 1, false, -45.396035f},
        {"against its link", 3.0f, 1.0f, -1, false, -45.396035f},
        // y = 4 (both ends above the top), dH = 4: 8 sqrt(257.6)
        {"barrel full", 10.0f, 6.0f, 1, false, 128.39938f},
        // the lower end counts at the invert: y = 1, dH = 2
        {"outlet below the invert", 2.0f, -3.0f, 1, false, 22.698018f},
        {"both ends below the invert", -1.0f, -2.0f, 1, false, 0.0f},
        // tailwater -99999 ft: y = 0.5 x 3, dH = 3: 3 sqrt(193.2)
        {"to the outfall", 3.0f, 9.0f, 1, true, 41.698921f},
    };
    for (const Case& c : cases) {
        culvert_type& k = m.culvert(1);
        k = culvert_type{};
        k.from_reach = 1;
        k.to_reach = c.outfall ? 0 : 2;
        k.outfall = c.outfall;
        k.tailwater = c.outfall ? -99999.0f : 0.0f;
        k.direction = c.direction;
        k.invert_elev = 0.0f;
        k.culvert_height = 4.0f;
        k.culvert_coef = 2.0f;
        stages(c.h1, c.h2);
        structure_culvert(m);
        EXPECT_NEAR(k.flow, c.want, 2e-4f) << c.what;
    }
}

// Gate from 1 to 2 opening at 0.01 ft/s up to 1 ft while reach 1 is above
// 5 ft and reach 2 below 3 ft, closing at 0.005 ft/s while reach 1 is below
// 4 ft; 40-s sub-steps.
TEST_F(Structures, GateOpensAndClosesAtItsSpeedWithinItsLimits) {
    gate_type& g = m.gate(1);
    g.from_reach = 1;
    g.to_reach = 2;
    g.direction = 1;
    g.gate_width = 10.0f;
    g.open_rate = 0.01f;
    g.close_rate = 0.005f;
    g.max_opening = 1.0f;
    g.open_above.fill(5.0f);
    g.open_tail_below.fill(3.0f);
    g.close_below.fill(4.0f);
    g.open_above(2) = 100.0f;  // no opening in February
    struct Step {
        const char* what;
        float h_up, h_dn;
        int month;
        float opening;
    } steps[] = {
        {"opens", 6.0f, 2.0f, 1, 0.4f},
        {"opens on", 6.0f, 2.0f, 1, 0.8f},
        {"reaches its largest opening", 6.0f, 2.0f, 1, 1.0f},
        {"and stays there", 6.0f, 2.0f, 1, 1.0f},
        {"tail too high to open: holds", 6.0f, 3.5f, 1, 1.0f},
        {"between the levels: holds", 4.5f, 2.0f, 1, 1.0f},
        {"February's level is not reached: holds", 6.0f, 2.0f, 2, 1.0f},
        {"closes", 3.5f, 2.0f, 1, 0.8f},
        {"closes on", 3.5f, 2.0f, 1, 0.6f},
        {"closes on", 3.5f, 2.0f, 1, 0.4f},
        {"closes on", 3.5f, 2.0f, 1, 0.2f},
        {"shut", 3.5f, 2.0f, 1, 0.0f},
        {"and no further", 3.5f, 2.0f, 1, 0.0f},
    };
    for (const Step& s : steps) {
        m.month = s.month;
        stages(s.h_up, s.h_dn);
        structure_gate(m);
        EXPECT_NEAR(g.opening, s.opening, 1e-6f) << s.what;
        EXPECT_GE(g.opening, 0.0f) << s.what;
    }
}

// Gate flows at a fixed opening: Q = 2.356 x opening x width x sqrt(64.4 dH),
// dH between the levels above the sill on either side, a quarter of any
// flow above 2,000 cfs.
TEST_F(Structures, GateFlowAboveItsSillWithItsSoftCap) {
    struct Case {
        const char* what;
        float h_up, h_dn, sill, opening, width;
        int direction;
        bool outfall;
        float want;
    } cases[] = {
        // 2.356 x 0.5 x 4 = 4.712
        {"4 ft of head", 5.0f, 1.0f, 0.0f, 0.5f, 4.0f, 1, false, 4.712f * 16.049922f},
        {"downstream below the sill", 5.0f, 1.0f, 2.0f, 0.5f, 4.0f, 1, false, 4.712f * 13.899640f},
        {"upstream below the sill: back through", 1.0f, 3.0f, 2.0f, 0.5f, 4.0f, 1, false, -4.712f * 8.0249611f},
        {"both below the sill", 1.0f, 0.5f, 2.0f, 0.5f, 4.0f, 1, false, 0.0f},
        {"against its link", 5.0f, 1.0f, 0.0f, 0.5f, 4.0f, -1, false, -4.712f * 16.049922f},
        {"shut", 5.0f, 1.0f, 0.0f, 0.0f, 4.0f, 1, false, 0.0f},
        // tailwater 0 ft, whatever reach 2 holds
        {"to the outfall", 4.0f, 9.0f, -1.0f, 0.5f, 4.0f, 1, true, 4.712f * 16.049922f},
        // raw 2.356 x 50 x sqrt(644) = 2,989.43: 2,000 + 989.43 / 4
        {"over 2,000 cfs", 10.0f, 0.0f, 0.0f, 2.0f, 25.0f, 1, false, 2247.357f},
        {"over 2,000 cfs, back", 0.0f, 10.0f, 0.0f, 2.0f, 25.0f, 1, false, -2247.357f},
    };
    for (const Case& c : cases) {
        gate_type& g = m.gate(1);
        g = gate_type{};
        g.from_reach = 1;
        g.to_reach = c.outfall ? 0 : 2;
        g.has_bc_file = c.outfall;
        g.direction = c.direction;
        g.sill_elev = c.sill;
        g.gate_width = c.width;
        g.opening = c.opening;
        g.max_opening = 10.0f;
        g.open_above.fill(1.0e6f);
        g.close_below.fill(-1.0e6f);
        stages(c.h_up, c.h_dn);
        structure_gate(m);
        EXPECT_EQ(g.opening, c.opening) << c.what;
        EXPECT_NEAR(g.flow, c.want, 2e-3f) << c.what;
    }
}

// Routing moves through the link exactly its structures' flows. Reach 1
// (stage 6 ft) and reach 2 (5 ft) joined by link 1 to 2 carrying a weir
// (crest 4 ft: 30 x 1 = 30 cfs), a culvert hung against the link (its own
// flow from 2 to 1 is -2 x 5.5 x sqrt(64.4) = -88.27457), a gate opening
// to 0.4 ft in the sub-step (2.356 x 0.4 x sqrt(64.4) = 7.562723) and a
// pump of 5 cfs.
TEST_F(Structures, StructureFlowsTakeThePlaceOfTheLinkFlowInRouting) {
    test::TempDir project;
    project.write("output/.keep", "");
    m.project_dir = project.dir();
    init_timesteps(m);
    m.reach_min_depth = 4.0f;
    m.nreachcon = 1;
    allocate_links(m, 1);
    m.reachcon(1).from_reach = 1;
    m.reachcon(1).to_reach = 2;
    weir_type& w = m.weir(1);
    w.from_reach = 1;
    w.to_reach = 2;
    w.weir_coef = 3.0f;
    w.crest_length = 10.0f;
    w.crest_elev.fill(4.0f);
    culvert_type& c = m.culvert(1);
    c.from_reach = 2;
    c.to_reach = 1;
    c.culvert_height = 10.0f;
    c.culvert_coef = 2.0f;
    gate_type& g = m.gate(1);
    g.from_reach = 1;
    g.to_reach = 2;
    g.gate_width = 1.0f;
    g.open_rate = 0.01f;
    g.max_opening = 1.0f;
    g.open_above.fill(0.0f);
    g.open_tail_below.fill(100.0f);
    pump_type& p = m.pump(1);
    p.from_reach = 1;
    p.to_reach = 2;
    p.rate_out = 5.0f;
    p.out_to_max.fill(100.0f);
    p.out_from_min.fill(-100.0f);
    p.in_from_max.fill(-100.0f);
    init_reach_segments(m);
    ASSERT_EQ(m.culvert(1).direction, -1);
    // Reach 1 on a bed at 2 ft: depths 4 and 5 ft let the waves allow 40 s.
    m.reach_par(1).bottom_elev = 2.0f;
    m.reach_state(1).depth = 4.0;
    m.reach_state(2).depth = 5.0;

    reach_step_begin(m);
    EXPECT_EQ(reach_substep(m), 40.0f);
    const float q = 30.0f + 88.27457f + 7.562723f + 5.0f;
    EXPECT_NEAR(m.link_flow(1).structure_flow, q, 1e-3f);
    EXPECT_EQ(m.link_flow(1).flow, m.link_flow(1).structure_flow);
    EXPECT_NEAR(m.reach_state(1).depth, 4.0 - 40.0 * q / 10000.0, 1e-5);
    EXPECT_NEAR(m.reach_state(2).depth, 5.0 + 40.0 * q / 10000.0, 1e-5);
}

}  // namespace
}  // namespace tavo

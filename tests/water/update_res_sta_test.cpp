// Reservoir outlets and the layered routing of reservoirs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/files.h"
#include "core/init_numerics.h"
#include "core/model.h"
#include "input/input.h"
#include "test_support.h"
#include "water/water.h"

namespace tavo {
namespace {

// Two reservoirs of 1,000,000 sq ft on a bed at 10 ft, reservoir 1 standing
// 2 ft deep (surface at 12 ft) with bottom-layer concentrations 2 and 4;
// three reaches on a bed at 5 ft, 2 ft deep (stage 7 ft), carrying 3 and 6
// (lower layer 30 and 60); one link. June.
struct Outlets : ::testing::Test {
    Model m;
    void SetUp() override {
        init_timesteps(m);
        m.month = 6;
        m.nwq = 2;
        m.nreach = 3;
        allocate_reaches(m, 3);
        for (int r = 1; r <= 3; ++r) {
            m.reach_par(r).bottom_elev = 5.0f;
            m.reach_par(r).area = 1.0e5f;  // the intakes take what they ask
            m.reach_state(r).depth = 2.0;
            m.reach_state(r).conc(1) = 3.0f;
            m.reach_state(r).conc(2) = 6.0f;
            m.reach_state(r).conc_lower(1) = 30.0f;
            m.reach_state(r).conc_lower(2) = 60.0f;
            m.reach_wq(r).wq_par.lower_layer_frac() = 0.25f;
        }
        m.nreachcon = 1;
        allocate_links(m, 1);
        m.reachcon(1).from_reach = 1;
        m.reachcon(1).to_reach = 2;
        m.nres = 2;
        allocate_reservoirs(m, 2);
        for (int n = 1; n <= 2; ++n) {
            m.res_par(n).area = 1.0e6f;
            m.res_par(n).bottom_elev = 10.0f;
        }
        m.res_state(1).depth = 2.0f;
        for (int l = 1; l <= 4; ++l) m.res_state(1).conc(l, 1) = 100.0f;  // only the bottom layer leaves
        m.res_state(1).conc(5, 1) = 2.0f;
        m.res_state(1).conc(5, 2) = 4.0f;
    }
    res_outlet_type& outlet(int kind, int reach = 0) {
        res_outlet_type& o = m.res_par(1).outlet(kind);
        o.outlet_on = true;
        o.reach_no = reach;
        return o;
    }
    // A crest outlet at the given level (every month) with coefficient x
    // width 30.
    res_outlet_type& crest(int kind, int reach, float level) {
        res_outlet_type& o = outlet(kind, reach);
        o.par(1) = 1.0f;
        o.par(2) = 3.0f;
        o.par(3) = 10.0f;
        o.level.fill(level);
        return o;
    }
};

TEST_F(Outlets, WeirAndEmergencyDischargeRunOnTheHeadAboveTheMonthsLevel) {
    const struct {
        float level;  // surface 12 ft
        float q;
    } cases[] = {{11.5f, 15.0f}, {12.0f, 0.0f}, {12.5f, 0.0f}};
    for (const auto& c : cases) {
        SetUp();
        crest(res_outlet::weir_outflow, 2, 0.0f).level(6) = c.level;
        crest(res_outlet::emergency_discharge, 0, c.level).par(3) = 20.0f;  // twice as wide
        res_sta_exchanges(m);
        const res_step_type& st = m.res_step(1);
        EXPECT_EQ(st.qout, 3.0f * c.q) << c.level;
        EXPECT_EQ(st.mass_out_rate(1), 3.0f * c.q * 2.0f);
        EXPECT_EQ(st.mass_out_rate(2), 3.0f * c.q * 4.0f);
        // The weir feeds reach 2 at the bottom layer's concentrations.
        EXPECT_EQ(m.reach_step(2).lateral_in, 1800.0f * c.q);
        EXPECT_EQ(m.reach_step(2).mass_in(1), 1800.0f * c.q * 2.0f);
        EXPECT_EQ(m.reach_step(2).mass_in(2), 1800.0f * c.q * 4.0f);
        EXPECT_EQ(m.reach_step(2).mass_in_lower(1), 0.0f);  // one-layer run
        // The emergency discharge leaves the basin and is in the day's outflow.
        const res_day_type& d = m.res_day(1);
        EXPECT_EQ(d.emergency_outflow, 1800.0f * 2.0f * c.q);
        EXPECT_EQ(d.emergency_load(1), 1800.0f * 2.0f * c.q * 2.0f);
        EXPECT_EQ(d.flowout, 1800.0f * 3.0f * c.q);
        EXPECT_EQ(d.load_out(2), 1800.0f * 3.0f * c.q * 4.0f);
        EXPECT_EQ(m.reach_step(0).lateral_in, 0.0f);
        EXPECT_EQ(m.res_state(1).depth, 2.0f);  // depths move only in the routing
    }
}

TEST_F(Outlets, OutflowsIntoTwoLayerReachesFeedBothLayers) {
    m.multiple_layers = true;
    crest(res_outlet::weir_outflow, 2, 11.5f);
    res_sta_exchanges(m);
    EXPECT_EQ(m.reach_step(2).lateral_in, 27000.0f);
    EXPECT_EQ(m.reach_step(2).mass_in(2), 27000.0f * 4.0f);
    EXPECT_EQ(m.reach_step(2).mass_in_lower(2), 27000.0f * 4.0f);
}

TEST_F(Outlets, TransferAboveADepthThresholdIntoAnotherReservoir) {
    const struct {
        float threshold, exponent, q;
    } cases[] = {
        {1.5f, 1.5f, 6.0f * 0.35355339f},  // 6 x 0.5^1.5
        {1.5f, 0.0f, 6.0f},                // any head to the power 0
        {2.0f, 0.0f, 0.0f},                // no head: a dry outlet passes nothing
        {2.5f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SetUp();
        res_outlet_type& o = outlet(res_outlet::transfer);
        o.par(1) = c.threshold;
        o.par(2) = 2.0f;
        o.par(3) = 3.0f;
        o.par(4) = c.exponent;
        o.target_res = 2;
        res_sta_exchanges(m);
        EXPECT_FLOAT_EQ(m.res_step(1).qout, c.q) << c.threshold << " " << c.exponent;
        EXPECT_FLOAT_EQ(m.res_step(2).qin, c.q);
        // The receiving reservoir gets the giver's bottom concentration.
        EXPECT_FLOAT_EQ(m.res_step(2).mass_in_rate(2), c.q * 4.0f);
        EXPECT_FLOAT_EQ(m.res_day(2).flowin, 1800.0f * c.q);
        EXPECT_FLOAT_EQ(m.res_day(2).load_in(1), 1800.0f * c.q * 2.0f);
    }
}

// Of a two-layer reach the reservoir takes both layers in their shares;
// the earlier build, whose transport carries no lower layer, takes the
// upper layer's water.
TEST_F(Outlets, DiversionTakesAShareOfTheLinkFlowAboveItsThreshold) {
    for (bool beta : {false, true}) {
        for (bool two_layers : {false, true}) {
            for (float flow : {-20.0f, 20.0f, 3.0f}) {
                SetUp();
                m.behaviours = beta ? beta_behaviours() : tavo_behaviours();
                m.multiple_layers = two_layers;
                m.link_flow(1).flow = flow;
                res_outlet_type& o = outlet(res_outlet::diversion, 1);
                o.link = 1;
                o.par(2) = 0.25f;
                o.par(3) = 4.0f;
                res_sta_exchanges(m);
                const float q = flow == 3.0f ? 0.0f : 4.0f;  // 0.25 x (20 - 4), either direction
                const res_step_type& st = m.res_step(1);
                EXPECT_EQ(st.qin, q);
                EXPECT_EQ(st.qout, 0.0f);
                const reach_step_type& rt = m.reach_step(1);
                EXPECT_EQ(rt.lateral_in, -1800.0f * q);
                EXPECT_EQ(rt.mass_out(1), 1800.0f * q * 3.0f);
                if (two_layers) {
                    // A quarter of the reach's water is its lower layer.
                    EXPECT_FLOAT_EQ(st.mass_in_rate(1), beta ? q * 3.0f : q * (0.75f * 3.0f + 0.25f * 30.0f))
                        << beta;
                    EXPECT_EQ(rt.mass_out_lower(2), 1800.0f * q * 60.0f);
                } else {
                    EXPECT_EQ(st.mass_in_rate(1), q * 3.0f);
                    EXPECT_EQ(rt.mass_out_lower(2), 0.0f);
                }
                EXPECT_EQ(m.res_day(1).flowin, 1800.0f * q);
            }
        }
    }
}

TEST_F(Outlets, LowFlowReleaseOnlyWhileTheReachStandsBelowItsThreshold) {
    const struct {
        float threshold;  // stage of reach 3 is 7 ft
        float q;
    } cases[] = {{8.0f, 1.5f}, {7.0f, 0.0f}, {6.0f, 0.0f}};
    for (const auto& c : cases) {
        SetUp();
        m.multiple_layers = true;
        res_outlet_type& o = outlet(res_outlet::low_flow_release, 3);
        o.par(1) = c.threshold;
        o.par(2) = 1.5f;
        res_sta_exchanges(m);
        EXPECT_EQ(m.res_step(1).qout, c.q) << c.threshold;
        EXPECT_EQ(m.reach_step(3).lateral_in, 1800.0f * c.q);
        EXPECT_EQ(m.reach_step(3).mass_in(1), 1800.0f * c.q * 2.0f);
        EXPECT_EQ(m.reach_step(3).mass_in_lower(1), 1800.0f * c.q * 2.0f);
    }
}

// A lower reach takes reservoir water at the reservoir's outflow
// concentration; a higher reach feeds the reservoir at the top with its own
// water, both layers of a two-layer reach in their proportion.
TEST_F(Outlets, ExchangeRunsBothWays) {
    const struct {
        double reach_depth;  // reach bed at 5 ft, reservoir surface at 12 ft
        float q;
    } cases[] = {{5.0, 1.0f}, {8.0, -0.5f}, {7.0, 0.0f}};
    for (bool two_layers : {false, true}) {
        for (const auto& c : cases) {
            SetUp();
            m.multiple_layers = two_layers;
            m.reach_state(3).depth = c.reach_depth;
            outlet(res_outlet::exchange, 3).par(2) = 0.5f;
            res_sta_exchanges(m);
            const res_step_type& st = m.res_step(1);
            const reach_step_type& rt = m.reach_step(3);
            EXPECT_EQ(rt.lateral_in, 1800.0f * c.q) << c.reach_depth;
            if (c.q >= 0.0f) {
                EXPECT_EQ(st.qout, c.q) << c.reach_depth;
                EXPECT_EQ(st.qin, 0.0f);
                EXPECT_EQ(st.mass_out_rate(2), c.q * 4.0f);
                EXPECT_EQ(rt.mass_in(1), 1800.0f * c.q * 2.0f);
                EXPECT_EQ(m.res_day(1).flowout, 1800.0f * c.q);
                continue;
            }
            const float q = -c.q;
            EXPECT_EQ(st.qout, 0.0f) << c.reach_depth;
            EXPECT_EQ(st.qin, q);
            EXPECT_EQ(st.top_in, q);
            EXPECT_EQ(m.res_day(1).flowin, 1800.0f * q);
            EXPECT_EQ(st.mass_out_rate(1), 0.0f);
            EXPECT_EQ(rt.mass_out(1), 1800.0f * q * 3.0f);
            if (two_layers) {
                EXPECT_FLOAT_EQ(st.mass_in_rate(1), q * (0.75f * 3.0f + 0.25f * 30.0f));
                EXPECT_EQ(rt.mass_out_lower(1), 1800.0f * q * 30.0f);
            } else {
                EXPECT_EQ(st.mass_in_rate(1), q * 3.0f);
                EXPECT_EQ(st.mass_in_rate(2), q * 6.0f);
            }
        }
    }
}

TEST_F(Outlets, WithoutWaterQualityOnlyWaterMoves) {
    m.nwq = 0;
    crest(res_outlet::weir_outflow, 2, 11.5f);
    crest(res_outlet::emergency_discharge, 0, 11.5f);
    res_sta_exchanges(m);
    EXPECT_EQ(m.res_day(1).flowout, 54000.0f);
    EXPECT_EQ(m.res_day(1).emergency_outflow, 27000.0f);
    EXPECT_EQ(m.reach_step(2).lateral_in, 27000.0f);
    EXPECT_EQ(m.res_step(1).mass_out_rate(1), 0.0f);
    EXPECT_EQ(m.res_day(1).emergency_load(1), 0.0f);
    EXPECT_EQ(m.reach_step(2).mass_in(1), 0.0f);
}

// A shallow reservoir whose outlets would draw far more than it holds: they
// are scaled down together to what it holds and what enters it in the step;
// the routing then leaves it empty, not below empty.
TEST_F(Outlets, OutflowsAreLimitedToTheWaterHeld) {
    m.res_state(1).depth = 0.5f;                    // 500,000 cu ft
    add_res_inflow(m.res_step(1), 10.0f, [](int) { return 0.0f; }, m.nwq);  // 18,000 cu ft in the step
    crest(res_outlet::weir_outflow, 2, -1.0f);      // 3 x 10 x 11.5 = 345 cfs
    outlet(res_outlet::low_flow_release, 3).par(1) = 100.0f;
    m.res_par(1).outlet(res_outlet::low_flow_release).par(2) = 115.0f;
    res_sta_exchanges(m);
    const float f = 518000.0f / (1800.0f * 460.0f);
    const res_step_type& st = m.res_step(1);
    EXPECT_FLOAT_EQ(st.qout, 460.0f * f);
    EXPECT_FLOAT_EQ(m.reach_step(2).lateral_in, 1800.0f * 345.0f * f);
    EXPECT_FLOAT_EQ(m.reach_step(3).lateral_in, 1800.0f * 115.0f * f);
    EXPECT_FLOAT_EQ(m.res_day(1).flowout, 518000.0f);

    m.basic_wq = true;
    m.res_par(1).settling_vel = 1.0e-3f;
    res_sta_routing(m);
    const res_state_type& rs = m.res_state(1);
    EXPECT_GE(rs.depth, 0.0f);
    EXPECT_LT(rs.depth, 1.0e-6f);
    for (int l = 1; l <= 5; ++l)
        for (int k = 1; k <= 2; ++k) {
            EXPECT_TRUE(std::isfinite(rs.conc(l, k))) << l << "," << k;
            EXPECT_GE(rs.conc(l, k), 0.0f) << l << "," << k;
            EXPECT_LE(rs.conc(l, k), 100.0f) << l << "," << k;
        }

    // Already empty, with nothing coming in: nothing leaves.
    reset_step_inflows(m);
    m.res_state(1).depth = 0.0f;
    res_sta_exchanges(m);
    EXPECT_EQ(m.res_step(1).qout, 0.0f);
    res_sta_routing(m);
    EXPECT_EQ(m.res_state(1).depth, 0.0f);
}

// Two reservoirs of 0.5 acre (21,780 sq ft) on a bed at 4 ft, 0.1 ft deep
// (2,178 cu ft each), both with an exchange outlet from reach 1 (2,000 x 40
// ft, bed 2 ft, stage 8 ft: 160,000 cu ft above its minimum depth of 4 ft)
// that asks 50 x 3.9 = 195 cfs, 351,000 cu ft a step, more than the reach
// can give. One of them also releases 20 cfs (36,000 cu ft a step) into
// reach 2. Whichever reservoir comes first takes the reach's 160,000 cu ft
// and the other receives nothing: a reservoir that releases never sends
// out more than it holds and actually receives, in either order, also when
// the plan was made once before (as the canals pumping back from the
// reservoirs make it).
TEST(SharedIntake, ReservoirsOnOneReachReleaseOnlyWhatTheyReceive) {
    const struct {
        int releaser;
        bool planned_before;
        float released;  // cu ft in the step
    } cases[] = {
        {2, false, 2178.0f},   // the second receives nothing: it lets go of what it holds
        {2, true, 2178.0f},
        {1, false, 36000.0f},  // the first receives the reach's water: the full release
        {1, true, 36000.0f},
    };
    for (const auto& c : cases) {
        Model m;
        init_timesteps(m);
        m.month = 7;
        m.nwq = 1;
        m.reach_min_depth = 4.0f;
        m.nreach = 2;
        allocate_reaches(m, 2);
        for (int r = 1; r <= 2; ++r) {
            reach_par_type& p = m.reach_par(r);
            p.width = 40.0f;
            p.length = 2000.0f;
            p.area = 80000.0f;
            p.bottom_elev = 2.0f;
            m.reach_state(r).depth = 6.0;
            m.reach_state(r).conc(1) = 5.0f;
        }
        m.nres = 2;
        allocate_reservoirs(m, 2);
        for (int n = 1; n <= 2; ++n) {
            m.res_par(n).area = 21780.0f;
            m.res_par(n).bottom_elev = 4.0f;
            m.res_state(n).depth = 0.1f;
            for (int l = 1; l <= 5; ++l) m.res_state(n).conc(l, 1) = 2.0f;
            res_outlet_type& e = m.res_par(n).outlet(res_outlet::exchange);
            e.outlet_on = true;
            e.reach_no = 1;
            e.par(2) = 50.0f;
        }
        res_outlet_type& release = m.res_par(c.releaser).outlet(res_outlet::low_flow_release);
        release.outlet_on = true;
        release.reach_no = 2;
        release.par(1) = 100.0f;
        release.par(2) = 20.0f;
        const int other = 3 - c.releaser;
        const int first = 1, second = 2;

        if (c.planned_before) plan_res_outflows(m);
        res_sta_exchanges(m);
        const std::string what =
            "release from reservoir " + std::to_string(c.releaser) + (c.planned_before ? ", planned before" : "");
        // The first intake takes what the reach can give, the second nothing.
        EXPECT_NEAR(m.res_day(first).flowin, 160000.0f, 0.02f) << what;
        EXPECT_EQ(m.res_day(second).flowin, 0.0f) << what;
        EXPECT_NEAR(m.reach_step(1).lateral_in, -160000.0f, 0.02f) << what;
        EXPECT_NEAR(m.reach_step(1).intake, 160000.0f, 0.02f) << what;
        EXPECT_NEAR(m.reach_step(1).mass_out(1), 160000.0f * 5.0f, 0.1f) << what;
        EXPECT_NEAR(m.reach_step(1).drawn, 160000.0, 0.02) << what;
        // The release: what reach 2 gets is what left the reservoir.
        EXPECT_NEAR(m.res_day(c.releaser).flowout, c.released, 1e-6f * c.released) << what;
        EXPECT_NEAR(m.reach_step(2).lateral_in, c.released, 1e-6f * c.released) << what;
        EXPECT_EQ(m.res_day(other).flowout, 0.0f) << what;

        swb_evapandrain(m, 0.0f, 1);
        res_sta_routing(m);
        // The reservoir that received nothing and released is empty; the
        // one that took the reach's water rose by 160,000 / 21,780 ft less
        // what it released.
        const float kept_first = c.releaser == first ? 160000.0f + 2178.0f - 36000.0f : 162178.0f;
        EXPECT_NEAR(m.res_state(first).depth, kept_first / 21780.0f, 1e-5f) << what;
        EXPECT_NEAR(m.res_state(second).depth, c.releaser == second ? 0.0f : 0.1f, 1e-6f) << what;
        EXPECT_GE(m.res_state(second).depth, 0.0f) << what;
    }
}

// One reservoir of 1,000 sq ft on a bed at 10 ft, 9 ft deep: each layer
// holds 1,800 cu ft. Its outflow is a release into reach 1 (which always
// stands below the release's threshold), its inflow a canal's.
struct Routing : ::testing::Test {
    Model m;
    void SetUp() override {
        init_timesteps(m);
        m.nwq = 1;
        m.nreach = 1;
        allocate_reaches(m, 1);
        m.reach_state(1).depth = 5.0;
        m.reach_par(1).width = 10.0f;
        m.reach_par(1).length = 100.0f;
        m.reach_par(1).area = 1000.0f;
        m.nres = 1;
        allocate_reservoirs(m, 1);
        m.res_par(1).area = 1000.0f;
        m.res_par(1).bottom_elev = 10.0f;
        m.res_state(1).depth = 9.0f;
        res_outlet_type& o = m.res_par(1).outlet(res_outlet::low_flow_release);
        o.outlet_on = true;
        o.reach_no = 1;
        o.par(1) = 1.0e9f;
    }
    void concentrations(std::initializer_list<float> c) {
        int l = 1;
        for (float v : c) m.res_state(1).conc(l++, 1) = v;
    }
    // One step of inflow qin at concentration c_in and an outflow of qout
    // asked of the reservoir; returns the mass that left with it.
    float step(float qin, float c_in, float qout) {
        reset_step_inflows(m);
        add_res_inflow(m.res_step(1), qin, [c_in](int) { return c_in; }, m.nwq);
        m.res_par(1).outlet(res_outlet::low_flow_release).par(2) = qout;
        res_sta_exchanges(m);
        res_sta_routing(m);
        return m.reach_step(1).mass_in(1);
    }
    double held(int k = 1) const {
        double s = 0.0;
        for (int l = 1; l <= 5; ++l) s += 200.0 * m.res_state(1).depth * m.res_state(1).conc(l, k);
        return s;
    }
    void expect_concentrations(std::initializer_list<float> c, const char* what) {
        int l = 1;
        for (float v : c) {
            EXPECT_NEAR(m.res_state(1).conc(l, 1), v, 1e-4f) << what << ", layer " << l;
            ++l;
        }
    }
    void expect_bounded(float lo, float hi, const char* what) {
        for (int l = 1; l <= 5; ++l) {
            const float c = m.res_state(1).conc(l, 1);
            EXPECT_TRUE(std::isfinite(c)) << what << ", layer " << l;
            EXPECT_GE(c, lo) << what << ", layer " << l;
            EXPECT_LE(c, hi) << what << ", layer " << l;
        }
    }
};

// Equal inflow and outflow keep the depth and pass every layer the same
// flow: each layer moves half its volume in a step, so each takes the mean
// of itself and the layer above.
TEST_F(Routing, PlugFlowWhenInflowEqualsOutflow) {
    concentrations({8.0f, 4.0f, 2.0f, 1.0f, 0.0f});
    step(0.5f, 16.0f, 0.5f);
    EXPECT_EQ(m.res_state(1).depth, 9.0f);
    expect_concentrations({12.0f, 6.0f, 3.0f, 1.5f, 0.5f}, "plug flow");

    // Inflow into clean water reaches the second layer one step later.
    concentrations({0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    step(0.5f, 10.0f, 0.5f);
    expect_concentrations({5.0f, 0.0f, 0.0f, 0.0f, 0.0f}, "first step");
    step(0.5f, 10.0f, 0.5f);
    expect_concentrations({7.5f, 2.5f, 0.0f, 0.0f, 0.0f}, "second step");
}

// A rising reservoir: each layer keeps a fifth of the gain and passes the
// rest down, F = 0.4, 0.34, 0.28, 0.22, 0.16, 0.1 cfs.
TEST_F(Routing, RisingWaterSharesTheGainAmongTheLayers) {
    step(0.4f, 10.0f, 0.1f);
    EXPECT_FLOAT_EQ(m.res_state(1).depth, 9.54f);  // 9 + 1800 x 0.3 / 1000
    // Layer 1 at 1,908 cu ft takes the inflow's 7,200 units; nothing reaches
    // layer 2 in this step.
    expect_concentrations({7200.0f / 1908.0f, 0.0f, 0.0f, 0.0f, 0.0f}, "clean start");

    // A column at the inflow's concentration stays at it.
    SetUp();
    concentrations({10.0f, 10.0f, 10.0f, 10.0f, 10.0f});
    step(0.4f, 10.0f, 0.1f);
    expect_concentrations({10.0f, 10.0f, 10.0f, 10.0f, 10.0f}, "uniform");
}

// An outflow of more than the bottom layer holds takes the bottom layer,
// then the layers above, with the mass they hold: twice a layer's volume
// leaves with layers 5 and 4 (mean 45), and the column shifts down by two
// layers under the clean inflow.
TEST_F(Routing, OutflowBeyondTheBottomLayerTakesTheLayersAbove) {
    concentrations({10.0f, 20.0f, 30.0f, 40.0f, 50.0f});
    EXPECT_FLOAT_EQ(step(2.0f, 0.0f, 2.0f), 3600.0f * 45.0f);
    expect_concentrations({0.0f, 0.0f, 10.0f, 20.0f, 30.0f}, "two layers");

    // Exactly one layer's volume: every layer takes the one above.
    concentrations({10.0f, 20.0f, 30.0f, 40.0f, 50.0f});
    EXPECT_FLOAT_EQ(step(1.0f, 5.0f, 1.0f), 1800.0f * 50.0f);
    expect_concentrations({5.0f, 10.0f, 20.0f, 30.0f, 40.0f}, "one layer");
}

// A weir drawing 81 % of a 10-ft reservoir (8,100 of its 10,000 cu ft) in
// one step, with the dirt at the bottom or above it. The outflow carries
// what the five layers it empties hold, never more, and what stays keeps
// the concentration of the water left.
TEST_F(Routing, LargeOutflowCarriesWhatTheLayersHold) {
    const struct {
        const char* what;
        std::initializer_list<float> start;
        float out_mass, left;  // the mass leaving, the concentration left
    } cases[] = {
        // 2,000 cu ft at 10: all 20,000 units leave, clean water stays.
        {"dirty bottom", {0.0f, 0.0f, 0.0f, 0.0f, 10.0f}, 20000.0f, 0.0f},
        // 6,100 of the 8,000 cu ft at 10 leave with the clean bottom.
        {"clean bottom", {10.0f, 10.0f, 10.0f, 10.0f, 0.0f}, 61000.0f, 10.0f},
    };
    for (const auto& c : cases) {
        SetUp();
        m.res_state(1).depth = 10.0f;
        concentrations(c.start);
        const double before = held();
        const float out = step(0.0f, 0.0f, 4.5f);
        EXPECT_NEAR(m.res_state(1).depth, 1.9f, 1e-6f) << c.what;
        EXPECT_NEAR(out, c.out_mass, 0.05f) << c.what;
        expect_concentrations({c.left, c.left, c.left, c.left, c.left}, c.what);
        EXPECT_NEAR(held() + out, before, 1e-5 * before) << c.what;
        EXPECT_FLOAT_EQ(m.res_day(1).load_out(1), out) << c.what;
    }
}

// Water from a higher reach (clean) enters at the top like every inflow:
// 900 cu ft in a step raise the column from 9 to 9.9 ft, and each new layer
// of 1,980 cu ft holds the water above and the part of its old layer that
// stays: (900 x 0 + 1080 x 10), (720 x 10 + 1260 x 20), ... (180 x 40 +
// 1800 x 0), all within the concentrations mixed.
TEST_F(Routing, WaterFromAHigherReachEntersAtTheTop) {
    m.res_par(1).outlet(res_outlet::low_flow_release).outlet_on = false;
    res_outlet_type& o = m.res_par(1).outlet(res_outlet::exchange);
    o.outlet_on = true;
    o.reach_no = 1;
    o.par(2) = 0.5f;
    m.reach_state(1).depth = 20.0;  // stage 20 ft, 1 ft above the reservoir
    concentrations({10.0f, 20.0f, 30.0f, 40.0f, 0.0f});
    step(0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(m.res_state(1).depth, 9.9f);
    expect_concentrations(
        {10800.0f / 1980.0f, 32400.0f / 1980.0f, 54000.0f / 1980.0f, 75600.0f / 1980.0f, 7200.0f / 1980.0f},
        "exchange in");
    expect_bounded(0.0f, 40.0f, "exchange in");
    EXPECT_FLOAT_EQ(m.res_day(1).flowin, 900.0f);
    EXPECT_EQ(m.res_day(1).flowout, 0.0f);
}

// A reservoir nearly emptied in the step, or refilled from empty, ends
// within the concentrations it held or received.
TEST_F(Routing, NearlyEmptiedOrRefilledReservoirsStayFiniteAndBounded) {
    concentrations({10.0f, 20.0f, 30.0f, 40.0f, 50.0f});
    step(0.0f, 0.0f, 4.99999f);  // leaves 0.018 cu ft
    EXPECT_GT(m.res_state(1).depth, 0.0f);
    expect_bounded(0.0f, 50.0f, "nearly empty");

    m.res_state(1).depth = 0.0f;
    concentrations({10.0f, 20.0f, 30.0f, 40.0f, 50.0f});
    step(1.0f, 5.0f, 0.0f);
    EXPECT_FLOAT_EQ(m.res_state(1).depth, 1.8f);
    expect_concentrations({5.0f, 5.0f, 5.0f, 5.0f, 5.0f}, "refilled");
}

// A sliver of water (1e-42 ft) asked for half of itself every step: the
// release never takes more than is there and never more mass than the
// layers hold.
TEST_F(Routing, SliverOfWaterNeverReleasesMoreThanItHolds) {
    concentrations({10.0f, 20.0f, 30.0f, 40.0f, 50.0f});
    m.res_state(1).depth = 1.0e-42f;
    const double start = held();
    double out = 0.0;
    for (int s = 1; s <= 100; ++s) out += step(0.0f, 0.0f, 5.0e-43f);
    EXPECT_GE(m.res_state(1).depth, 0.0f);
    EXPECT_LE(m.res_state(1).depth, 1.0e-42f);
    EXPECT_LE(out, start * (1.0 + 1e-5));
    expect_bounded(0.0f, 50.0f, "sliver");
}

// A pond whose weir stands below its bed, over ten days: every step it
// releases what it holds and what a canal brings (0.2 cfs at 6), never
// more, so it stays empty; each day's load out is the load in; the reach
// gets exactly the canal's water and mass. Without inflow, an empty pond
// releases nothing.
TEST_F(Routing, DrainingPondReleasesWhatItHoldsAndReceives) {
    m.month = 4;
    m.res_par(1).outlet(res_outlet::low_flow_release).outlet_on = false;
    res_outlet_type& weir = m.res_par(1).outlet(res_outlet::weir_outflow);
    weir.outlet_on = true;
    weir.reach_no = 1;
    weir.par(1) = 1.0f;
    weir.par(2) = 3.0f;
    weir.par(3) = 10.0f;
    weir.level.fill(9.0f);  // 1 ft under the bed
    m.basic_wq = true;
    m.res_par(1).settling_vel = 1.0e-4f;
    m.res_state(1).depth = 0.5f;
    concentrations({10.0f, 10.0f, 10.0f, 10.0f, 10.0f});
    for (int day = 1; day <= 10; ++day) {
        reset_day_totals(m);
        double to_reach = 0.0, mass_to_reach = 0.0;
        for (int s = 1; s <= 48; ++s) {
            step(0.2f, 6.0f, 0.0f);
            to_reach += m.reach_step(1).lateral_in;
            mass_to_reach += m.reach_step(1).mass_in(1);
            ASSERT_GE(m.res_state(1).depth, 0.0f) << "day " << day << " step " << s;
            expect_bounded(0.0f, 10.0f, "draining");
        }
        const res_day_type& d = m.res_day(1);
        EXPECT_NEAR(d.flowin, 48.0f * 360.0f, 0.01f) << "day " << day;
        if (day == 1) {
            // The first step also lets go of the 500 cu ft held at 10.
            EXPECT_NEAR(d.flowout, 48.0f * 360.0f + 500.0f, 0.05f);
            EXPECT_NEAR(d.load_out(1), 48.0f * 360.0f * 6.0f + 5000.0f, 0.5f);
        } else {
            EXPECT_NEAR(d.flowout, d.flowin, 0.01f) << "day " << day;
            EXPECT_NEAR(d.load_out(1), d.load_in(1), 1e-5f * d.load_in(1)) << "day " << day;
        }
        EXPECT_NEAR(to_reach, d.flowout, 1e-5 * d.flowout) << "day " << day;
        EXPECT_NEAR(mass_to_reach, d.load_out(1), 1e-5 * d.load_out(1)) << "day " << day;
        EXPECT_LT(m.res_state(1).depth, 1.0e-6f) << "day " << day;
    }
    m.res_state(1).depth = 0.0f;
    step(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(m.reach_step(1).lateral_in, 0.0f);
    EXPECT_EQ(m.res_step(1).qout, 0.0f);
}

TEST_F(Routing, BasicSettlingAndDecay) {
    m.basic_wq = true;
    m.nwq = 5;
    m.res_state(1).depth = 2.0f;
    m.res_par(1).decay_rate(1) = 1.0f / 1800.0f;  // halves variable 4
    m.res_par(1).decay_rate(2) = 3.0f / 1800.0f;  // quarters variable 5
    const struct {
        float velocity;  // x 1800 s against 2 ft
        float kept;
    } cases[] = {{0.25f * 2.0f / 1800.0f, 0.75f}, {2.0f / 1800.0f, 0.0f}, {3.0f / 1800.0f, 0.0f}, {0.0f, 1.0f}};
    for (const auto& c : cases) {
        m.res_par(1).settling_vel = c.velocity;
        for (int l = 1; l <= 5; ++l)
            for (int k = 1; k <= 5; ++k) m.res_state(1).conc(l, k) = 8.0f * l;
        res_sta_routing(m);
        for (int l = 1; l <= 5; ++l) {
            for (int k = 1; k <= 3; ++k) EXPECT_NEAR(m.res_state(1).conc(l, k), 8.0f * l * c.kept, 1e-5f) << c.velocity;
            EXPECT_FLOAT_EQ(m.res_state(1).conc(l, 4), 4.0f * l);
            EXPECT_FLOAT_EQ(m.res_state(1).conc(l, 5), 2.0f * l);
        }
    }

    // An empty reservoir keeps its concentrations until water returns:
    // there is no water to settle from.
    m.res_par(1).settling_vel = 1.0e-3f;
    m.res_state(1).depth = 0.0f;
    reset_step_inflows(m);
    res_sta_routing(m);
    EXPECT_EQ(m.res_state(1).depth, 0.0f);
    EXPECT_EQ(m.res_state(1).conc(3, 1), 24.0f);
    EXPECT_EQ(m.res_state(1).conc(3, 5), 6.0f);
}

TEST_F(Routing, AdvancedNutrientConversions) {
    m.advanced_wq = true;
    m.nwq = 8;
    const float start[8] = {4.0f, 2.0f, 3.0f, 5.0f, 6.0f, 7.0f, 1.0f, 2.0f};
    auto fill = [&] {
        for (int l = 1; l <= 5; ++l)
            for (int k = 1; k <= 8; ++k) m.res_state(1).conc(l, k) = start[k - 1];
    };
    // No table sets the conversions: they change nothing.
    fill();
    res_sta_routing(m);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(m.res_state(1).conc(3, k), start[k - 1]) << k;

    m.res_kinetics = {{0.9f, 0.1f, 0.8f, 0.25f, 0.5f}};
    fill();
    res_sta_routing(m);
    const float expected[8] = {
        4.0f * 0.8f * 0.75f,                          // NH3-N
        2.0f * 0.8f * 0.5f,                           // Nitr-N
        0.9f * (3.0f + 0.1f * 2.0f),                  // IORG-P gains from OP-P
        5.0f, 6.0f, 7.0f,                             // Phyt-C, CBOD, DissOx
        0.8f * (1.0f + 0.25f * 4.0f + 0.5f * 2.0f),   // ON-N gains from NH3-N and Nitr-N
        2.0f * 0.9f * 0.9f,                           // OP-P
    };
    for (int l = 1; l <= 5; ++l)
        for (int k = 1; k <= 8; ++k) EXPECT_FLOAT_EQ(m.res_state(1).conc(l, k), expected[k - 1]) << l << "," << k;
}

// A day of 48 steps of a basic run: inflow in the morning, a weir, a
// release, a transfer and an exchange, settling and decay. For every
// variable the day's loads in less the loads out less what settled or
// decayed equal the change of the mass stored in the five layers.
TEST(ReservoirDay, MassBalance) {
    Model m;
    init_timesteps(m);
    m.month = 3;
    m.basic_wq = true;
    m.nwq = 5;
    m.nreach = 1;
    allocate_reaches(m, 1);
    m.reach_par(1).bottom_elev = 9.0f;
    m.reach_state(1).depth = 1.5;
    m.reach_state(1).conc(1) = 40.0f;
    m.nres = 2;
    allocate_reservoirs(m, 2);
    for (int n = 1; n <= 2; ++n) {
        m.res_par(n).area = 1.0e5f;
        m.res_par(n).bottom_elev = 10.0f;
        m.res_state(n).depth = 1.0f;
    }
    res_par_type& rp = m.res_par(1);
    rp.settling_vel = 2.0e-6f;
    rp.decay_rate(1) = 1.0e-5f;
    rp.decay_rate(2) = 3.0e-5f;
    res_outlet_type& weir = rp.outlet(res_outlet::weir_outflow);
    weir.outlet_on = true;
    weir.reach_no = 1;
    weir.par(1) = 1.0f;
    weir.par(2) = 3.0f;
    weir.par(3) = 2.0f;
    weir.level.fill(10.9f);
    res_outlet_type& release = rp.outlet(res_outlet::low_flow_release);
    release.outlet_on = true;
    release.reach_no = 1;
    release.par(1) = 20.0f;
    release.par(2) = 0.2f;
    res_outlet_type& transfer = rp.outlet(res_outlet::transfer);
    transfer.outlet_on = true;
    transfer.target_res = 2;
    transfer.par(1) = 0.5f;
    transfer.par(2) = 0.5f;
    transfer.par(3) = 1.0f;
    transfer.par(4) = 1.0f;
    res_outlet_type& exchange = rp.outlet(res_outlet::exchange);
    exchange.outlet_on = true;
    exchange.reach_no = 1;
    exchange.par(2) = 0.05f;
    for (int l = 1; l <= 5; ++l)
        for (int k = 1; k <= 5; ++k) m.res_state(1).conc(l, k) = 10.0f * k + l;

    // Rain on both reservoirs in the morning, evaporation all day.
    m.num_rainfall_ids = 1;
    m.rain_hourly.allocate(1, 24);
    for (int h = 4; h <= 6; ++h) m.rain_hourly(1, h) = 0.5f;
    rp.icolrf = 1;
    m.res_par(2).icolrf = 1;
    init_waterelevations(m);
    m.res_state(1).depth = 1.0f;
    m.res_state(2).depth = 1.0f;

    const float dt = m.dt_seconds;
    auto stored = [&](int n, int k) {
        double s = 0.0;
        for (int l = 1; l <= 5; ++l)
            s += static_cast<double>(m.res_par(n).area) * m.res_state(n).depth / 5.0 * m.res_state(n).conc(l, k);
        return s;
    };
    double start[3][6] = {}, lost[6] = {};
    for (int n = 1; n <= 2; ++n)
        for (int k = 1; k <= 5; ++k) start[n][k] = stored(n, k);
    double peak = 0.0;
    for (int step = 1; step <= 48; ++step) {
        reset_step_inflows(m);
        // What a canal would bring in during the first half of the day.
        const float q = step <= 24 ? 5.0f : 0.0f;
        add_res_inflow(m.res_step(1), q, [](int k) { return 25.0f * k; }, m.nwq);
        res_sta_exchanges(m);
        swb_evapandrain(m, 0.3f, (step + 1) / 2);
        res_sta_routing(m);
        peak = std::max(peak, static_cast<double>(m.res_state(1).depth));
        // Settling keeps (1 - s) of variables 1 to 3; the implicit decay
        // keeps 1 / (1 + dt k) of variables 4 and 5.
        const double s = std::min(dt * rp.settling_vel / m.res_state(1).depth, 1.0f);
        for (int k = 1; k <= 3; ++k) lost[k] += stored(1, k) * s / (1.0 - s);
        lost[4] += stored(1, 4) * dt * rp.decay_rate(1);
        lost[5] += stored(1, 5) * dt * rp.decay_rate(2);
    }
    EXPECT_GT(peak, 1.3);  // the reservoir filled and emptied through the weir
    EXPECT_GT(m.res_day(1).flowout, 0.0f);
    EXPECT_GT(m.res_day(2).flowin, 0.0f);
    for (int n = 1; n <= 2; ++n) {
        const res_day_type& d = m.res_day(n);
        EXPECT_GT(d.rain_vol, 0.0f);
        EXPECT_GT(d.evap_vol, 0.0f);
        const double water = static_cast<double>(m.res_par(n).area) * (m.res_state(n).depth - 1.0);
        EXPECT_NEAR(water, d.flowin - d.flowout + d.rain_vol - d.evap_vol, 1e-6 * 1.0e5) << "reservoir " << n;
        for (int k = 1; k <= 5; ++k) {
            const double in = d.load_in(k), out = d.load_out(k);
            const double change = stored(n, k) - start[n][k];
            const kinetic_moves_type& kin = d.kinetics;
            // Variables 1 to 3 settle to the bed, 4 and 5 decay; nothing
            // forms and no floor adds.
            const double gone = k <= 3 ? kin.settled(k) : kin.removed(k);
            EXPECT_EQ(k <= 3 ? kin.removed(k) : kin.settled(k), 0.0) << "variable " << k;
            EXPECT_EQ(kin.added(k), 0.0) << "variable " << k;
            EXPECT_EQ(kin.floored(k), 0.0) << "variable " << k;
            if (n == 1) {
                EXPECT_GT(lost[k], 0.0) << k;
                EXPECT_NEAR(gone, lost[k], 1e-4 * lost[k]) << "variable " << k;
            } else {
                EXPECT_EQ(gone, 0.0);  // the basin neither settles nor decays
            }
            EXPECT_NEAR(in - out + d.gw_load(k) - gone, change, 2e-5 * (in + out + start[n][k]))
                << "reservoir " << n << ", variable " << k;
        }
    }
}

}  // namespace
}  // namespace tavo

// Canal outlets to reaches and reservoirs: the opening and closing band, the
// minimum depth and the capacity, flood relief, back-pumping into irrigated
// canals, and what both sides book.
#include <gtest/gtest.h>

#include "core/model.h"
#include "test_support.h"
#include "water/water.h"

namespace tavo {
namespace {

// Canal cell (1, 1) of 10 x 500 ft (5,000 sq ft) with its bottom at 10 ft
// under land at 20 ft, an outlet of 1 cfs opening above 2 ft and closing
// below 1 ft; two constituents. Reach 1 of 2,000 sq ft stands at 15 ft, 5 ft
// deep; reservoir id 9 is index 1, of 1,000,000 sq ft.
struct CanalOutlets : ::testing::Test {
    Model m;
    void SetUp() override {
        allocate_grid(m, 2, 2);
        allocate_reaches(m, 1);
        allocate_reservoirs(m, 1);
        m.nreach = 1;
        m.nres = 1;
        m.resmap[9] = 1;
        m.basin_flux.fill(0.0f);
        m.irr_pcan = 0.0;
        m.irr_res = 0.0;
        m.nwq = 2;
        m.dt_seconds = 1800.0f;
        m.can_min_depth = 0.25f;
        m.res_min_depth = 0.1f;
        m.canal_flood_relief = true;
        m.reach_min_depth = 4.0f;
        m.reach_par(1).bottom_elev = 10.0f;
        m.reach_par(1).width = 10.0f;
        m.reach_par(1).length = 200.0f;
        m.reach_par(1).area = 2000.0f;  // 2,000 cu ft above the minimum depth
        m.reach_state(1).depth = 5.0;
        m.res_par(1).area = 1.0e6f;
        m.reach_state(1).conc(1) = 8.0f;
        m.reach_state(1).conc_lower(1) = 4.0f;
    }
    test::CellRef canal(char feature, double depth, bool open) {
        test::CellRef c = test::cell_at(m, 1, 1);
        c.cp.active = true;
        c.cp.feature = feature;
        c.cp.to_reach = feature == 'S' ? 0 : 1;
        c.cp.to_res = feature == 'S' ? 9 : 0;
        c.cp.elev = 20.0f;
        c.cp.Bot_elev = 10.0f;
        c.cp.can_wid = 10.0f;
        c.cp.can_len = 500.0f;
        c.cp.can_qmax = 1.0f;
        c.cp.can_open_depth = 2.0f;
        c.cp.can_close_depth = 1.0f;
        c.cs.SW_depth = depth;
        c.cs.can_outlet_open = open;
        c.cs.canal_conc(1) = 2.0f;
        c.cs.canal_conc(2) = 0.5f;
        return c;
    }
    // Irrigated canals at 0.2 ft in cells (1, 1) and, for two, (2, 1), each
    // with a pump of qmax cfs.
    void twin_canals(char feature, int count, float qmax) {
        test::CellRef c = canal(feature, 0.2, false);
        c.cp.irrigated = true;
        c.cp.can_qmax = qmax;
        if (count == 2) {
            m.cell_par(2, 1) = c.cp;
            m.cell_state(2, 1) = c.cs;
        }
    }
};

TEST_F(CanalOutlets, OpeningBandMinimumDepthCapacityAndFloodRelief) {
    struct Case {
        const char* what;
        double depth;
        bool open_before;
        float open_depth, close_depth, qmax, elev;
        bool open_after;
        float q;  // release, cfs
    } cases[] = {
        {"rises above the opening depth", 2.5, false, 2.0f, 1.0f, 1.0f, 20.0f, true, 1.0f},
        {"inside the band, open", 1.5, true, 2.0f, 1.0f, 1.0f, 20.0f, true, 1.0f},
        {"inside the band, closed", 1.5, false, 2.0f, 1.0f, 1.0f, 20.0f, false, 0.0f},
        {"falls below the closing depth", 0.5, true, 2.0f, 1.0f, 1.0f, 20.0f, false, 0.0f},
        {"above both, closing wins", 2.5, true, 2.0f, 3.0f, 1.0f, 20.0f, false, 0.0f},
        // Only the 0.05 ft above the minimum depth can go: 5,000 x 0.05 / 1,800.
        {"near the minimum depth", 0.3, true, 0.1f, 0.05f, 1.0f, 20.0f, true, 250.0f / 1800.0f},
        {"below the minimum depth", 0.2, true, 0.1f, 0.05f, 1.0f, 20.0f, true, 0.0f},
        // Surface at 14 ft, 0.75 ft above land less 0.25 ft: a tenth of
        // 5,000 x 0.75 per step.
        {"flood relief", 4.0, true, 2.0f, 1.0f, 0.1f, 13.5f, true, 375.0f / 1800.0f},
        {"flood relief below capacity", 4.0, true, 2.0f, 1.0f, 1.0f, 13.5f, true, 1.0f},
        {"surface just below the relief level", 3.0, true, 2.0f, 1.0f, 0.1f, 13.5f, true, 0.1f},
    };
    for (const Case& k : cases) {
        SetUp();
        test::CellRef c = canal('C', k.depth, k.open_before);
        c.cp.can_open_depth = k.open_depth;
        c.cp.can_close_depth = k.close_depth;
        c.cp.can_qmax = k.qmax;
        c.cp.elev = k.elev;
        cell_to_reach(m);
        const float v = k.q * 1800.0f;
        EXPECT_EQ(c.cs.can_outlet_open, k.open_after) << k.what;
        EXPECT_NEAR(c.cs.SW_depth, k.depth - v / 5000.0, 1e-6) << k.what;
        if (v > 0.0f) {
            EXPECT_GE(c.cs.SW_depth, 0.25 - 1e-7) << k.what;
        }
        EXPECT_FLOAT_EQ(c.cd.Disch_pump, v / 5000.0f) << k.what;
        EXPECT_FLOAT_EQ(m.reach_step(1).lateral_in, v) << k.what;
        EXPECT_FLOAT_EQ(m.basin_flux(2), v) << k.what;
        // The released water carries the canal concentrations, which stay.
        EXPECT_FLOAT_EQ(m.reach_step(1).mass_in(1), 2.0f * v) << k.what;
        EXPECT_FLOAT_EQ(m.reach_step(1).mass_in(2), 0.5f * v) << k.what;
        EXPECT_EQ(c.cs.canal_conc(1), 2.0f) << k.what;
        EXPECT_EQ(m.reach_step(1).lateral_out, 0.0f) << k.what;
    }
}

TEST_F(CanalOutlets, ReleaseEntersBothLayersOfATwoLayerReach) {
    m.multiple_layers = true;
    canal('R', 2.5, false);
    cell_to_reach(m);
    EXPECT_FLOAT_EQ(m.reach_step(1).mass_in(1), 3600.0f);
    EXPECT_FLOAT_EQ(m.reach_step(1).mass_in_lower(1), 3600.0f);
    EXPECT_FLOAT_EQ(m.reach_step(1).mass_in_lower(2), 900.0f);
}

// An irrigated canal below 0.25 ft pumps 0.5 cfs (900 cu ft) from its
// reach, even with its outlet open: 0.18 ft of reach water at 8 mixes with
// 0.2 ft at 2. Of a two-layer reach whose layers hold half the water each,
// the canal gets both halves (at 8 and 4: 6); the earlier build, whose
// transport carries no lower layer, gives the upper layer's water.
TEST_F(CanalOutlets, IrrigatedCanalPumpsBackFromItsReach) {
    const struct {
        bool two_layers, beta;
        float pumped_conc;
    } cases[] = {{false, false, 8.0f}, {true, false, 6.0f}, {true, true, 8.0f}};
    for (const auto& k : cases) {
        SetUp();
        m.behaviours = k.beta ? beta_behaviours() : tavo_behaviours();
        m.multiple_layers = k.two_layers;
        m.reach_wq(1).wq_par.lower_layer_frac() = 0.5f;
        const bool two_layers = k.two_layers;
        test::CellRef c = canal('C', 0.2, true);
        c.cp.can_open_depth = 0.1f;
        c.cp.can_close_depth = 0.05f;
        c.cp.irrigated = true;
        c.cp.can_qmax = 0.5f;
        cell_to_reach(m);
        EXPECT_NEAR(c.cs.SW_depth, 0.38, 1e-7);
        EXPECT_FLOAT_EQ(c.cs.canal_conc(1), (2.0f * 1000.0f + k.pumped_conc * 900.0f) / 1900.0f)
            << two_layers << k.beta;
        EXPECT_FLOAT_EQ(c.cs.canal_conc(2), 1000.0f * 0.5f / 1900.0f);
        EXPECT_FLOAT_EQ(c.cd.Reach_inputs, -0.18f);
        EXPECT_EQ(c.cd.Disch_pump, 0.0f);
        const reach_step_type& r = m.reach_step(1);
        EXPECT_FLOAT_EQ(r.lateral_out, 900.0f);
        EXPECT_EQ(r.lateral_in, 0.0f);
        EXPECT_FLOAT_EQ(r.mass_out(1), 7200.0f);
        EXPECT_EQ(r.drawn, 900.0);
        // Both layers lose the water at their own concentrations.
        EXPECT_FLOAT_EQ(r.mass_out_lower(1), two_layers ? 3600.0f : 0.0f);
        EXPECT_FLOAT_EQ(m.basin_flux(2), -900.0f);
        EXPECT_EQ(m.irr_pcan, 900.0);
    }

    // A reach below its lowest pumping stage gives nothing, and the open
    // outlet releases nothing either.
    SetUp();
    test::CellRef c = canal('C', 0.2, true);
    c.cp.can_open_depth = 0.1f;
    c.cp.can_close_depth = 0.05f;
    c.cp.irrigated = true;
    m.reach_par(1).pump_min_stage = 15.5f;
    cell_to_reach(m);
    EXPECT_EQ(c.cs.SW_depth, 0.2);
    EXPECT_EQ(m.reach_step(1).lateral_out, 0.0f);
    EXPECT_EQ(m.irr_pcan, 0.0);
}

// Canals without an outlet to a reach: no reach found (warned of at
// start-up), an excluded cell, a reservoir's canal, and a reach cell that
// drains to a reservoir. None moves water or changes its outlet state.
TEST_F(CanalOutlets, CanalsWithoutAReachOutletStayPut) {
    struct Case {
        const char* what;
        char feature;
        int to_reach, to_res;
        bool active;
    } cases[] = {
        {"no reach", 'C', 0, 0, true},
        {"excluded", 'C', 1, 0, false},
        {"to a reservoir", 'C', 1, 9, true},
        {"reach cell to a reservoir", 'R', 1, 9, true},
        {"no canal", 'G', 1, 0, true},
    };
    for (const Case& k : cases) {
        SetUp();
        test::CellRef c = canal(k.feature, 2.5, false);
        c.cp.to_reach = k.to_reach;
        c.cp.to_res = k.to_res;
        c.cp.active = k.active;
        c.cp.irrigated = true;
        cell_to_reach(m);
        EXPECT_EQ(c.cs.SW_depth, 2.5) << k.what;
        EXPECT_FALSE(c.cs.can_outlet_open) << k.what;
        EXPECT_EQ(m.reach_step(1).lateral_in, 0.0f) << k.what;
        EXPECT_EQ(m.basin_flux(2), 0.0f) << k.what;
    }
}

TEST_F(CanalOutlets, ReservoirCanalReleasesIntoTheReservoir) {
    for (char feature : {'S', 'C'}) {
        SetUp();
        test::CellRef c = canal(feature, 2.5, false);
        c.cp.to_res = 9;
        cell_to_res(m);
        EXPECT_TRUE(c.cs.can_outlet_open);
        EXPECT_NEAR(c.cs.SW_depth, 2.14, 1e-7);
        EXPECT_FLOAT_EQ(c.cd.Disch_pump, 0.36f);
        const res_step_type& r = m.res_step(1);
        EXPECT_FLOAT_EQ(r.qin, 1.0f);
        EXPECT_FLOAT_EQ(r.mass_in_rate(1), 2.0f);
        EXPECT_FLOAT_EQ(r.mass_in_rate(2), 0.5f);
        EXPECT_EQ(m.basin_flux(2), 0.0f);  // canal water to reaches only
        EXPECT_EQ(m.reach_step(1).lateral_in, 0.0f);
    }
}

// An irrigated reservoir canal below 0.25 ft draws 0.5 cfs from a reservoir
// at least 0.1 ft deep, at the bottom layer's concentration; the reservoir
// books it with its outlets.
TEST_F(CanalOutlets, IrrigatedCanalPumpsBackFromItsReservoir) {
    struct Case {
        float res_depth;
        float q;
    } cases[] = {{0.5f, 0.5f}, {0.1f, 0.5f}, {0.09f, 0.0f}};
    for (const Case& k : cases) {
        SetUp();
        test::CellRef c = canal('S', 0.2, false);
        c.cp.irrigated = true;
        c.cp.can_qmax = 0.5f;
        m.res_state(1).depth = k.res_depth;
        m.res_state(1).conc(1, 1) = 100.0f;  // top layer
        m.res_state(1).conc(5, 1) = 6.0f;    // bottom layer
        cell_to_res(m);
        const float v = k.q * 1800.0f;
        EXPECT_FLOAT_EQ(m.irr_res, v) << k.res_depth;
        EXPECT_FLOAT_EQ(c.cd.Reach_inputs, -v / 5000.0f) << k.res_depth;
        EXPECT_NEAR(c.cs.SW_depth, 0.2 + v / 5000.0, 1e-7) << k.res_depth;
        EXPECT_FLOAT_EQ(c.cs.canal_conc(1), (2.0f * 1000.0f + 6.0f * v) / (1000.0f + v)) << k.res_depth;
        res_sta_exchanges(m);
        const res_step_type& r = m.res_step(1);
        EXPECT_FLOAT_EQ(r.qout, k.q) << k.res_depth;
        EXPECT_FLOAT_EQ(r.mass_out_rate(1), 6.0f * k.q) << k.res_depth;
        EXPECT_EQ(r.qin, 0.0f) << k.res_depth;
        EXPECT_FLOAT_EQ(m.res_day(1).flowout, v) << k.res_depth;
    }
}

// A reservoir of 10,000 sq ft holding 2,000 cu ft (0.2 ft, layers at 10 to
// 50) and canals of 5,000 sq ft at 0.2 ft that each ask 2 cfs (3,600 cu ft
// a step): together they get the 2,000 cu ft it holds, in equal shares,
// with the 60,000 units of mass it holds, and the reservoir is left empty.
TEST_F(CanalOutlets, BackPumpingTakesNoMoreThanTheReservoirHolds) {
    for (int canals : {1, 2}) {
        SetUp();
        m.nwq = 1;
        m.res_par(1).area = 10000.0f;
        m.res_state(1).depth = 0.2f;
        for (int l = 1; l <= 5; ++l) m.res_state(1).conc(l, 1) = 10.0f * l;
        twin_canals('S', canals, 2.0f);
        cell_to_res(m);
        const double each = 2000.0 / canals;
        double gained = 0.0, mass = 0.0;
        for (int i = 1; i <= canals; ++i) {
            const cell_state_type& s = m.cell_state(i, 1);
            const double v = (s.SW_depth - 0.2) * 5000.0;
            EXPECT_NEAR(v, each, 1e-3) << canals << " canals, canal " << i;
            gained += v;
            mass += s.canal_conc(1) * s.SW_depth * 5000.0 - 2.0 * 1000.0;
        }
        EXPECT_NEAR(m.irr_res, 2000.0, 1e-3);
        EXPECT_NEAR(mass, 60000.0, 0.05);

        res_sta_exchanges(m);
        res_sta_routing(m);
        EXPECT_LT(m.res_state(1).depth, 1.0e-6f) << canals << " canals";
        EXPECT_NEAR(m.res_day(1).flowout, gained, 1e-3);
        EXPECT_NEAR(m.res_day(1).load_out(1), mass, 0.05);
    }
}

// The canals' back-pumping and the reservoir's outlets share one limit: a
// canal asking 1 cfs and a release asking 3 cfs from 3,600 cu ft get a
// quarter and three quarters of it.
TEST_F(CanalOutlets, BackPumpingSharesTheReservoirWithItsOutlets) {
    m.nwq = 1;
    m.res_par(1).area = 10000.0f;
    m.res_state(1).depth = 0.36f;
    m.res_state(1).conc(5, 1) = 4.0f;
    res_outlet_type& o = m.res_par(1).outlet(res_outlet::low_flow_release);
    o.outlet_on = true;
    o.reach_no = 1;
    o.par(1) = 100.0f;
    o.par(2) = 3.0f;
    test::CellRef c = canal('S', 0.2, false);
    c.cp.irrigated = true;
    c.cp.can_qmax = 1.0f;
    cell_to_res(m);
    EXPECT_NEAR(m.irr_res, 900.0, 1e-3);
    res_sta_exchanges(m);
    EXPECT_NEAR(m.reach_step(1).lateral_in, 2700.0f, 1e-2f);
    EXPECT_NEAR(m.res_day(1).flowout, 3600.0f, 1e-2f);
    res_sta_routing(m);
    EXPECT_LT(m.res_state(1).depth, 1.0e-6f);
}

// Two irrigated canals below 0.25 ft each ask 1.5 cfs (2,700 cu ft) of a
// reach holding 2,000 cu ft above its minimum depth, of which the aquifer
// has already taken 500: the first canal gets the 1,500 left, the second
// nothing. A reach at its minimum depth gives nothing.
TEST_F(CanalOutlets, BackPumpingTakesNoMoreThanTheReachHoldsAboveItsMinimum) {
    for (double reach_depth : {5.0, 4.0}) {
        SetUp();
        twin_canals('C', 2, 1.5f);
        m.reach_state(1).depth = reach_depth;
        m.reach_step(1).lateral_out = 500.0f;
        cell_to_reach(m);
        const double first = reach_depth > 4.0 ? 1500.0 : 0.0;
        EXPECT_NEAR((m.cell_state(1, 1).SW_depth - 0.2) * 5000.0, first, 1e-3) << reach_depth;
        EXPECT_NEAR(m.cell_state(2, 1).SW_depth, 0.2, 1e-9) << reach_depth;
        EXPECT_NEAR(m.reach_step(1).lateral_out, 500.0f + first, 1e-3) << reach_depth;
        EXPECT_NEAR(m.irr_pcan, first, 1e-3) << reach_depth;
        EXPECT_NEAR(m.reach_step(1).mass_out(1), 8.0 * first, 1e-2) << reach_depth;
    }
}

}  // namespace
}  // namespace tavo

// Pervious land balance, through the land pass of the sub-step (land_step)
// on a one- or few-cell model: start values and coefficients, the split of
// the moisture supply, surface routing by equation and by table (proute,
// which the pass calls), interflow, percolation, evapotranspiration, and the
// water balance of the whole land pass over several days.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/init_numerics.h"
#include "core/model.h"
#include "water/land_cells.h"
#include "water/water.h"
#include "test_support.h"

namespace tavo {
namespace {

void set_table(const test::CellRef& c, std::vector<float> x, std::vector<float> y) {
    c.cl.ovl_opt = 3;
    c.cl.ovl_tab_n = static_cast<int>(x.size());
    for (int k = 1; k <= c.cl.ovl_tab_n; ++k) {
        c.cl.ovl_tab_x(k) = x[static_cast<std::size_t>(k - 1)];
        c.cl.ovl_tab_y(k) = y[static_cast<std::size_t>(k - 1)];
    }
}

// One active cell whose numbers are easy to follow by hand
// (test::hand_pervious_part), its surface routed by a table.
// The step's results in inches are the land pass's day totals of its first
// step (cell_lday).
struct PerviousCell : ::testing::Test {
    Model m;
    void SetUp() override {
        m.num_i = 1;
        m.num_j = 1;
        allocate_grid(m, 1, 1);
        init_timesteps(m);
        test::CellRef c = cell();
        c.cp.active = true;
        test::hand_pervious_part(c);
        set_table(c, {0.0f, 0.125f, 0.25f, 0.5f, 1.0f}, {0.0f, 0.0625f, 0.125f, 0.25f, 0.5f});
    }
    test::CellRef cell() { return test::cell_at(m, 1, 1); }
    const cell_lday_type& result() { return m.cell_lday(1, 1); }
    // Routes potential surface water s (in) of the cell as its balance does.
    void route(double s, double& storage, double& outflow) {
        cell_lstep_type view;
        gather_land_step_params(m.cell_par(1, 1), m.cell_land(1, 1), view);
        proute(view, m.cell_land(1, 1), m.dt_hours, s, storage, outflow);
    }
};

TEST_F(PerviousCell, InterceptionOverflowReachesTheSurfaceInTheSameStep) {
    struct Case {
        float icept, supply, icept_after, to_surface;
    };
    for (const Case& k : {Case{0.05f, 0.08f, 0.1f, 0.03f}, Case{0.01f, 0.02f, 0.03f, 0.0f},
                          Case{0.1f, 0.0f, 0.1f, 0.0f}}) {
        SetUp();
        test::CellRef c = cell();
        c.cs.icept = k.icept;
        test::land_pass(m, k.supply, 0.0f);
        EXPECT_NEAR(c.cs.icept, k.icept_after, 1e-7f);
        // The overflow is below the lowest infiltration capacity: all of it
        // infiltrates, and the lower zone at its nominal storage keeps half.
        EXPECT_NEAR(result().percolation, k.to_surface / 2.0f, 1e-7f);
        EXPECT_NEAR(c.cs.lzs, 10.0f + k.to_surface / 2.0f, 2e-6f);
        EXPECT_EQ(c.cs.surs, 0.0f);
        EXPECT_EQ(result().surf_runoff, 0.0);
    }
}

// First division, on both sides of the lowest and highest capacity. With an
// empty upper zone all of the water above the capacity enters the upper zone.
TEST_F(PerviousCell, InfiltrationSplitsAtTheCapacityRange) {
    struct Case {
        float moisture, infiltration, above;
    };
    for (const Case& k : {Case{0.03f, 0.03f, 0.0f}, Case{0.0625f, 0.0625f, 0.0f}, Case{0.0875f, 0.085f, 0.0025f},
                          Case{0.1875f, 0.125f, 0.0625f}, Case{0.25f, 0.125f, 0.125f}}) {
        SetUp();
        test::CellRef c = cell();
        c.cs.surs = k.moisture;
        test::land_pass(m, 0.0f, 0.0f);
        SCOPED_TRACE(k.moisture);
        EXPECT_NEAR(c.cs.uzs, k.above, 1e-7f);
        EXPECT_NEAR(result().percolation, k.infiltration / 2.0f, 1e-7f);
        EXPECT_NEAR(c.cs.lzs, 10.0f + k.infiltration / 2.0f, 2e-6f);
        EXPECT_EQ(c.cs.surs, 0.0f);
        EXPECT_EQ(result().surf_runoff, 0.0);
        EXPECT_EQ(c.cs.ifws, 0.0f);
        EXPECT_EQ(result().interflow, 0.0);
    }
}

// The water above the infiltration capacity is shared between upper zone,
// interflow and surface: the upper zone takes a share that depends on its
// ratio (both sides of 2); of the rest, what also exceeds the interflow
// capacity (the infiltration capacity times 3 here, 0.1875 to 0.5625) stays
// on the surface. A high water table keeps percolation out of the way.
TEST_F(PerviousCell, UpperZoneShareAndSecondDivision) {
    struct Case {
        float uzs, moisture, infiltration, to_uz, to_interflow, to_surface;
    };
    const Case cases[] = {
        // Upper-zone ratio 2: share 1/2.
        {2.0f, 0.15f, 0.119375f, 0.0153125f, 0.0153125f, 0.0f},   // below the interflow capacity
        {2.0f, 0.3f, 0.125f, 0.0875f, 0.0790625f, 0.0084375f},    // inside it
        {2.0f, 0.8f, 0.125f, 0.3375f, 0.125f, 0.2125f},           // above it
        // Ratio 1: share 1 - (1/2)(1/3)^2 = 17/18.
        {1.0f, 0.8f, 0.125f, 0.675f * 17.0f / 18.0f, 0.25f / 18.0f, 0.425f / 18.0f},
        // Ratio 3: share (1/4)^3 = 1/64.
        {3.0f, 0.8f, 0.125f, 0.675f / 64.0f, 0.25f * 63.0f / 64.0f, 0.425f * 63.0f / 64.0f},
    };
    for (const Case& k : cases) {
        SetUp();
        test::CellRef c = cell();
        c.cl.ifw_index = 1.5f;
        c.cs.high_wt = true;
        c.cs.uzs = k.uzs;
        c.cs.surs = k.moisture;
        test::land_pass(m, 0.0f, 0.0f);
        SCOPED_TRACE(::testing::Message() << k.uzs << " " << k.moisture);
        EXPECT_NEAR(c.cs.uzs - k.uzs, k.to_uz, 1e-6f);
        EXPECT_NEAR(c.cs.lzs - 10.0f, k.infiltration, 2e-6f);
        EXPECT_EQ(result().percolation, 0.0);
        EXPECT_NEAR(c.cs.ifws + result().interflow, k.to_interflow, 1e-7f);
        EXPECT_NEAR(result().interflow, 0.007184088f * k.to_interflow, 1e-8f);
        EXPECT_NEAR(c.cs.surs + result().surf_runoff, k.to_surface, 1e-7f);
    }
}

TEST_F(PerviousCell, RoutingByTable) {
    struct Case {
        double water, outflow;
    };
    const Case cases[] = {
        {0.0001, 0.0001},   // a film of at most 0.0002 in leaves at once
        {0.0002, 0.0002},
        {0.1875, 0.09375},  // inside the second interval
        {0.75, 0.375},      // inside the last interval
        {0.25, 0.0},        // exactly at a breakpoint: no interval holds it
        {0.5, 0.0},         // at a breakpoint and not above the last outflow (0.5)
        {1.0, 0.5},         // at the last breakpoint, above the last outflow
        {2.0, 0.5},         // beyond the table
    };
    for (const Case& k : cases) {
        double storage = 0.3, outflow = -1.0;
        route(k.water, storage, outflow);
        SCOPED_TRACE(k.water);
        EXPECT_DOUBLE_EQ(outflow, k.outflow);
        EXPECT_DOUBLE_EQ(storage, k.water - k.outflow);
    }
    // An interpolated outflow above the water present is cut to it.
    set_table(cell(), {0.0f, 0.125f, 0.25f, 0.5f, 1.0f}, {0.0f, 0.2f, 0.3f, 0.4f, 0.5f});
    double storage = 0.0, outflow = 0.0;
    route(0.1, storage, outflow);
    EXPECT_DOUBLE_EQ(outflow, 0.1);
    EXPECT_DOUBLE_EQ(storage, 0.0);
}

// The overland-flow equation for the coefficients of roughness 0.2 on a 1 %
// slope over 5000 ft. The expected outflows were worked out separately with
// the Newton iteration; each also satisfies the equation itself to well
// within the 1 % stopping rule.
TEST_F(PerviousCell, RoutingByEquation) {
    test::CellRef c = cell();
    c.cl.ovl_opt = 0;
    c.cl.ovl_n = 0.2f;
    c.cl.ovl_len = 5000.0f;
    c.cl.ovl_slope = 0.01f;
    init_pw(m);
    EXPECT_NEAR(c.cl.ovl_det_coef, 2.466672f, 1e-6f);
    EXPECT_NEAR(c.cl.ovl_out_coef, 0.102f, 1e-8f);
    struct Case {
        double water, storage, outflow;
    };
    const Case cases[] = {
        {0.5, 0.0, 0.01536201151194931},    // storage well below equilibrium
        {0.5, 0.45, 0.02231294462333383},   // small supply, still below
        {0.5, 0.499, 0.03153918810397007},  // storage above equilibrium
        {0.3, 0.4, 0.01386565385152802},    // no supply: equilibrium factor 1.6
        {0.0002, 0.1, 0.0002},              // a film leaves at once
    };
    for (const Case& k : cases) {
        double storage = k.storage, outflow = -1.0;
        route(k.water, storage, outflow);
        SCOPED_TRACE(k.water);
        EXPECT_NEAR(outflow, k.outflow, 1e-12);
        EXPECT_DOUBLE_EQ(storage, k.water - outflow);
        if (k.water > 0.0002) {
            const double rate = (k.water - k.storage) / 0.5;
            const double se = rate > 0 ? static_cast<double>(c.cl.ovl_det_coef) * std::pow(rate, 0.6) : 0.0;
            const double rho = rate > 0 ? storage / se : 1e30;
            const double phi = rho <= 1 ? 1 + 0.6 * rho * rho * rho : 1.6;
            const double eq = 0.5 * c.cl.ovl_out_coef * std::pow(phi, 1.667) * std::pow(storage, 1.667);
            EXPECT_NEAR(eq / outflow, 1.0, 1e-3);
        }
    }
}

// The iteration is bounded and its outflow lies between 0 and the water
// present, also for coefficients no physical surface has.
TEST_F(PerviousCell, RoutingByEquationStaysWithinTheWaterPresent) {
    test::CellRef c = cell();
    c.cl.ovl_opt = 0;
    c.cl.ovl_det_coef = 2.466672f;
    struct Case {
        float out_coef;
        double outflow;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {50.0f, 0.4144890476062087},  // steep: several iterations
        {-10.0f, 0.5},                // the estimate overshoots the water: all leaves
        {-1.0f, 0.0},                 // the estimate falls below 0: nothing leaves
        {std::numeric_limits<float>::infinity(), 0.5},  // no roughness: all leaves
        {std::numeric_limits<float>::quiet_NaN(), nan},
    };
    for (const Case& k : cases) {
        c.cl.ovl_out_coef = k.out_coef;
        double storage = 0.0, outflow = -1.0;
        route(0.5, storage, outflow);
        SCOPED_TRACE(k.out_coef);
        EXPECT_GE(outflow, 0.0);
        EXPECT_LE(outflow, 0.5);
        EXPECT_DOUBLE_EQ(storage + outflow, 0.5);
        if (!std::isnan(k.outflow)) {
            EXPECT_NEAR(outflow, k.outflow, 1e-12);
        }
    }
}

TEST_F(PerviousCell, InterflowBelowAndAboveItsThreshold) {
    test::CellRef c = cell();
    // At most 0.00002 in: moved to the upper zone.
    c.cs.ifws = 0.00002f;
    c.cs.uzs = 0.5f;
    test::land_pass(m, 0.0f, 0.0f);
    EXPECT_EQ(result().interflow, 0.0);
    EXPECT_EQ(c.cs.ifws, 0.0f);
    EXPECT_NEAR(c.cs.uzs, 0.50002f, 1e-7f);

    SetUp();
    c.cs.ifws = 0.001f;
    test::land_pass(m, 0.0f, 0.0f);
    // Recession 0.5 a day: 1 - exp(ln(0.5)/48) of the store leaves per step.
    EXPECT_NEAR(result().interflow, 0.014336824f * 0.001f, 1e-11f);
    EXPECT_NEAR(c.cs.ifws, 0.001f - 0.014336824f * 0.001f, 1e-10f);
    EXPECT_EQ(c.cs.uzs, 0.0f);
}

TEST_F(PerviousCell, StartValuesAndInterflowFractions) {
    allocate_grid(m, 2, 1);
    m.num_i = 2;
    for (int i = 1; i <= 2; ++i) {
        test::CellRef c = test::cell_at(m, i, 1);
        c.cp.active = i == 1;
        c.cs.icept = c.cs.surs = c.cs.ifws = 9.0f;
        c.cs.uzs = c.cs.lzs = 9.0f;
        c.cs.high_wt = true;
        c.cl.ifw_recess = 0.1f;
        c.cl.ovl_n = 0.2f;
        c.cl.ovl_len = 5000.0f;
        c.cl.ovl_slope = 0.01f;
        c.cl.ovl_n_imp = 0.05f;
    }
    init_pw(m);
    const test::CellRef a = test::cell_at(m, 1, 1);
    EXPECT_EQ(a.cs.icept, 0.0f);
    EXPECT_EQ(a.cs.surs, 0.0f);
    EXPECT_EQ(a.cs.ifws, 0.0f);
    EXPECT_EQ(a.cs.uzs, 0.15f);
    EXPECT_EQ(a.cs.lzs, 1.1f);
    EXPECT_FALSE(a.cs.high_wt);
    EXPECT_NEAR(a.cl.ifw_store_frac, 0.046838105f, 1e-9f);
    EXPECT_NEAR(a.cl.ifw_inflow_frac, 0.023606539f, 1e-9f);
    // No impervious part: its coefficients are left alone.
    EXPECT_EQ(a.cl.ovl_det_coef_imp, 0.0f);
    EXPECT_EQ(a.cl.ovl_out_coef_imp, 0.0f);
    const test::CellRef b = test::cell_at(m, 2, 1);
    EXPECT_EQ(b.cs.uzs, 9.0f);
    EXPECT_TRUE(b.cs.high_wt);
    EXPECT_EQ(b.cl.ifw_store_frac, 0.0f);
    EXPECT_EQ(b.cl.ovl_det_coef, 0.0f);

    m.cell_par(1, 1).fimp = 0.25f;
    init_pw(m);
    EXPECT_NEAR(a.cl.ovl_det_coef_imp, 1.0736816f, 1e-6f);
    EXPECT_NEAR(a.cl.ovl_out_coef_imp, 0.408f, 1e-7f);

    // No recession at all: nothing is released, and no 0/0.
    m.cell_land(1, 1).ifw_recess = 1.0f;
    init_pw(m);
    EXPECT_EQ(a.cl.ifw_store_frac, 0.0f);
    EXPECT_EQ(a.cl.ifw_inflow_frac, 0.0f);
}

// The first step of each day recomputes the release fractions from the
// cell's own recession constant, also for neighbours with different
// constants.
TEST_F(PerviousCell, EachDayReleasesInterflowByTheCellsOwnRecession) {
    allocate_grid(m, 3, 1);
    m.num_i = 3;
    const float recess[] = {0.5f, 1.0f, 0.5f};
    for (int i = 1; i <= 3; ++i) {
        test::CellRef c = test::cell_at(m, i, 1);
        c.cp.active = true;
        test::hand_pervious_part(c);
        c.cl.ifw_recess = recess[i - 1];
        c.cs.ifws = 0.001f;
        c.cl.ifw_store_frac = c.cl.ifw_inflow_frac = 0.75f;  // stale values
    }
    test::land_pass(m, 0.0f, 0.0f);
    EXPECT_NEAR(m.cell_land(1, 1).ifw_store_frac, 0.014336824f, 1e-9f);
    EXPECT_NEAR(m.cell_land(1, 1).ifw_inflow_frac, 0.007184088f, 1e-9f);
    EXPECT_EQ(m.cell_land(2, 1).ifw_store_frac, 0.0f);
    EXPECT_EQ(m.cell_land(2, 1).ifw_inflow_frac, 0.0f);
    EXPECT_EQ(m.cell_lday(2, 1).interflow, 0.0);
    EXPECT_EQ(m.cell_state(2, 1).ifws, 0.001f);
    EXPECT_EQ(m.cell_land(3, 1).ifw_store_frac, m.cell_land(1, 1).ifw_store_frac);
    EXPECT_EQ(m.cell_lday(3, 1).interflow, m.cell_lday(1, 1).interflow);
    EXPECT_GT(m.cell_lday(1, 1).interflow, 0.0);
}

TEST_F(PerviousCell, PercolationWithAndWithoutHighWaterTable) {
    struct Case {
        const char* what;
        float uzs, lzs, moisture, infil_index;
        bool high_wt;
        float uzs_after, lzs_after, perc;
    };
    const Case cases[] = {
        // Upper zone twice as wet as the lower: 0.1 x 0.125 x 1 x 1^3 percolates,
        // half of it goes on to the aquifer.
        {"upper zone percolates", 2.0f, 10.0f, 0.0f, 0.125f, false, 1.9875f, 10.00625f, 0.00625f},
        {"high water table", 2.0f, 10.0f, 0.0f, 0.125f, true, 2.0f, 10.0f, 0.0f},
        {"high water table keeps infiltration", 0.0f, 10.0f, 0.05f, 0.125f, true, 0.0f, 10.05f, 0.0f},
        {"hardly wetter", 1.005f, 10.0f, 0.0f, 0.125f, false, 1.005f, 10.0f, 0.0f},
        // Lower zone half full: it keeps 1 - 0.5 (1/2.75)^1.75 of its inflow.
        {"lower zone below nominal", 0.0f, 5.0f, 0.1f, 0.125f, false, 0.0f, 5.0914859f, 0.0085140812f},
        // Twice its nominal storage: it keeps (1/3.5)^2.5.
        {"lower zone above nominal", 0.0f, 20.0f, 0.01f, 0.125f, false, 0.0f, 20.000436f, 0.0095636551f},
        // The percolation would exceed the upper zone: all of it goes.
        {"upper zone emptied", 3.0f, 0.0f, 0.0f, 2.0f, false, 0.0f, 2.9999869f, 0.000013092f},
    };
    for (const Case& k : cases) {
        SetUp();
        test::CellRef c = cell();
        c.cs.uzs = k.uzs;
        c.cs.lzs = k.lzs;
        c.cs.surs = k.moisture;
        c.cl.infil_index = k.infil_index;
        c.cs.high_wt = k.high_wt;
        test::land_pass(m, 0.0f, 0.0f);
        SCOPED_TRACE(k.what);
        EXPECT_NEAR(c.cs.uzs, k.uzs_after, 1e-6f);
        EXPECT_NEAR(c.cs.lzs, k.lzs_after, 2e-6f);
        EXPECT_NEAR(result().percolation, k.perc, 1e-8f);
    }
}

// Evapotranspiration takes from interception, surface, interflow, upper and
// lower zone in that order. Here the stores before it are 0.01, 0.02, 0.03,
// 2.02 and 10 in: no infiltration capacity, so the surface water is shared
// half and half between the upper zone and the surface (a table with no
// outflow keeps it there), and no interflow recession.
TEST_F(PerviousCell, EvapotranspirationThroughAllStores) {
    struct Case {
        float demand, lz_et_par;
        float icept, surs, ifws, uzs, lzs, et;
    };
    const Case cases[] = {
        {0.005f, 0.5f, 0.005f, 0.02f, 0.03f, 2.02f, 10.0f, 0.005f},
        {0.01f, 0.5f, 0.0f, 0.02f, 0.03f, 2.02f, 10.0f, 0.01f},  // exactly the interception
        {0.02f, 0.5f, 0.0f, 0.01f, 0.03f, 2.02f, 10.0f, 0.02f},
        {0.05f, 0.5f, 0.0f, 0.0f, 0.01f, 2.02f, 10.0f, 0.05f},   // surface exhausted
        {0.1f, 0.5f, 0.0f, 0.0f, 0.0f, 1.98f, 10.0f, 0.1f},      // wet upper zone meets the rest
        // Upper zone exhausted; the lower zone gives half its potential
        // (0.25 / (1 - p)) x 0.5 / 24, times 2p when p < 0.5.
        {3.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 9.9947917f, 2.0852083f},
        {3.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 9.9982639f, 2.0817361f},
        {3.0f, 0.75f, 0.0f, 0.0f, 0.0f, 0.0f, 9.9895833f, 2.0904167f},
    };
    for (const Case& k : cases) {
        SetUp();
        test::CellRef c = cell();
        c.cl.infil_index = 0.0f;
        set_table(c, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
        c.cl.ifw_recess = 1.0f;
        c.cs.icept = 0.01f;
        c.cs.surs = 0.04f;
        c.cs.ifws = 0.03f;
        c.cs.uzs = 2.0f;
        c.cl.lz_et_par = k.lz_et_par;
        test::land_pass(m, 0.0f, k.demand);
        SCOPED_TRACE(::testing::Message() << k.demand << " " << k.lz_et_par);
        EXPECT_EQ(c.cst.pet_step, k.demand);
        EXPECT_NEAR(c.cs.icept, k.icept, 1e-8f);
        EXPECT_NEAR(c.cs.surs, k.surs, 1e-8f);
        EXPECT_NEAR(c.cs.ifws, k.ifws, 1e-8f);
        EXPECT_NEAR(c.cs.uzs, k.uzs, 1e-6f);
        EXPECT_NEAR(c.cs.lzs, k.lzs, 2e-6f);
        EXPECT_NEAR(result().ET, k.et, 1e-6f);
        EXPECT_EQ(result().surf_runoff, 0.0);
        EXPECT_EQ(result().percolation, 0.0);
    }
}

// A drier upper zone gives a share of the demand (ratio / 2); the lower zone
// then gives (1 - D / 2V) D of a demand D below its potential V.
TEST_F(PerviousCell, EvapotranspirationFromDrierZones) {
    struct Case {
        const char* what;
        float demand, uzs, lzs, lz_nominal, lz_et_par;
        float uzs_after, lzs_after, et;
    };
    const Case cases[] = {
        {"p 0.5", 0.01f, 1.0f, 10.0f, 10.0f, 0.5f, 0.995f, 9.9962f, 0.0088f},
        {"p 0.25", 0.01f, 1.0f, 10.0f, 10.0f, 0.25f, 0.995f, 9.9984f, 0.0066f},
        {"p 0.75", 0.01f, 1.0f, 10.0f, 10.0f, 0.75f, 0.995f, 9.9956f, 0.0094f},
        {"upper zone too dry to give", 0.01f, 0.0005f, 10.0f, 10.0f, 0.5f, 0.0005f, 9.9948f, 0.0052f},
        {"lower zone too dry to give", 0.01f, 0.0f, 0.02f, 10.0f, 0.5f, 0.0f, 0.02f, 0.0f},
        // Potential 0.5 x 0.5 x 25 / 24: its half is more than the store.
        {"lower zone emptied", 0.3f, 0.0f, 0.025f, 0.001f, 0.5f, 0.0f, 0.0f, 0.025f},
    };
    for (const Case& k : cases) {
        SetUp();
        test::CellRef c = cell();
        c.cs.uzs = k.uzs;
        c.cs.lzs = k.lzs;
        c.cl.lz_nominal = k.lz_nominal;
        c.cl.lz_et_par = k.lz_et_par;
        test::land_pass(m, 0.0f, k.demand);
        SCOPED_TRACE(k.what);
        EXPECT_EQ(c.cst.pet_step, k.demand);
        EXPECT_NEAR(c.cs.uzs, k.uzs_after, 1e-7f);
        EXPECT_NEAR(c.cs.lzs, k.lzs_after, 2e-6f);
        EXPECT_NEAR(result().ET, k.et, 1e-7f);
    }
}

// An inactive cell (here without an impervious share) gets no rain, no
// evaporation and no balance.
TEST_F(PerviousCell, InactiveCellsAreNotBalanced) {
    test::CellRef c = cell();
    c.cp.active = false;
    c.cs.surs = 0.5f;
    const cell_state_type state = c.cs;
    const cell_step_type step = c.cst;
    test::land_pass(m, 1.0f, 0.1f);
    EXPECT_EQ(c.cs, state);
    EXPECT_EQ(c.cst, step);
    EXPECT_EQ(result(), cell_lday_type{});
}

// Several days of rain and evaporation on cells of different kinds through
// the land pass: in every step the impervious stores change by the supply
// less their outflow and evaporation, the pervious stores by the supply less
// the pervious results (what the blending by the impervious share leaves of
// them), and the whole cell by the supply less its blended results; the day
// totals of the whole cell close the same balance over the three days.
TEST(LandBalance, WaterIsConservedOverSeveralDays) {
    Model m;
    allocate_grid(m, 4, 1);
    init_timesteps(m);
    m.num_rainfall_ids = 1;
    m.rain_hourly.allocate(1, 24);
    m.month = 1;
    m.evap = 0.3f;
    const float fimp[] = {0.0f, 0.3f, 0.6f, 1.0f};
    for (int i = 1; i <= 4; ++i) {
        test::CellRef c = test::cell_at(m, i, 1);
        c.cp.active = true;
        c.cp.icolrf = 1;
        c.cl.pet_coef(1) = 1.0f;
        c.cl.icept_cap = 0.1f;
        c.cl.uz_nominal = 0.5f + 0.2f * static_cast<float>(i);
        c.cl.lz_nominal = 6.0f;
        c.cl.infil_index = 0.05f;
        c.cl.infil_ratio = 1.5f + 0.15f * static_cast<float>(i - 1);
        c.cl.infil_exp = 2.0f;
        c.cl.ifw_index = 2.0f;
        c.cl.ifw_recess = 0.1f * static_cast<float>(i);
        c.cl.lz_et_par = 0.2f * static_cast<float>(i);
        c.cl.ovl_n = 0.2f;
        c.cl.ovl_n_imp = 0.05f;
        c.cl.ovl_len = 5000.0f;
        c.cl.ovl_slope = 0.02f;
        c.cp.fimp = fimp[i - 1];
        c.cl.ret_cap = 0.05f;
    }
    set_table(test::cell_at(m, 2, 1), {0.0f, 0.1f, 0.3f, 0.6f, 1.2f}, {0.0f, 0.01f, 0.06f, 0.2f, 0.5f});
    init_pw(m);
    m.cell_state(3, 1).high_wt = true;

    std::vector<double> start(5), supplied(5, 0.0);
    std::vector<cell_day_type> totals(5);
    auto pervious = [](const test::CellRef& c) {
        return static_cast<double>(c.cs.icept) + c.cs.surs + c.cs.ifws + c.cs.uzs + c.cs.lzs;
    };
    auto impervious = [](const test::CellRef& c) { return static_cast<double>(c.cs.ret_store) + c.cs.surs_imp; };
    auto whole = [&](const test::CellRef& c) {
        const double f = c.cp.fimp;
        return pervious(c) * (1.0 - f) + impervious(c) * f;
    };
    for (int i = 1; i <= 4; ++i) start[static_cast<std::size_t>(i)] = whole(test::cell_at(m, i, 1));

    for (int day = 1; day <= 3; ++day) {
        m.step_of_day = 0;
        for (int h = 1; h <= 24; ++h)
            for (int s = 1; s <= 2; ++s) {
                const int step = 2 * (h - 1) + s;
                // A storm on the first morning, a dry day, then drizzle.
                float rain = 0.0f;
                if (day == 1 && step >= 10 && step <= 20) rain = 0.4f;
                if (day == 3) rain = 0.01f * static_cast<float>(step % 3);
                m.rain_hourly(1, h) = 2.0f * rain;  // the step's share of the hour's rain
                std::vector<double> before_p(5), before_i(5), before(5);
                for (int i = 1; i <= 4; ++i) {
                    const test::CellRef c = test::cell_at(m, i, 1);
                    before_p[static_cast<std::size_t>(i)] = pervious(c);
                    before_i[static_cast<std::size_t>(i)] = impervious(c);
                    before[static_cast<std::size_t>(i)] = whole(c);
                }
                m.step_of_day += 1;
                land_step(m, h);
                for (int i = 1; i <= 4; ++i) {
                    const test::CellRef c = test::cell_at(m, i, 1);
                    SCOPED_TRACE(::testing::Message() << "cell " << i << " day " << day << " step " << step);
                    EXPECT_EQ(c.cst.pet_step, 0.3f / 48.0f);
                    const double f = c.cp.fimp;
                    // The blended results of the step, in inches over the
                    // whole cell, and the impervious part's own.
                    const double out = 12.0 * (static_cast<double>(c.cst.surf_out) + c.cst.ifw_out + c.cst.perc_step +
                                               c.cst.et_step);
                    const double out_i = static_cast<double>(c.cst.surf_out_imp) + c.cst.evap_imp;
                    EXPECT_NEAR(whole(c) - before[static_cast<std::size_t>(i)], rain - out, 4e-6);
                    if (f > 0.0) {
                        EXPECT_NEAR(impervious(c) - before_i[static_cast<std::size_t>(i)], rain - out_i, 1e-6);
                    }
                    if (f < 1.0) {
                        const double out_p = (out - out_i * f) / (1.0 - f);
                        EXPECT_NEAR(pervious(c) - before_p[static_cast<std::size_t>(i)], rain - out_p, 1e-5);
                    }
                    supplied[static_cast<std::size_t>(i)] += rain;
                }
            }
        // The day's totals reach the day records on the day's last step.
        for (int i = 1; i <= 4; ++i) {
            const cell_day_type& d = m.cell_day(i, 1);
            cell_day_type& t = totals[static_cast<std::size_t>(i)];
            t.surf_runoff += d.surf_runoff;
            t.interflow += d.interflow;
            t.percolation += d.percolation;
            t.ET += d.ET;
            t.rech += d.rech;
            t.rain += d.rain;
        }
    }
    for (int i = 1; i <= 4; ++i) {
        const test::CellRef c = test::cell_at(m, i, 1);
        const cell_day_type& t = totals[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_NEAR(t.rain, supplied[static_cast<std::size_t>(i)], 1e-6);
        const double change = whole(c) - start[static_cast<std::size_t>(i)];
        const double net = supplied[static_cast<std::size_t>(i)] - t.surf_runoff - t.interflow - t.percolation - t.ET;
        // The rounding of 144 steps of float stores, a few millionths at most.
        EXPECT_NEAR(change, net, 1e-5);
        // Percolation recharges the aquifer, in feet.
        EXPECT_NEAR(t.rech, t.percolation / 12.0, 1e-7);
        // Something of every kind happened.
        EXPECT_GT(t.surf_runoff, 0.0);
        EXPECT_GT(t.ET, 0.0);
        if (c.cp.fimp < 1.0f) {
            EXPECT_GT(t.interflow, 0.0);
            if (!c.cs.high_wt) {
                EXPECT_GT(t.percolation, 0.0);
            }
        } else {
            // Fully impervious: no interflow and no percolation.
            EXPECT_EQ(t.interflow, 0.0);
            EXPECT_EQ(t.percolation, 0.0);
        }
    }
}

}  // namespace
}  // namespace tavo

// Surface routing of cell runoff to reaches, canals and reservoirs with the
// day's runoff loads (surface_water_routing, on the runoff volumes the land
// pass leaves in its slots), and the water balance of a closed basin over
// several days of the run's sub-steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/init_numerics.h"
#include "core/model.h"
#include "input/input.h"
#include "run/tavo_main.h"
#include "test_support.h"
#include "water/water.h"

namespace tavo {
namespace {

// A 3 x 2 grid, two reaches and reservoir id 7 (index 1), two constituents.
struct SurfaceRouting : ::testing::Test {
    Model m;
    void SetUp() override {
        allocate_grid(m, 3, 2);
        allocate_reaches(m, 2);
        allocate_reservoirs(m, 1);
        m.resmap[7] = 1;
        m.basin_flux.fill(0.0f);
        m.dt_seconds = 1800.0f;
        m.nwq = 2;
    }
    // An active cell of the given kind whose step runoff is v cu ft over an
    // area of 10,000 sq ft, of concentrations c1 and c2.
    test::CellRef cell(int i, int j, char feature, float v, float c1, float c2) {
        test::CellRef c = test::cell_at(m, i, j);
        c.cp.active = true;
        c.cp.feature = feature;
        c.cp.area = 10000.0f;
        c.cst.surf_out = 0.75f * v / 10000.0f;
        c.cst.ifw_out = 0.25f * v / 10000.0f;
        c.cst.runoff_conc(1) = c1;
        c.cst.runoff_conc(2) = c2;
        return c;
    }
    // A canal of 10 x 500 ft (5,000 sq ft) at depth d.
    test::CellRef canal(int i, int j, char feature, float v, double d, float c1, float c2) {
        test::CellRef c = cell(i, j, feature, v, 0.0f, 0.0f);
        c.cp.can_wid = 10.0f;
        c.cp.can_len = 500.0f;
        c.cs.SW_depth = d;
        c.cs.canal_conc(1) = c1;
        c.cs.canal_conc(2) = c2;
        return c;
    }
};

TEST_F(SurfaceRouting, RunoffReachesItsReachCanalOrReservoir) {
    for (bool two_layers : {false, true}) {
        SetUp();
        m.multiple_layers = two_layers;
        cell(1, 1, 'F', 120.0f, 3.0f, 0.5f).cp.to_reach = 2;
        cell(2, 1, 'G', 100.0f, 1.0f, 1.0f).cp.to_reach = 2;
        cell(3, 1, 'T', 180.0f, 2.0f, 4.0f).cp.to_res = 7;
        test::CellRef up = cell(1, 2, 'F', 200.0f, 6.0f, 0.5f);
        up.cp.to_row = 2;
        up.cp.to_col = 2;
        canal(2, 2, 'C', 52.0f, 1.0, 1.0f, 2.0f);
        // An excluded cell moves nothing.
        cell(3, 2, 'F', 500.0f, 1.0f, 1.0f).cp.to_reach = 1;
        m.cell_par(3, 2).active = false;

        test::route_runoff(m);

        const reach_step_type& r2 = m.reach_step(2);
        EXPECT_FLOAT_EQ(r2.lateral_in, 220.0f);
        EXPECT_FLOAT_EQ(r2.mass_in(1), 360.0f + 100.0f);
        EXPECT_FLOAT_EQ(r2.mass_in(2), 60.0f + 100.0f);
        // In two-layer runs the same mass enters the lower layer too.
        EXPECT_FLOAT_EQ(r2.mass_in_lower(1), two_layers ? 460.0f : 0.0f);
        EXPECT_FLOAT_EQ(r2.mass_in_lower(2), two_layers ? 160.0f : 0.0f);
        EXPECT_FLOAT_EQ(m.basin_flux(1), 220.0f);
        EXPECT_EQ(m.reach_step(1).lateral_in, 0.0f);

        // The reservoir gets a rate of the step: 180 cu ft over 1,800 s.
        EXPECT_FLOAT_EQ(m.res_step(1).qin, 0.1f);
        EXPECT_FLOAT_EQ(m.res_step(1).mass_in_rate(1), 0.2f);
        EXPECT_FLOAT_EQ(m.res_step(1).mass_in_rate(2), 0.4f);

        // The canal takes 200 + 52 cu ft over 5,000 sq ft: 0.0504 ft. Its
        // mass 1 x 5,000 + 6 x 200 + 0 x 52 and 2 x 5,000 + 0.5 x 200 mix
        // into 5,252 cu ft.
        const test::CellRef c = test::cell_at(m, 2, 2);
        EXPECT_NEAR(c.cs.SW_depth, 1.0504, 1e-7);
        EXPECT_FLOAT_EQ(c.cd.SW_inputs, 0.0504f);
        EXPECT_FLOAT_EQ(c.cs.canal_conc(1), 6200.0f / 5252.0f);
        EXPECT_FLOAT_EQ(c.cs.canal_conc(2), 10100.0f / 5252.0f);
        EXPECT_FLOAT_EQ(m.basin_flux(4), 252.0f);
    }
}

// The canal cell's own runoff mixes in after the upstream runoff of the
// step, whatever their places in the grid: here the upstream cell comes
// later in storage order. Two mixes in single precision round differently
// in the two orders (5.821033 own runoff last, 5.8210335 first).
TEST_F(SurfaceRouting, CanalTakesItsOwnRunoffLast) {
    canal(1, 1, 'R', 457.0f, 0.31, 7.1f, 0.0f);
    m.cell_step(1, 1).runoff_conc(1) = 2.7f;
    test::CellRef up = cell(3, 2, 'F', 123.0f, 1.3f, 0.0f);
    up.cp.to_row = 1;
    up.cp.to_col = 1;
    test::route_runoff(m);
    // (7.1 x 1,550 + 1.3 x 123 + 2.7 x 457) / 2,130 cu ft
    EXPECT_NEAR(m.cell_state(1, 1).canal_conc(1), 5.8210329, 1e-6);
    EXPECT_EQ(m.cell_state(1, 1).canal_conc(1), 5.821033f);
}

TEST_F(SurfaceRouting, DryStepsAndRunsWithoutQuality) {
    // No runoff: the receiving canal keeps its depth and concentrations to
    // the last bit.
    test::CellRef up = cell(1, 1, 'F', 0.0f, 5.0f, 5.0f);
    up.cp.to_row = 2;
    up.cp.to_col = 1;
    canal(2, 1, 'C', 0.0f, 0.7, 0.1f, 0.3f);
    test::route_runoff(m);
    EXPECT_EQ(m.cell_state(2, 1).SW_depth, 0.7);
    EXPECT_EQ(m.cell_state(2, 1).canal_conc(1), 0.1f);
    EXPECT_EQ(m.cell_state(2, 1).canal_conc(2), 0.3f);

    // Without water quality only volumes move.
    m.nwq = 0;
    cell(1, 2, 'G', 90.0f, 5.0f, 5.0f).cp.to_reach = 1;
    test::cell_at(m, 1, 1).cst.surf_out = 0.01f;  // 100 cu ft
    build_cell_lists(m);  // a new draining cell: the lists are made anew
    test::route_runoff(m);
    EXPECT_FLOAT_EQ(m.reach_step(1).lateral_in, 90.0f);
    EXPECT_EQ(m.reach_step(1).mass_in(1), 0.0f);
    EXPECT_NEAR(m.cell_state(2, 1).SW_depth, 0.72, 1e-7);
    EXPECT_EQ(m.cell_state(2, 1).canal_conc(1), 0.1f);
}

// Paths that end nowhere (warned of at start-up) move nothing and touch no
// cell, however they end.
TEST_F(SurfaceRouting, RunoffWithoutReceiverGoesNowhere) {
    cell(1, 1, 'G', 100.0f, 1.0f, 1.0f);  // a reach cell without its reach
    test::CellRef to_land = cell(2, 1, 'F', 100.0f, 1.0f, 1.0f);
    to_land.cp.to_row = 3;  // a cell without a canal
    to_land.cp.to_col = 1;
    cell(3, 1, 'F', 0.0f, 0.0f, 0.0f);
    test::CellRef to_excluded = cell(1, 2, 'F', 100.0f, 1.0f, 1.0f);
    to_excluded.cp.to_row = 2;
    to_excluded.cp.to_col = 2;
    canal(2, 2, 'C', 0.0f, 1.0, 0.0f, 0.0f).cp.active = false;
    const Array2<cell_state_type> state = m.cell_state;
    const Array2<cell_day_type> day = m.cell_day;
    test::route_runoff(m);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j) {
            EXPECT_EQ(m.cell_state(i, j), state(i, j)) << i << "," << j;
            EXPECT_EQ(m.cell_day(i, j), day(i, j)) << i << "," << j;
        }
    EXPECT_TRUE(m.basin_flux == (Fixed1<float, 7>{}));
}

// A canal left with no water after an inflow (only a negative depth could
// do it) keeps its concentrations instead of dividing by zero.
TEST(CanalVolumes, EmptyCanalKeepsItsConcentrations) {
    cell_state_type s;
    s.SW_depth = -0.02;
    s.canal_conc(1) = 4.0f;
    Fixed1<float, 8> c;
    c(1) = 9.0f;
    EXPECT_FLOAT_EQ(add_to_canal(s, 5000.0f, 100.0f, c, 1), 0.02f);
    EXPECT_NEAR(s.SW_depth, 0.0, 1e-9);
    EXPECT_EQ(s.canal_conc(1), 4.0f);
}

// In runs with water quality the routing adds every active cell's runoff
// load of the step to its day totals, whatever its receiver, in double
// precision.
TEST_F(SurfaceRouting, DailyLoadsSumEveryActiveCellsRunoffInDoublePrecision) {
    m.basic_wq = true;
    test::CellRef a = cell(1, 1, 'F', 120.0f, 3.0f, 0.5f);
    a.cp.to_reach = 1;
    test::CellRef b = canal(2, 1, 'C', 50.0f, 1.0, 0.0f, 0.0f);
    b.cst.runoff_conc(1) = 2.0f;
    cell(3, 1, 'F', 10.0f, 1.0f, 1.0f).cp.active = false;
    // A large load so far: a single-precision sum would lose the step's 360.
    a.cd.runoff_load(1) = 1.0e9;
    test::route_runoff(m);
    a.cst.runoff_conc(1) = 1.0f;
    test::route_runoff(m);
    EXPECT_EQ(a.cd.runoff_load(1), 1.0e9 + 360.0 + 120.0);
    EXPECT_NEAR(a.cd.runoff_load(2), 120.0, 1e-4);
    EXPECT_NEAR(b.cd.runoff_load(1), 200.0, 1e-4);
    EXPECT_EQ(m.cell_day(3, 1).runoff_load(1), 0.0);
}

// The loads of one step of every kind of cell, a cell of no known feature
// included (it routes nothing but keeps its load), with water quality and
// without it: without it no load is booked, and the water goes where it
// goes with it.
TEST_F(SurfaceRouting, LoadsOfEveryActiveCellOnlyInRunsWithQuality) {
    for (bool wq : {true, false}) {
        SCOPED_TRACE(wq);
        SetUp();
        m.basic_wq = wq;
        test::CellRef up = cell(1, 1, 'F', 200.0f, 6.0f, 0.5f);
        up.cp.to_row = 2;
        up.cp.to_col = 2;
        cell(2, 1, 'G', 100.0f, 1.0f, 1.0f).cp.to_reach = 2;
        cell(3, 1, 'T', 180.0f, 2.0f, 4.0f).cp.to_res = 7;
        canal(2, 2, 'C', 52.0f, 1.0, 1.0f, 2.0f).cst.runoff_conc(1) = 3.0f;
        cell(1, 2, '\0', 70.0f, 5.0f, 2.0f);  // an unknown feature text
        cell(3, 2, 'F', 500.0f, 1.0f, 1.0f).cp.active = false;
        test::route_runoff(m);
        const double f = wq ? 1.0 : 0.0;
        const double loads[3][2][2] = {
            {{1200.0, 100.0}, {350.0, 140.0}},  // (1, 1), (1, 2)
            {{100.0, 100.0}, {156.0, 0.0}},     // (2, 1), the canal (2, 2)
            {{360.0, 720.0}, {0.0, 0.0}},       // (3, 1), the inactive (3, 2)
        };
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 2; ++j)
                for (int k = 1; k <= 2; ++k)
                    EXPECT_NEAR(m.cell_day(i, j).runoff_load(k), f * loads[i - 1][j - 1][k - 1], 1e-3)
                        << i << "," << j << " " << k;
        // The canal takes 200 + 52 cu ft over 5,000 sq ft; the reach 100.
        EXPECT_NEAR(m.cell_state(2, 2).SW_depth, 1.0504, 1e-7);
        EXPECT_FLOAT_EQ(m.cell_state(2, 2).canal_conc(1), (5000.0f + 1200.0f + 156.0f) / 5252.0f);
        EXPECT_FLOAT_EQ(m.reach_step(2).lateral_in, 100.0f);
        EXPECT_FLOAT_EQ(m.basin_flux(4), 252.0f);
    }
}

// A closed basin: no outfall, no evaporation, no aquifer leakage. Rain
// falls for three days on land that drains to a canal, a reach and a
// reservoir; canals release to them and an irrigated canal pumps back. Day
// by day the water on the land, in the canals and delivered to the reach
// and the reservoir equals the rain less the percolation.
TEST(ClosedBasin, WaterOfLandCanalsReachesAndReservoirsIsRainLessPercolation) {
    std::ostringstream out;
    Model m{tavo_behaviours(), out};
    test::hand_grid(m, 3, 2);
    allocate_reaches(m, 1);
    allocate_reservoirs(m, 1);
    m.nreach = 1;
    m.nres = 1;
    m.resmap[5] = 1;
    m.reach_par(1) = reach_par_type{.bottom_elev = 10.0f, .length = 1000.0f, .width = 20.0f, .area = 20000.0f,
                                    .icolrf = 1};
    m.res_par(1).area = 400000.0f;
    m.res_par(1).icolrf = 1;
    m.num_rainfall_ids = 1;
    m.rain_hourly.allocate(1, 24);
    m.month = 1;
    init_timesteps(m);

    struct Cell {
        int i, j;
        char feature;
        float fimp;
        int to_row, to_col, to_reach, to_res;
    };
    const Cell cells[] = {
        {1, 1, 'F', 0.0f, 2, 1, 0, 0},   // to the canal below
        {2, 1, 'C', 0.2f, 0, 0, 1, 0},   // irrigated canal to the reach
        {3, 1, 'G', 0.0f, 0, 0, 1, 0},   // reach cell
        {1, 2, 'F', 0.4f, 0, 0, 1, 0},   // straight to the reach
        {2, 2, 'T', 0.0f, 0, 0, 0, 5},   // reservoir cell
        {3, 2, 'S', 0.0f, 0, 0, 0, 5},   // irrigated canal to the reservoir
    };
    for (const Cell& k : cells) {
        test::CellRef c = test::list_cell(m, k.i, k.j);
        c.cp.feature = k.feature;
        c.cp.icolrf = 1;
        c.cp.fimp = k.fimp;
        c.cp.to_row = k.to_row;
        c.cp.to_col = k.to_col;
        c.cp.to_reach = k.to_reach;
        c.cp.to_res = k.to_res;
        c.cl.icept_cap = 0.1f;
        c.cl.uz_nominal = 0.6f;
        c.cl.lz_nominal = 4.0f;
        c.cl.infil_index = 0.04f;
        c.cl.infil_ratio = 2.0f;
        c.cl.infil_exp = 2.0f;
        c.cl.ifw_index = 1.5f;
        c.cl.ifw_recess = 0.3f;
        c.cl.lz_et_par = 0.3f;
        c.cl.ovl_n = 0.2f;
        c.cl.ovl_n_imp = 0.05f;
        c.cl.ovl_len = 400.0f;
        c.cl.ovl_slope = 0.01f;
        c.cl.ret_cap = 0.05f;
        for (int mo = 1; mo <= 12; ++mo) c.cl.pet_coef(mo) = 1.0f;
        if (holds_canal(c.cp)) {
            c.cp.Bot_elev = 14.0f;
            c.cp.can_wid = 10.0f;
            c.cp.can_len = 500.0f;
            c.cp.can_qmax = 0.5f;
            c.cp.can_open_depth = 0.6f;
            c.cp.can_close_depth = 0.4f;
            c.cp.irrigated = true;
        }
    }
    init_pw(m);
    init_waterelevations(m);
    m.reach_state(1).depth = 5.0;
    m.res_state(1).depth = 2.0f;
    m.cell_state(2, 1).SW_depth = 0.1;  // pumps from the reach at once
    m.cell_state(3, 2).SW_depth = 0.2;  // and from the reservoir
    m.evap = 0.0f;

    auto on_land = [&](int i, int j) {
        const test::CellRef c = test::cell_at(m, i, j);
        const double f = c.cp.fimp;
        const double pervious = static_cast<double>(c.cs.icept) + c.cs.surs + c.cs.ifws + c.cs.uzs + c.cs.lzs;
        const double impervious = static_cast<double>(c.cs.ret_store) + c.cs.surs_imp;
        return (pervious * (1.0 - f) + impervious * f) / 12.0 * c.cp.area;
    };
    auto in_canal = [&](int i, int j) {
        const cell_par_type& p = m.cell_par(i, j);
        return m.cell_state(i, j).SW_depth * p.can_wid * p.can_len;
    };
    auto stored = [&] {
        double s = 0.0;
        for (const Cell& k : cells) {
            s += on_land(k.i, k.j);
            if (holds_canal(m.cell_par(k.i, k.j))) s += in_canal(k.i, k.j);
        }
        return s;
    };
    // The reach and the reservoir: what they hold beyond their start, less
    // the rain that fell on them directly, is what the land and the canals
    // delivered to them.
    auto in_water_bodies = [&] {
        return m.reach_state(1).depth * m.reach_par(1).area +
               static_cast<double>(m.res_state(1).depth) * m.res_par(1).area;
    };
    const double start = stored();
    const double start_bodies = in_water_bodies();
    double delivered = 0.0, direct_rain = 0.0, rain = 0.0, percolation = 0.0, runoff = 0.0;
    bool pumped_from_reach = false, pumped_from_res = false, released = false;
    for (int day = 1; day <= 3; ++day) {
        for (int h = 1; h <= 24; ++h) m.rain_hourly(1, h) = day == 3 ? 0.0f : (h >= 6 && h <= 12 ? 0.3f : 0.02f);
        reset_day_totals(m);
        m.step_of_day = 0;
        for (int h = 1; h <= 24; ++h)
            for (int s = 1; s <= 2; ++s) {
                substep(m, h, s);
                direct_rain += m.rain_hourly(1, h) / 24.0 * (m.reach_par(1).area + m.res_par(1).area);
                const reach_step_type& r = m.reach_step(1);
                const res_step_type& q = m.res_step(1);
                pumped_from_reach |= r.lateral_out > 0.0f;
                pumped_from_res |= q.qout > 0.0f;
            }
        released |= m.cell_day(2, 1).Disch_pump > 0.0f && m.cell_day(3, 2).Disch_pump > 0.0f;
        for (const Cell& k : cells) {
            const test::CellRef c = test::cell_at(m, k.i, k.j);
            rain += c.cd.rain / 12.0 * c.cp.area + c.cd.Can_rain / 12.0 * c.cp.can_wid * c.cp.can_len;
            percolation += c.cd.percolation / 12.0 * c.cp.area;
            runoff += (c.cd.surf_runoff + c.cd.interflow) / 12.0 * c.cp.area;
            EXPECT_EQ(c.cd.ET, 0.0);
        }
        delivered = in_water_bodies() - start_bodies - direct_rain;
        const double balance = stored() - start + delivered - (rain - percolation);
        // The reservoir's depth is held in single precision: its rounding
        // counts against its whole store.
        EXPECT_NEAR(balance, 0.0, 2e-6 * (rain + start_bodies)) << "day " << day;
    }
    // Every path of the basin carried water.
    EXPECT_GT(runoff, 0.1 * rain);
    EXPECT_GT(delivered, 0.1 * rain);
    EXPECT_TRUE(pumped_from_reach);
    EXPECT_TRUE(pumped_from_res);
    EXPECT_TRUE(released);
}

}  // namespace
}  // namespace tavo

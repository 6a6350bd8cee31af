// Start levels of the water bodies and the direct rain and evaporation of
// each sub-step.
#include <gtest/gtest.h>

#include "core/init_numerics.h"
#include "core/model.h"
#include "core/units.h"
#include "test_support.h"
#include "water/water.h"

namespace tavo {
namespace {

// One canal cell, one reach and one reservoir on gauge 1.
struct WaterBodies : ::testing::Test {
    Model m;
    void SetUp() override {
        init_timesteps(m);
        allocate_grid(m, 1, 2);
        test::CellRef c = test::cell_at(m, 1, 1);
        c.cp.active = true;
        c.cp.feature = 'C';
        c.cp.icolrf = 1;
        c.cp.elev = 10.0f;
        c.cp.Bot_elev = 7.0f;
        m.cell_par(1, 2).active = true;
        m.cell_par(1, 2).feature = 'F';
        m.cell_par(1, 2).elev = 12.0f;
        m.nreach = 2;
        allocate_reaches(m, 2);
        m.reach_par(1).bottom_elev = 2.0f;
        m.reach_par(1).width = 10.0f;
        m.reach_par(1).length = 100.0f;
        m.reach_par(1).area = 1000.0f;
        m.reach_par(2).bottom_elev = 10.0f;
        m.reach_par(1).icolrf = 1;
        m.reach_par(2).icolrf = 1;
        m.nres = 1;
        allocate_reservoirs(m, 1);
        m.res_par(1).icolrf = 1;
        m.res_par(1).area = 1000.0f;
        m.num_rainfall_ids = 1;
        m.rain_hourly.allocate(1, 24);
        init_waterelevations(m);
    }
};

TEST_F(WaterBodies, StartLevels) {
    EXPECT_EQ(m.grav, 32.2f);
    EXPECT_EQ(m.can_min_depth, 0.25f);
    EXPECT_EQ(m.reach_min_depth, 4.0f);
    EXPECT_EQ(m.res_min_depth, 0.1f);
    EXPECT_EQ(m.reach_state(1).depth, 6.0);   // stage 8 ft over a bed at 2 ft
    EXPECT_EQ(m.reach_state(2).depth, -2.0);  // a bed above 8 ft starts below it
    EXPECT_EQ(m.reach_state(1).volume, 6000.0);
    EXPECT_EQ(m.res_state(1).depth, 0.1f);
    EXPECT_EQ(m.cell_state(1, 1).SW_depth, 1.5);  // canal half full
    EXPECT_EQ(m.cell_state(1, 2).SW_depth, 0.0);  // no canal
    EXPECT_EQ(m.cell_state(1, 1).gwhgt, 5.0);
    EXPECT_EQ(m.cell_state(1, 2).gwhgt, 7.0);
    EXPECT_EQ(m.decay_floor(1), 0.1f);
    EXPECT_EQ(m.decay_floor(2), 0.01f);
    EXPECT_EQ(m.runoff_rating(3), 1.0f);
}

TEST_F(WaterBodies, EvaporationTwiceForCanalsAndReachesOnceForReservoirs) {
    m.cell_state(1, 1).SW_depth = 1.0;
    m.reach_state(1).depth = 6.0;
    m.res_state(1).depth = 1.0f;
    swb_evapandrain(m, 0.24f, 1);
    const float ev_open = 2.0f * 0.24f / 576.0f;  // 1/1200 ft
    const float ev_res = 0.24f / 576.0f;          // 1/2400 ft
    EXPECT_EQ(m.cell_state(1, 1).SW_depth, 1.0 - static_cast<double>(ev_open));
    EXPECT_NEAR(ev_open, 1.0f / 1200.0f, 1e-9f);
    EXPECT_EQ(m.reach_state(1).depth, 6.0 - static_cast<double>(ev_open));
    // The reservoir's routing applies its rain and evaporation, and its
    // day totals book them.
    EXPECT_EQ(m.res_step(1).evap, ev_res);
    EXPECT_FLOAT_EQ(m.res_day(1).evap_vol, 1000.0f * ev_res);
    res_sta_routing(m);
    EXPECT_EQ(m.res_state(1).depth, 1.0f - ev_res);
    EXPECT_FLOAT_EQ(m.cell_day(1, 1).Can_evap, 12.0f * ev_open);
    EXPECT_EQ(m.cell_day(1, 1).Can_rain, 0.0f);
}

TEST_F(WaterBodies, NeverBelowTheMinimumDepth) {
    test::CellRef c = test::cell_at(m, 1, 1);
    c.cs.SW_depth = 0.26;
    swb_evapandrain(m, 0.24f, 1);
    EXPECT_DOUBLE_EQ(c.cs.SW_depth, 0.26 - static_cast<double>(2.0f * 0.24f / 576.0f));
    c.cs.SW_depth = 0.25;
    c.cd.Can_evap = 0.0f;
    swb_evapandrain(m, 0.24f, 1);
    EXPECT_EQ(c.cs.SW_depth, 0.25);
    EXPECT_EQ(c.cd.Can_evap, 0.0f);
    c.cs.SW_depth = 0.2;  // already below: loses nothing
    swb_evapandrain(m, 0.24f, 1);
    EXPECT_EQ(c.cs.SW_depth, 0.2);
    // A nearly dry canal evaporates only down to the minimum.
    c.cs.SW_depth = 0.2502;
    swb_evapandrain(m, 0.24f, 1);
    EXPECT_NEAR(c.cs.SW_depth, 0.25, 1e-9);
    m.reach_state(1).depth = 4.0;
    m.res_state(1).depth = 0.1f;
    reset_step_inflows(m);
    swb_evapandrain(m, 0.24f, 1);
    res_sta_routing(m);
    EXPECT_EQ(m.reach_state(1).depth, 4.0);
    EXPECT_EQ(m.res_state(1).depth, 0.1f);
    EXPECT_EQ(m.res_step(1).evap, 0.0f);
}

TEST_F(WaterBodies, RainIsAddedInFull) {
    m.rain_hourly(1, 5) = 0.5f;
    test::CellRef c = test::cell_at(m, 1, 1);
    c.cs.SW_depth = 0.25;
    swb_evapandrain(m, 0.0f, 5);
    swb_evapandrain(m, 0.0f, 5);
    EXPECT_DOUBLE_EQ(c.cs.SW_depth, 0.25 + 2.0 * static_cast<double>(0.5f / 24.0f));  // 1/48 ft a sub-step
    EXPECT_EQ(c.cd.Can_rain, 0.5f);  // 0.25 inch a sub-step
    EXPECT_EQ(m.cell_day(1, 2).Can_rain, 0.0f);  // no canal, no canal rain
    // Rain and evaporation together at the minimum: the rain stays.
    c.cs.SW_depth = 0.25;
    swb_evapandrain(m, 0.24f, 5);
    EXPECT_NEAR(c.cs.SW_depth, 0.25 + 0.5 / 24.0 - 1.0 / 1200.0, 1e-7);
}

// A run without rain gauges gives its reaches and reservoirs gauge 0: they
// get no rain but still evaporate.
TEST_F(WaterBodies, GaugeZeroGivesNoRain) {
    m.num_rainfall_ids = 0;
    m.rain_hourly.allocate(0, 24);
    m.cell_par(1, 1).active = false;  // active cells always have a gauge
    m.reach_par(1).icolrf = 0;
    m.reach_par(2).icolrf = 0;
    m.res_par(1).icolrf = 0;
    m.reach_state(1).depth = 6.0;
    m.res_state(1).depth = 1.0f;
    swb_evapandrain(m, 0.24f, 5);
    res_sta_routing(m);
    EXPECT_EQ(m.reach_state(1).depth, 6.0 - static_cast<double>(2.0f * 0.24f / 576.0f));
    EXPECT_EQ(m.res_state(1).depth, 1.0f - 0.24f / 576.0f);
    EXPECT_EQ(m.res_day(1).rain_vol, 0.0f);
}

// Rain on a canal or a reach is clean water and evaporation leaves the mass
// behind: 1/48 ft of rain on 1 ft of canal and on 6 ft of reach, then
// 1/1200 ft of evaporation, keep the mass each holds (both layers of a
// reach). The reach books its rain and evaporation in the day.
TEST_F(WaterBodies, RainDilutesCanalsAndReachesAndEvaporationConcentratesThem) {
    m.nwq = 2;
    test::CellRef c = test::cell_at(m, 1, 1);
    c.cs.SW_depth = 1.0;
    c.cs.canal_conc(1) = 12.0f;
    c.cs.canal_conc(2) = 3.0f;
    reach_state_type& r = m.reach_state(1);
    r.depth = 6.0;
    r.conc(1) = 24.0f;
    r.conc_lower(2) = 48.0f;
    m.rain_hourly(1, 5) = 0.5f;
    swb_evapandrain(m, 0.0f, 5);
    const double rain = 1.0 / 48.0;
    EXPECT_NEAR(c.cs.canal_conc(1), 12.0 / (1.0 + rain), 1e-5);
    EXPECT_NEAR(c.cs.canal_conc(2), 3.0 / (1.0 + rain), 1e-6);
    EXPECT_NEAR(r.conc(1), 24.0 * 6.0 / (6.0 + rain), 1e-5);
    EXPECT_NEAR(r.conc_lower(2), 48.0 * 6.0 / (6.0 + rain), 1e-5);
    EXPECT_FLOAT_EQ(m.reach_day(1).rain_vol, 1000.0f * 0.5f / 24.0f);

    const double canal_mass = c.cs.canal_conc(1) * c.cs.SW_depth;
    const double reach_mass = r.conc(1) * r.depth;
    swb_evapandrain(m, 0.24f, 1);
    EXPECT_NEAR(c.cs.canal_conc(1) * c.cs.SW_depth, canal_mass, 1e-5);
    EXPECT_NEAR(r.conc(1) * r.depth, reach_mass, 1e-4);
    EXPECT_GT(c.cs.canal_conc(1), 12.0 / (1.0 + rain));
    EXPECT_FLOAT_EQ(m.reach_day(1).evap_vol, 1000.0f * 2.0f * 0.24f / 576.0f);
}

// Dissolved oxygen is held in balance with the air, not carried by the
// water: rain (aerated) and evaporation change the depth of a canal, a
// reach (both layers) or a reservoir, not its oxygen concentration, while
// the other constituents keep their mass. The oxygen the surface takes up
// or gives off is booked with what the kinetics remove. A stagnant
// reservoir evaporating for weeks keeps the oxygen it was filled with.
TEST_F(WaterBodies, OxygenKeepsItsConcentrationThroughRainAndEvaporation) {
    m.advanced_wq = true;
    m.nwq = 8;
    const float mg = kConcPerMgL;
    test::CellRef c = test::cell_at(m, 1, 1);
    c.cp.can_wid = 10.0f;
    c.cp.can_len = 100.0f;
    c.cs.SW_depth = 1.0;
    c.cs.canal_conc(1) = 12.0f;
    c.cs.canal_conc(6) = 8.0f * mg;
    reach_state_type& r = m.reach_state(1);
    r.depth = 6.0;
    r.conc(1) = 24.0f;
    r.conc(6) = 9.0f * mg;
    r.conc_lower(6) = 5.0f * mg;
    m.res_state(1).depth = 1.0f;
    for (int l = 1; l <= 5; ++l) {
        m.res_state(1).conc(l, 1) = 12.0f;
        m.res_state(1).conc(l, 6) = 10.0f * mg;
    }

    // 0.5 inch in the hour: 1/48 ft in the step.
    m.rain_hourly(1, 5) = 0.5f;
    swb_evapandrain(m, 0.0f, 5);
    res_sta_routing(m);
    const double rain = 1.0 / 48.0;
    EXPECT_NEAR(c.cs.canal_conc(1), 12.0 / (1.0 + rain), 1e-5);
    EXPECT_EQ(c.cs.canal_conc(6), 8.0f * mg);
    EXPECT_NEAR(r.conc(1), 24.0 * 6.0 / (6.0 + rain), 1e-5);
    EXPECT_EQ(r.conc(6), 9.0f * mg);
    EXPECT_EQ(r.conc_lower(6), 5.0f * mg);
    EXPECT_NEAR(m.res_state(1).conc(1, 1), 12.0 * 0.2 / (0.2 + rain / 5.0) * (0.2 - 4.0 * rain / 5.0) / 0.2, 1e-4);
    for (int l = 1; l <= 5; ++l) EXPECT_NEAR(m.res_state(1).conc(l, 6), 10.0 * mg, 1e-3) << l;
    // Taken up from the air with the rain.
    EXPECT_NEAR(m.cell_day(1, 1).can_kinetics.added(6), 8.0 * mg * rain * 1000.0, 1e-3);
    EXPECT_NEAR(m.reach_day(1).kinetics.added(6), 9.0 * mg * rain * 1000.0, 1e-3);
    EXPECT_NEAR(m.res_day(1).kinetics.added(6), 10.0 * mg * rain * 1000.0, 1e-5 * 10.0 * mg * rain * 1000.0);
    EXPECT_EQ(m.cell_day(1, 1).can_kinetics.removed(6), 0.0);
    EXPECT_EQ(m.reach_day(1).kinetics.removed(6), 0.0);
    EXPECT_EQ(m.res_day(1).kinetics.removed(6), 0.0);
    EXPECT_EQ(m.cell_day(1, 1).can_kinetics.added(1), 0.0);

    // Thirty days of 0.25 inch of evaporation a day, and no other water:
    // the reservoir loses 0.625 ft of its 1 + 1/48 ft.
    m.rain_hourly(1, 5) = 0.0f;
    m.res_day(1) = res_day_type{};
    const double res_mass = m.res_state(1).conc(3, 1) * m.res_state(1).depth;
    for (int step = 1; step <= 30 * 48; ++step) {
        reset_step_inflows(m);
        swb_evapandrain(m, 0.25f, 1);
        res_sta_routing(m);
    }
    const double d = m.res_state(1).depth;
    EXPECT_NEAR(d, 1.0 + rain - 0.625, 1e-4);
    EXPECT_NEAR(m.res_state(1).conc(3, 1) * d, res_mass, 1e-3);  // the mass stays
    for (int l = 1; l <= 5; ++l) EXPECT_NEAR(m.res_state(1).conc(l, 6), 10.0 * mg, 1e-2) << l;
    // Given off over 1,440 steps of a depth held in single precision.
    EXPECT_NEAR(m.res_day(1).kinetics.removed(6), 10.0 * mg * 0.625 * 1000.0, 1e-4 * 10.0 * mg * 0.625 * 1000.0);
    EXPECT_EQ(m.res_day(1).kinetics.added(6), 0.0);
    EXPECT_EQ(c.cs.canal_conc(6), 8.0f * mg);
    EXPECT_EQ(r.conc(6), 9.0f * mg);
}

// Rain on a reservoir is clean water: it enters at the top and dilutes the
// column, and the mass stays. 0.5 inch in an hour's first step (1/48 ft)
// on 1 ft at 12 leaves the top layer of 0.2 + 1/48 ft at 12 x 0.2 / (0.2 +
// 1/48); evaporation takes water and leaves the mass.
TEST_F(WaterBodies, RainDilutesAReservoirAndEvaporationConcentratesIt) {
    m.nwq = 1;
    m.res_state(1).depth = 1.0f;
    for (int l = 1; l <= 5; ++l) m.res_state(1).conc(l, 1) = 12.0f;
    m.rain_hourly(1, 5) = 0.5f;
    swb_evapandrain(m, 0.0f, 5);
    res_sta_routing(m);
    const double rain = 1.0 / 48.0;
    EXPECT_NEAR(m.res_state(1).depth, 1.0 + rain, 1e-6);
    // The new layers are 0.2 + rain / 5 ft thick: the first holds the rain
    // and the top 0.2 - 4 rain / 5 ft of the old first layer.
    const double layer = 0.2 + rain / 5.0;
    EXPECT_NEAR(m.res_state(1).conc(1, 1), 12.0 * (layer - rain) / layer, 1e-4);
    EXPECT_NEAR(m.res_state(1).conc(5, 1), 12.0, 1e-5);
    double mass = 0.0;
    for (int l = 1; l <= 5; ++l) mass += m.res_state(1).conc(l, 1) * m.res_state(1).depth / 5.0 * 1000.0;
    EXPECT_NEAR(mass, 12000.0, 1e-3);
    EXPECT_FLOAT_EQ(m.res_day(1).rain_vol, 1000.0f * 0.5f / 24.0f);

    reset_step_inflows(m);
    for (int l = 1; l <= 5; ++l) m.res_state(1).conc(l, 1) = 12.0f;
    m.res_state(1).depth = 1.0f;
    swb_evapandrain(m, 2.4f, 1);  // 1/240 ft
    res_sta_routing(m);
    for (int l = 1; l <= 5; ++l) EXPECT_NEAR(m.res_state(1).conc(l, 1), 12.0 / (1.0 - 1.0 / 240.0), 1e-4) << l;
}

// A reservoir of 1,000 sq ft at 0.5 ft: two aquifer cells that would each
// draw far more take together only the 400 cu ft above the minimum depth,
// a weir the 100 left, and evaporation nothing: no water is taken twice,
// and every cubic foot is booked.
TEST_F(WaterBodies, TakersAfterTheOutletsFindOnlyWhatIsLeft) {
    allocate_grid(m, 1, 2);
    for (int j = 1; j <= 2; ++j) {
        test::CellRef c = test::cell_at(m, 1, j);
        c.cp.active = true;
        c.cp.feature = 'T';
        c.cp.to_res = 7;
        c.cp.area = 250000.0f;
        c.cp.alt_area = 250000.0f;
        c.cs.gwhgt = 0.0;
    }
    m.resmap[7] = 1;
    m.res_par(1).bottom_elev = 10.0f;
    m.res_par(1).bed_leakance = 1000.0f;
    m.res_state(1).depth = 0.5f;
    m.month = 1;
    res_outlet_type& weir = m.res_par(1).outlet(res_outlet::weir_outflow);
    weir.outlet_on = true;
    weir.par(1) = 1.0f;
    weir.par(2) = 3.0f;
    weir.par(3) = 10.0f;
    weir.level.fill(5.0f);

    reset_step_inflows(m);
    m.dt_days = 1.0f / 48.0f;
    grndwaterdis_ressta(m);
    res_sta_exchanges(m);
    swb_evapandrain(m, 0.24f, 1);
    res_sta_routing(m);

    const double to_aquifer = (m.cell_day(1, 1).gw_frm_Res + m.cell_day(1, 2).gw_frm_Res) * 250000.0;
    EXPECT_NEAR(to_aquifer, 400.0, 1e-3);
    EXPECT_NEAR(m.res_day(1).outfall_flow, 100.0f, 1e-3f);
    EXPECT_EQ(m.res_step(1).evap, 0.0f);
    EXPECT_EQ(m.res_day(1).evap_vol, 0.0f);
    EXPECT_GE(m.res_state(1).depth, 0.0f);
    EXPECT_LT(m.res_state(1).depth, 1.0e-6f);
    EXPECT_NEAR(m.res_day(1).flowout, 500.0f, 1e-3f);
}

}  // namespace
}  // namespace tavo

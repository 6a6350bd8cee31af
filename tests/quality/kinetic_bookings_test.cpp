// What the kinetics book: every process's amount on its own, so that the
// change of each WQ variable a water body holds is what its bookings say
// (added and floored less settled and removed), a conversion books one
// amount on both sides, and mixing and settling between the layers of a
// reach book only where the lower layer is no part of the reach's water.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>

#include "core/model.h"
#include "core/units.h"
#include "kinetics_block.h"
#include "quality/quality.h"
#include "test_support.h"

namespace tavo {
namespace {

using test::hand_block;
using test::kHandConc;

// Lower-layer concentrations, mg/L.
constexpr float kLowerConc[8] = {0.4f, 0.2f, 0.1f, 1.0f, 3.0f, 6.0f, 0.6f, 0.2f};
constexpr double kReachArea = 1000.0;

using Masses = std::array<double, 9>;  // by WQ variable, 1..8

// Mass of reach 1's water (both layers in their shares of it).
Masses reach_masses(const Model& m) {
    Masses s{};
    const reach_state_type& rs = m.reach_state(1);
    const double v = rs.depth * kReachArea, u = upper_layer_share(m, 1);
    for (int k = 1; k <= m.nwq; ++k)
        s[k] = v * (u * rs.conc(k) + (1.0 - u) * static_cast<double>(rs.conc_lower(k)));
    return s;
}

// Mass of the canal of cell (1, 1), 4 ft deep and 10 x 100 ft.
Masses canal_masses(const Model& m) {
    Masses s{};
    for (int k = 1; k <= m.nwq; ++k) s[k] = m.cell_state(1, 1).SW_depth * 1000.0 * m.cell_state(1, 1).canal_conc(k);
    return s;
}

// The change of every WQ variable is what was booked, to the rounding of
// single-precision concentrations.
void expect_booked(const Masses& before, const Masses& after, const kinetic_moves_type& d, int nwq,
                   const std::string& what) {
    for (int k = 1; k <= nwq; ++k) {
        const double booked = d.added(k) + d.floored(k) - d.settled(k) - d.removed(k);
        const double turnover = before[k] + after[k] + d.added(k) + d.floored(k) + d.settled(k) + d.removed(k);
        EXPECT_NEAR(after[k] - before[k], booked, 1e-6 * turnover) << what << ", variable " << k;
        for (double x : {d.added(k), d.floored(k), d.settled(k), d.removed(k)}) EXPECT_GE(x, 0.0) << what << " " << k;
    }
}

// A column low in ammonia and oxygen that nitrifies, grows and respires
// hard, on a bed that demands much oxygen, with almost no phytoplankton:
// the explicit updates would take ammonia, nitrate and oxygen below 0, and
// phytoplankton below its floor.
void starve(wq_par_type& p) {
    p.nitrif_rate() = 2400.0f;
    p.nitrif_do_half_sat() = 0.0f;
    p.phyt_growth_rate() = 2400.0f;
    p.sod_rate() = 960.0f;
    p.phyt_resp_rate() = 480.0f;
}
constexpr float kStarved[8] = {0.001f, 0.001f, 0.08f, 0.004f, 4.0f, 0.01f, 0.5f, 0.1f};

struct Condition {
    const char* what;
    bool beta;
    int step;      // of the day: 24 noon, 5 night
    bool starved;  // starve() the block and start from kStarved
};
constexpr Condition kConditions[] = {{"noon", false, 24, false},
                         {"noon", true, 24, false},
                         {"night", false, 5, false},
                         {"starved", false, 24, true},
                         {"starved", true, 24, true}};

void prepare(Model& m, const Condition& r, wq_par_type& p) {
    m.step_of_day = r.step;
    if (r.starved) starve(p);
}

// One step of every water column the advanced kinetics know, in both
// builds, by day and by night, and with their clamps and floors binding.
TEST(KineticBookings, EveryVariableChangesByWhatItsProcessesBook) {
    for (const Condition& r : kConditions) {
        const std::string what = std::string(r.beta ? "earlier build, " : "current build, ") + r.what;
        for (bool layers : {false, true}) {
            std::ostringstream out;
            Model m(r.beta ? beta_behaviours() : tavo_behaviours(), out);
            test::hand_reaches(m, 1, layers);
            m.reach_par(1).area = static_cast<float>(kReachArea);
            m.reach_par(1).layer_exchange = 0.4f;
            wq_par_type& p = m.reach_wq(1).wq_par;
            p.lower_layer_frac() = 0.5f;
            prepare(m, r, p);
            for (int k = 1; k <= 8; ++k) {
                m.reach_state(1).conc(k) = (r.starved ? kStarved : kHandConc)[k - 1] * kConcPerMgL;
                m.reach_state(1).conc_lower(k) = kLowerConc[k - 1] * kConcPerMgL;
            }
            const Masses before = reach_masses(m);
            step_kinetics(m);
            expect_booked(before, reach_masses(m), m.reach_day(1).kinetics, 8,
                          what + (layers ? ", two-layer reach" : ", reach"));
            if (r.starved && !layers) {
                // The clamps at 0 of ammonia and oxygen added what no
                // process brought; so did the current build's
                // phytoplankton floor.
                const kinetic_moves_type& d = m.reach_day(1).kinetics;
                EXPECT_GT(d.floored(1), 0.0) << what;
                EXPECT_GT(d.floored(6), 0.0) << what;
                EXPECT_EQ(d.floored(4) > 0.0, !r.beta) << what;
            }
            if (!r.starved) {
                for (int k = 1; k <= 8; ++k) EXPECT_EQ(m.reach_day(1).kinetics.floored(k), 0.0) << what << " " << k;
            }
        }

        std::ostringstream out;
        Model m(r.beta ? beta_behaviours() : tavo_behaviours(), out);
        m.advanced_wq = m.transport_simulated = true;
        m.nwq = 8;
        allocate_grid(m, 1, 1);
        m.nreach = 1;
        allocate_reaches(m, 1);
        m.reach_state(1).depth = 4.0;
        test::hand_noon(m);
        test::CellRef c = test::cell_at(m, 1, 1);
        c.cp.active = c.cp.canal_flag = true;
        c.cp.feature = 'C';
        c.cp.can_wid = 10.0f;
        c.cp.can_len = 100.0f;
        c.cs.SW_depth = 4.0;
        c.cq.wq_par = hand_block();
        prepare(m, r, c.cq.wq_par);
        for (int k = 1; k <= 8; ++k) c.cs.canal_conc(k) = (r.starved ? kStarved : kHandConc)[k - 1] * kConcPerMgL;
        const Masses before = canal_masses(m);
        advancedwq_canals(m);
        expect_booked(before, canal_masses(m), m.cell_day(1, 1).can_kinetics, 8, what + ", canal");
    }
}

// Basic decay books what decays as removed and what a floor lifts a
// concentration below it by as floored; particulate nitrogen books nothing.
TEST(KineticBookings, BasicDecayBooksWhatDecaysAndWhatTheFloorsAdd) {
    Model m;
    m.basic_wq = true;
    m.nwq = 5;
    m.decay_floor(1) = 0.1f;
    m.decay_floor(2) = 0.01f;
    m.nreach = 2;
    allocate_reaches(m, 2);
    const float start[2][5] = {{7.0f, 8.0f, 8.0f, 1.1f, 0.51f}, {7.0f, 0.0f, 0.3f, 0.05f, 0.0f}};
    for (int r = 1; r <= 2; ++r) {
        m.reach_par(r).area = static_cast<float>(kReachArea);
        m.reach_state(r).depth = 2.0;
        for (int k = 2; k <= 5; ++k) m.reach_wq(r).decay_factor(k) = 0.5f;
        for (int k = 1; k <= 5; ++k) m.reach_state(r).conc(k) = start[r - 1][k - 1];
    }
    decaybasic(m);
    const double v = 2.0 * kReachArea;
    const kinetic_moves_type& above = m.reach_day(1).kinetics;
    const kinetic_moves_type& below = m.reach_day(2).kinetics;
    EXPECT_EQ(above.removed(1) + above.floored(1), 0.0);
    EXPECT_DOUBLE_EQ(above.removed(2), v * 4.0);
    EXPECT_DOUBLE_EQ(above.removed(3), v * 4.0);
    EXPECT_NEAR(above.removed(4), v * 0.5, 1e-6 * v);   // half of the excess 1.0 over 0.1
    EXPECT_NEAR(above.removed(5), v * 0.25, 1e-6 * v);  // half of 0.5 over 0.01
    EXPECT_NEAR(below.floored(4), v * 0.05, 1e-6 * v);  // 0.05 rises to 0.1
    EXPECT_NEAR(below.floored(5), v * 0.01, 1e-6 * v);
    EXPECT_EQ(below.removed(4) + below.removed(5), 0.0);
    for (int r = 1; r <= 2; ++r) {
        const kinetic_moves_type& d = m.reach_day(r).kinetics;
        for (int k = 1; k <= 5; ++k) {
            const double change = v * (static_cast<double>(m.reach_state(r).conc(k)) - start[r - 1][k - 1]);
            EXPECT_NEAR(change, d.floored(k) - d.removed(k), 1e-6 * v) << r << " " << k;
            EXPECT_EQ(d.added(k) + d.settled(k), 0.0) << r << " " << k;
        }
    }
}

// Organic nitrogen mineralised to ammonia, ammonia nitrified to nitrate
// and organic phosphorus mineralised: each amount is booked once, removed
// from the one variable and added to the other (at night, with no other
// process, the bookings are exactly those amounts); nitrification draws
// 4.571429 mg of oxygen per mg of ammonia nitrogen.
TEST(KineticBookings, AConversionBooksOneAmountOnBothSides) {
    std::ostringstream out;
    Model m(tavo_behaviours(), out);
    test::hand_reaches(m, 1, false);
    m.reach_par(1).area = static_cast<float>(kReachArea);
    m.step_of_day = 5;  // night: no growth
    wq_par_type& p = m.reach_wq(1).wq_par;
    p.phyt_settling() = p.cbod_settling() = p.on_settling() = p.op_settling() = p.ip_settling() = 0.0f;
    p.phyt_death_rate() = p.phyt_resp_rate() = p.denitrif_rate() = p.cbod_decay_rate() = 0.0f;
    p.reaeration_rate() = p.sod_rate() = 0.0f;
    advancedwq(m);
    const kinetic_moves_type& d = m.reach_day(1).kinetics;
    EXPECT_GT(d.removed(7), 0.0);
    EXPECT_EQ(d.added(1), d.removed(7));  // organic nitrogen to ammonia
    EXPECT_GT(d.removed(1), 0.0);
    EXPECT_EQ(d.added(2), d.removed(1));  // ammonia to nitrate
    EXPECT_GT(d.removed(8), 0.0);
    EXPECT_EQ(d.added(3), d.removed(8));  // organic to inorganic phosphorus
    EXPECT_NEAR(d.removed(6), 4.571429 * d.removed(1), 1e-6 * d.removed(6));
    // Nothing else acts: no uptake of nitrate or phosphorus, no oxygen
    // from the air or from growth.
    EXPECT_EQ(d.removed(2), 0.0);
    EXPECT_EQ(d.removed(3), 0.0);
    EXPECT_EQ(d.added(6), 0.0);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(d.settled(k), 0.0) << k;
        EXPECT_EQ(d.floored(k), 0.0) << k;
    }
}

// Mixing and settling between the layers move mass within the water of a
// reach whose transport carries both layers: nothing is booked but what
// the lower layer settles to the bed. Where the transport carries the
// upper layer alone (the earlier build), the lower layer is no part of the
// reach's water: what the upper layer mixes into it or settles into it
// leaves the water (removed, settled), what it mixes back enters (added).
TEST(KineticBookings, LayersBookBetweenThemOnlyWhereTheLowerLayerIsNoPartOfTheWater) {
    for (bool beta : {false, true}) {
        std::ostringstream out;
        Model m(beta ? beta_behaviours() : tavo_behaviours(), out);
        test::hand_reaches(m, 1, true);
        m.reach_par(1).area = static_cast<float>(kReachArea);
        m.reach_par(1).layer_exchange = 0.4f;
        wq_par_type& p = m.reach_wq(1).wq_par;
        p.lower_layer_frac() = 0.5f;
        // No reactions: only the exchange and settling act.
        p.phyt_growth_rate() = p.phyt_death_rate() = p.phyt_resp_rate() = 0.0f;
        p.on_mineral_rate() = p.op_mineral_rate() = p.nitrif_rate() = p.denitrif_rate() = 0.0f;
        p.cbod_decay_rate() = p.reaeration_rate() = p.sod_rate() = 0.0f;
        for (int k = 1; k <= 8; ++k) m.reach_state(1).conc_lower(k) = kLowerConc[k - 1] * kConcPerMgL;
        const reach_state_type start = m.reach_state(1);
        const Masses before = reach_masses(m);
        advancedllwq(m);
        const kinetic_moves_type& d = m.reach_day(1).kinetics;
        const std::string what = beta ? "earlier build" : "current build";
        expect_booked(before, reach_masses(m), d, 8, what);
        const double layer = 2.0 * kReachArea;  // each layer's cu ft
        for (int k = 1; k <= 8; ++k) {
            const bool settles = k == 3 || k == 4 || k == 5 || k == 7 || k == 8;
            const bool lower_settles = settles && !(beta && k == 3);  // no IORG-P settling in the earlier build
            EXPECT_EQ(d.floored(k), 0.0) << what << " " << k;
            if (!beta) {
                // The bed takes what the lower layer settles; nothing else.
                EXPECT_EQ(d.removed(k) + d.added(k), 0.0) << what << " " << k;
                EXPECT_EQ(d.settled(k) > 0.0, lower_settles) << what << " " << k;
            } else {
                // The upper layer's share of the whole reach's water is all
                // of it: what it gives up, in mass of that water.
                const double given = 2.0 * layer * (start.conc(k) - static_cast<double>(m.reach_state(1).conc(k)));
                const double held = 2.0 * layer * start.conc(k);
                EXPECT_NEAR(d.removed(k) - d.added(k) + d.settled(k), given, 1e-6 * held) << what << " " << k;
                EXPECT_EQ(d.added(k) > 0.0, kHandConc[k - 1] < kLowerConc[k - 1]) << what << " " << k;
            }
        }
    }
}

}  // namespace
}  // namespace tavo

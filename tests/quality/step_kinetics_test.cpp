// The kinetics of a sub-step in each build's order.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "core/model.h"
#include "core/units.h"
#include "kinetics_block.h"
#include "quality/quality.h"

namespace tavo {
namespace {

// An advanced model with one reach 4 ft deep holding both layers and one
// canal cell, all with the hand block and concentrations, at noon.
void build(Model& m, bool layers) {
    test::hand_reaches(m, 1, layers);
    allocate_grid(m, 1, 1);
    m.reach_par(1).layer_exchange = 0.4f;
    m.reach_wq(1).wq_par.lower_layer_frac() = 0.5f;
    m.cell_par(1, 1).canal_flag = true;
    m.cell_state(1, 1).SW_depth = 2.0;
    m.cell_wq(1, 1).wq_par = test::hand_block();
    for (int k = 1; k <= 8; ++k) {
        const float c = test::kHandConc[k - 1] * kConcPerMgL;
        m.reach_state(1).conc_lower(k) = m.cell_state(1, 1).canal_conc(k) = c;
    }
}

// The current build reacts the canals, then the reaches with the kinetics
// of their layers; the earlier build reacts every reach as one layer
// first, then the canals, then, in two-layer runs, both layers again.
TEST(StepKinetics, EachBuildsRoutinesInItsOrder) {
    using Routine = void (*)(Model&);
    const struct {
        bool beta, layers;
        std::vector<Routine> order;
    } cases[] = {
        {false, false, {advancedwq_canals, advancedwq}},
        {false, true, {advancedwq_canals, advancedllwq}},
        {true, false, {advancedwq, advancedwq_canals}},
        {true, true, {advancedwq, advancedwq_canals, advancedllwq}},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        Model stepped{c.beta ? beta_behaviours() : tavo_behaviours(), out};
        Model called{c.beta ? beta_behaviours() : tavo_behaviours(), out};
        build(stepped, c.layers);
        build(called, c.layers);
        step_kinetics(stepped);
        for (Routine r : c.order) r(called);
        EXPECT_EQ(stepped.reach_state(1).conc, called.reach_state(1).conc) << c.beta << " " << c.layers;
        EXPECT_EQ(stepped.reach_state(1).conc_lower, called.reach_state(1).conc_lower) << c.beta << " " << c.layers;
        EXPECT_EQ(stepped.cell_state(1, 1).canal_conc, called.cell_state(1, 1).canal_conc) << c.beta << " " << c.layers;
        // Each routine that ran left its mark.
        Model fresh{c.beta ? beta_behaviours() : tavo_behaviours(), out};
        build(fresh, c.layers);
        EXPECT_NE(stepped.reach_state(1).conc, fresh.reach_state(1).conc);
        EXPECT_NE(stepped.cell_state(1, 1).canal_conc, fresh.cell_state(1, 1).canal_conc);
        EXPECT_EQ(stepped.reach_state(1).conc_lower != fresh.reach_state(1).conc_lower, c.layers);
    }
}

}  // namespace
}  // namespace tavo

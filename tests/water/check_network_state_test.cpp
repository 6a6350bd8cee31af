// The end-of-step guard on the water bodies: reaches, links, boundaries,
// reservoir layers and canals.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "core/errors.h"
#include "core/init_numerics.h"
#include "core/model.h"
#include "test_support.h"
#include "water/water.h"

namespace tavo {
namespace {

// Two reaches, a link, a boundary, a reservoir and two canal cells, all
// finite, in a two-layer run of eight constituents; step 7 of 5 January.
struct NetworkState : ::testing::Test {
    std::ostringstream out;
    Model m{tavo_behaviours(), out};
    // The model writes each stop message to this stream as well as throwing it, so the tests
    // compare both.
    void SetUp() override {
        init_timesteps(m);
        m.nwq = 8;
        m.advanced_wq = true;
        m.multiple_layers = true;
        m.date_text = "01/05/2000 ";
        // With the 48 half-hour steps the messages report, step 7 starts after 6 x 30 min, giving
        // "03:00 to 03:30".
        m.step_of_day = 7;
        m.nreach = 2;
        allocate_reaches(m, 2);
        m.nreachcon = 1;
        allocate_links(m, 1);
        // Link 1 runs from reach 2 to 0, which messages show as "(reach 2 to reach 0)".
        m.reachcon(1).from_reach = 2;
        m.reachcon(1).to_reach = 0;
        m.ntrans = 1;
        m.trans.allocate(1);
        // Boundary 1 sits on reach 1, shown as "water-level boundary 1 (reach 1)".
        m.trans(1).seg = 1;
        m.nres = 1;
        allocate_reservoirs(m, 1);
        // The name is quoted in every reservoir message, as "reservoir 1 (pond)".
        m.res_par(1).name = "pond";
        test::hand_grid(m, 2, 2);
        // Only (1, 2) holds a canal; (2, 2) is F and (1, 1) is left unlisted, which
        // OnlyWhatTheRunSimulates relies on.
        test::list_cell(m, 1, 2).cp.feature = 'C';
        test::list_cell(m, 2, 2).cp.feature = 'F';
    }
};

TEST_F(NetworkState, TheFirstValueThatIsNotFiniteStopsTheRun) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::function<void(Model&)> spoil;
        const char* element_and_quantity;
        const char* value;
    } cases[] = {
        {[&](Model& m) { m.reach_state(2).depth = nan; }, "reach 2: the depth", "NaN"},
        {[&](Model& m) { m.reach_state(1).volume = -inf; }, "reach 1: the volume", "-Infinity"},
        {[&](Model& m) { m.reach_state(1).conc(8) = inf; }, "reach 1: the concentration of constituent 8 (OP-P)", "Infinity"},
        {[&](Model& m) { m.reach_state(2).conc_lower(3) = nan; },
         "reach 2: the lower-layer concentration of constituent 3 (IORG-P)", "NaN"},
        {[&](Model& m) { m.link_flow(1).flow = nan; }, "link 1 (reach 2 to reach 0): the flow", "NaN"},
        {[&](Model& m) { m.link_flow(1).step_flow = inf; }, "link 1 (reach 2 to reach 0): the mean flow of the step",
         "Infinity"},
        {[&](Model& m) { m.trans(1).bc_flow = nan; }, "water-level boundary 1 (reach 1): the flow", "NaN"},
        {[&](Model& m) { m.res_state(1).depth = nan; }, "reservoir 1 (pond): the depth", "NaN"},
        {[&](Model& m) { m.res_state(1).conc(4, 2) = inf; },
         "reservoir 1 (pond): the concentration of constituent 2 (Nitr-N) in layer 4", "Infinity"},
        {[&](Model& m) { m.cell_state(1, 2).SW_depth = nan; }, "canal of cell (1, 2): the depth", "NaN"},
        {[&](Model& m) { m.cell_state(1, 2).canal_conc(5) = nan; },
         "canal of cell (1, 2): the concentration of constituent 5 (CBOD)", "NaN"},
    };
    for (const Case& c : cases) {
        // Restores a finite model so only this case's value is spoiled.
        SetUp();
        // The previous case's message is still in the stream, so it is emptied first.
        out.str("");
        // The unspoiled state must pass, so the stop below comes from the spoiled value alone.
        EXPECT_NO_THROW(check_network_state(m));
        c.spoil(m);
        const std::string expected = std::string(c.element_and_quantity) + " is " + c.value +
                                     " at the end of step 7 of 48 (03:00 to 03:30) of 01/05/2000, not a finite number";
        EXPECT_EQ(test::error_of<StopRun>([&] { check_network_state(m); }), expected);
        // The stream gets the same text with a leading space and a newline.
        EXPECT_EQ(out.str(), " " + expected + "\n");
    }
}

// A concentration below zero, however small, is mass the water never held:
// it stops the run too, in mg/l. Zero, and minus zero, are concentrations.
TEST_F(NetworkState, AConcentrationBelowZeroStopsTheRun) {
    // Stored concentrations are reported divided by 28.3, so -2.83 is printed as -0.1 mg/l and
    // -1.0e-30 as -3.533569e-32.
    struct Case {
        std::function<void(Model&)> spoil;
        const char* element_and_quantity;
        const char* value;
    } cases[] = {
        {[](Model& m) { m.reach_state(2).conc(4) = -1.5e-6f * 28.3f; },
         "reach 2: the concentration of constituent 4 (Phyt-C)", "-1.5e-06"},
        {[](Model& m) { m.reach_state(1).conc_lower(6) = -0.37f * 28.3f; },
         "reach 1: the lower-layer concentration of constituent 6 (DissOx)", "-0.37"},
        {[](Model& m) { m.res_state(1).conc(5, 1) = -1.0e-30f; },
         "reservoir 1 (pond): the concentration of constituent 1 (NH3-N) in layer 5", "-3.533569e-32"},
        {[](Model& m) { m.cell_state(1, 2).canal_conc(8) = -2.83f; },
         "canal of cell (1, 2): the concentration of constituent 8 (OP-P)", "-0.1"},
    };
    for (const Case& c : cases) {
        SetUp();
        out.str("");
        // Minus zero and zero must not count as below zero.
        m.reach_state(1).conc(1) = -0.0f;
        m.res_state(1).conc(2, 2) = 0.0f;
        EXPECT_NO_THROW(check_network_state(m));
        c.spoil(m);
        const std::string expected = std::string(c.element_and_quantity) + " is " + c.value +
                                     " mg/l at the end of step 7 of 48 (03:00 to 03:30) of 01/05/2000, below zero: "
                                     "more of it left the water than the water held";
        EXPECT_EQ(test::error_of<StopRun>([&] { check_network_state(m); }), expected);
        EXPECT_EQ(out.str(), " " + expected + "\n");
    }
    // Basic runs name their variables as their files do.
    SetUp();
    m.advanced_wq = false;
    // With basic water quality, five constituents carry their basic names, so constituent 5 reads
    // TSS.
    m.nwq = 5;
    // -28.3 / 28.3 gives the -1.0 mg/l the message prints.
    m.reach_state(1).conc(5) = -28.3f;
    EXPECT_EQ(test::error_of<StopRun>([&] { check_network_state(m); }),
              "reach 1: the concentration of constituent 5 (TSS) is -1.0 mg/l at the end of step 7 of 48 (03:00 to "
              "03:30) of 01/05/2000, below zero: more of it left the water than the water held");
}

// What is not simulated is not looked at: constituents past nwq, the lower
// layer of a one-layer run, canals of cells that hold none or are not
// simulated.
TEST_F(NetworkState, OnlyWhatTheRunSimulates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m.nwq = 5;
    m.multiple_layers = false;
    // Constituent 6 lies past nwq 5, so it is not checked.
    m.reach_state(1).conc(6) = nan;
    // A one-layer run has no lower layer to check.
    m.reach_state(1).conc_lower(1) = nan;
    // Reservoir indices are (layer, constituent), so this is constituent 7 of layer 1, past nwq.
    m.res_state(1).conc(1, 7) = nan;
    // Cell (2, 2) is F, so its depth is not a canal's.
    m.cell_state(2, 2).SW_depth = nan;  // no canal
    m.cell_state(1, 1).SW_depth = nan;  // not listed
    // None of these values may stop the run.
    EXPECT_NO_THROW(check_network_state(m));
}

}  // namespace
}  // namespace tavo

// Whole runs of small channel networks whose reaches exchange more than
// they hold within a half-hour step: large point sources into narrow
// reaches, level boundaries on small reaches, structures that force short
// routing sub-steps, a large inflow through a boundary. Day by day, in
// both programs, the whole basin closes for water and for every
// constituent, and no reach ever holds a concentration below zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/model.h"
#include "core/units.h"
#include "run/tavo_main.h"
#include "test_support.h"
#include "water/basin_balance.h"
#include "water/channel_project.h"

namespace tavo {
namespace {

using test::BasinBalance;

struct RunResult {
    int days = 0;
    std::string stop;  // what ended the run early, if anything
    std::vector<std::string> balance;      // a summary for water (0) and each constituent
    std::vector<double> relative;          // each residual as a share of what entered
    double lowest = 0.0;  // the lowest reach concentration at a day's end or as the day's mean, mg/l
    std::string lowest_where;
    int most_transport_substeps = 1;
    float shortest_routing_substep = 40.0f;
    double boundary_in = 0.0;  // cu ft through water-level boundaries into the network
};

RunResult run_in_process(const test::ChannelProject& p, bool beta) {
    test::TempDir d;
    test::write_channel_project(d, p, beta ? TAVO_BETA_EXE : TAVO_EXE);
    test::InFolder in_project(d.path());
    std::ostringstream out;
    Model m{beta ? beta_behaviours() : tavo_behaviours(), out};
    m.project_dir = d.dir();
    RunResult res;
    try {
        start_up(m);
        m.pump_log.close();
        std::vector<BasinBalance> balances;
        for (int k = 0; k <= m.nwq; ++k) balances.emplace_back(m, k);
        while (run_day(m)) {
            ++res.days;
            for (BasinBalance& b : balances) b.add_day(m);
            res.most_transport_substeps = std::max(res.most_transport_substeps, m.max_wq_substeps);
            res.shortest_routing_substep = std::min(res.shortest_routing_substep, m.dt_sub_last);
            for (int r = 1; r <= m.nreach; ++r) {
                for (int k = 1; k <= m.nwq; ++k) {
                    const double mean = m.reach_day(r).conc_sum(k) / (48.0 * m.dt_seconds);
                    const double c = std::min(static_cast<double>(m.reach_state(r).conc(k)), mean) / kConcPerMgL;
                    if (c < res.lowest) {
                        res.lowest = c;
                        res.lowest_where = "reach " + std::to_string(r) + ", " + constituent_name(m, k) + ", day " +
                                           std::to_string(res.days);
                    }
                }
            }
        }
        for (const BasinBalance& b : balances) {
            res.balance.push_back(b.summary() + "\n   " + b.paths());
            res.relative.push_back(std::fabs(b.residual()) / b.entered());
        }
        res.boundary_in = balances[0].flows().boundary_in;
    } catch (const std::exception& e) {
        res.stop = e.what();
    }
    return res;
}

struct Case {
    const char* name;
    test::ChannelProject project;
    // The largest residual allowed, as a share of what entered: a few
    // times the rounding the runs leave.
    double water;
    double mass;
};

// A chain of four reaches to the outfall; the last two are 1.9 and 1.1 ft
// wide and take 65 and 40 cfs of effluent, reach 3 loses 13 cfs to a
// withdrawal, the last reach is held at 6.7 ft by a water-level boundary and
// the second swings with a tide. Every half-hour the effluent replaces the
// narrow reaches' water many times over, and their volume swings within
// the step: their phytoplankton went to -750 mg/l.
test::ChannelProject effluent_into_narrow_reaches() {
    test::ChannelProject p;
    p.num_i = 4;
    p.num_j = 3;
    p.days = 3;
    p.elev = 10.0f;
    p.transport_option = "Advanced: Single Layer";
    p.reaches = {{1336.88f, 23.5599f, -5.44843f},
                 {1921.28f, 61.8656f, -3.70954f},
                 {1545.4f, 1.86019f, -5.17324f},
                 {592.186f, 1.05683f, -2.72941f}};
    p.links = {{1, 2}, {2, 3}, {3, 4}, {4, 0}};
    p.boundaries = {{4, 6.69612f}};
    p.level_series = {{2, [](int h) { return 6.67379 + 0.1503 * std::sin(h / 3.0); }}};
    p.reach_sources = {{3, 65.0332, {16.0, 14.5, 1.08, 30.9, 17.5, 5.92, 2.03, 8.89}},
                       {4, 39.6396, {12.9, 19.2, 14.4, 98.2, 3.41, 6.29, 8.77, 5.58}},
                       {3, -12.8734, {}}};
    return p;
}

// A 1,000 ft reach 1.65 ft wide at the foot of two wide ones, held by a
// fixed boundary and by a level series that swings 0.8 ft every few hours,
// with a 168 cfs and a 26 cfs source and a 40 cfs withdrawal on it, in two
// layers: its phytoplankton went to -96 mg/l on the first day.
test::ChannelProject level_boundary_on_a_small_reach() {
    test::ChannelProject p;
    p.num_i = 3;
    p.num_j = 3;
    p.days = 3;
    p.elev = 10.0f;
    p.transport_option = "Advanced: Multiple Layers";
    p.reaches = {{2496.74f, 66.0076f, -1.17351f}, {2984.18f, 49.645f, -2.24223f}, {1026.12f, 1.65024f, -1.39511f}};
    p.links = {{1, 2}, {2, 3}, {3, 0}};
    p.boundaries = {{3, 5.25142f}};
    p.level_series = {{3, [](int h) { return 5.0 + 0.8 * std::sin(h / 3.0); }}};
    p.reach_sources = {{3, 168.374, {4.48, 18.7, 7.80, 15.1, 6.44, 3.35, 8.99, 0.109}},
                       {3, -40.4116, {}},
                       {3, 25.6048, {0.084, 5.93, 7.37, 35.4, 17.3, 7.62, 2.72, 0.672}}};
    return p;
}

// Six reaches, four of them under 2 ft wide, between a fixed boundary at
// the head and a weir to the outfall, with a 140 cfs source in the middle
// and withdrawals above and below (basic quality): particulate nitrogen
// went to -1.9 mg/l.
test::ChannelProject narrow_chain_between_a_boundary_and_a_weir() {
    test::ChannelProject p;
    p.num_i = 6;
    p.num_j = 3;
    p.days = 3;
    p.elev = 10.0f;
    p.transport_option = "Basic";
    p.reaches = {{471.257f, 1.86298f, -2.08934f}, {647.588f, 1.15204f, -3.21977f}, {1867.5f, 1.37332f, -5.36168f},
                 {973.026f, 64.4321f, -1.59766f}, {2993.13f, 60.9668f, -5.79455f}, {1753.32f, 1.40974f, -5.54847f}};
    p.links = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}};
    p.weirs = {"6,0,3.0,4,4,4,4,4,4,4,4,4,4,4,4,20.0"};
    p.boundaries = {{1, 7.17729f}};
    p.level_series = {{4, [](int h) { return 7.21744 + 0.3365 * std::sin(h / 3.0); }}};
    p.reach_sources = {{4, 140.409, {19.0, 8.93, 1.91, 64.8, 7.50}}, {6, -4.44881, {}}, {2, -46.8221, {}}};
    return p;
}

// A closed, dry basin: no outfall, no boundary, no rain, no evaporation.
// Two reaches 400 ft long joined by a culvert keep the routing sub-steps at
// 10 s; the third reach is large (600,000 sq ft), and a trickle of 0.02 cfs
// into it raises its 10 ft of water by a third of a unit in the last place
// of single precision each sub-step. Rounded to single precision, as the
// current build's trial depth was, every sub-step dropped it.
test::ChannelProject closed_basin_with_short_substeps() {
    test::ChannelProject p;
    p.num_i = 3;
    p.num_j = 3;
    p.days = 5;
    p.elev = 10.0f;
    p.evap = 0.0;
    p.transport_option = "Basic";
    p.reaches = {{400.0f, 30.0f, -2.0f}, {400.0f, 30.0f, -2.0f}, {4000.0f, 150.0f, -2.0f}};
    p.links = {{1, 2}, {2, 3}};
    p.culverts = {"1,2,-1.0,0.0,'box',4.0,1.5,0.0"};
    p.reach_sources = {{3, 0.02, {2.0, 1.0, 4.0, 0.5, 30.0}}};
    return p;
}

// A river held by a level series 1.5 ft above the network's stage feeds
// about 490 cfs through a boundary on the first of three reaches, which
// pass it on to the outfall: the boundary's day volumes and loads were
// summed in single precision.
test::ChannelProject large_boundary_inflow() {
    test::ChannelProject p;
    p.num_i = 3;
    p.num_j = 3;
    p.days = 3;
    p.elev = 12.0f;
    p.transport_option = "Basic";
    p.reaches = {{2000.0f, 15.0f, -6.0f}, {2000.0f, 15.0f, -6.5f}, {2000.0f, 15.0f, -7.0f}};
    p.links = {{1, 2}, {2, 3}, {3, 0}};
    p.level_series = {{1, [](int h) { return 9.5 + 0.2 * std::sin(h / 4.0); }}};
    p.reach_sources = {{2, 5.0, {2.0, 1.0, 4.0, 0.5, 30.0}}};
    return p;
}

class ReachTransportRuns : public ::testing::TestWithParam<Case> {};

TEST_P(ReachTransportRuns, CloseWithoutANegativeConcentration) {
    const Case& c = GetParam();
    for (bool beta : {false, true}) {
        const char* program = beta ? "tavo-beta" : "tavo";
        const RunResult r = run_in_process(c.project, beta);
        ASSERT_EQ(r.stop, "") << program;
        ASSERT_EQ(r.days, c.project.days) << program;
        EXPECT_GE(r.lowest, 0.0) << program << ": " << r.lowest_where;
        for (size_t k = 0; k < r.relative.size(); ++k) {
            EXPECT_LE(r.relative[k], k == 0 ? c.water : c.mass) << program << ", " << r.balance[k];
            std::cout << "   " << program << ": " << r.balance[k] << "\n";
        }
        std::cout << "   " << program << ": transport sub-steps up to " << r.most_transport_substeps
                  << ", routing sub-steps down to " << r.shortest_routing_substep << " s\n";
    }
}

// The tolerances are about three times the residuals the two programs
// leave; before the transport took every outflow of a reach into account,
// and while the current build rounded its reach depths to single precision
// and summed boundary volumes and loads in it, the first three cases went
// negative (or to no number at all), the closed basin lost all the
// trickle's water, and the boundary's water missed by 4e-8 of its inflow.
INSTANTIATE_TEST_SUITE_P(
    Networks, ReachTransportRuns,
    ::testing::Values(Case{"EffluentIntoNarrowReaches", effluent_into_narrow_reaches(), 2e-8, 3e-7},
                      Case{"LevelBoundaryOnASmallReach", level_boundary_on_a_small_reach(), 2e-8, 3e-7},
                      Case{"NarrowChainBetweenABoundaryAndAWeir", narrow_chain_between_a_boundary_and_a_weir(), 5e-8,
                           1.5e-7},
                      Case{"ClosedBasinWithShortSubsteps", closed_basin_with_short_substeps(), 3e-7, 1.5e-6},
                      Case{"LargeBoundaryInflow", large_boundary_inflow(), 3e-9, 1e-6}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavo

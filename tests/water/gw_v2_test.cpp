// The aquifer: its daily explicit steps, the start-up stability rule, the
// check of its state after each step, and
// its sub-step exchanges with canals, reaches and reservoirs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/init_numerics.h"
#include "core/model.h"
#include "test_support.h"
#include "water/water.h"

namespace tavo {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// ---- the aquifer step ------------------------------------------------------------

// A grid of square 100-ft cells of 10,000 sq ft, all active, drainable
// porosity 0.2, aquifer bottom at 0 ft, head 10 ft.
void aquifer_grid(Model& m, int ni, int nj) {
    init_timesteps(m);
    allocate_grid(m, ni, nj);
    for (int j = 1; j <= nj; ++j)
        for (int i = 1; i <= ni; ++i) {
            test::CellRef c = test::cell_at(m, i, j);
            c.cp.active = true;
            c.cp.area = 10000.0f;
            c.cp.dxi = 100.0f;
            c.cp.dxj = 100.0f;
            c.cp.porosity = 0.2f;
            c.cs.gwhgt = 10.0;
        }
    m.kx_face.allocate(ni, nj);
    m.ky_face.allocate(ni, nj);
}

// Every face between two active cells gets conductance k, ft/day.
void connect(Model& m, float k) {
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i) {
            const bool here = m.cell_par(i, j).active;
            m.kx_face(i, j) = i > 1 && here && m.cell_par(i - 1, j).active ? k : 0.0f;
            m.ky_face(i, j) = j < m.num_j && here && m.cell_par(i, j + 1).active ? k : 0.0f;
        }
}

// The day's aquifer steps, as the run takes them.
void one_day(Model& m) { grndwater(m, m.gw_steps); }

// A day's steps taken together on the compact copies leave every record as
// the same steps taken one call at a time do, to the last bit: heads, the day's
// and the run's face flows, and inactive cells untouched. Uneven heads,
// bottoms, widths and recharge, a dry face and an inactive cell.
TEST(AquiferStep, StepsOfADayMatchSingleSteps) {
    Model one, day;
    for (Model* m : {&one, &day}) {
        aquifer_grid(*m, 4, 3);
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 4; ++i) {
                test::CellRef c = test::cell_at(*m, i, j);
                c.cs.gwhgt = 8.0 + 0.37 * ((i * 5 + j * 3) % 7);
                c.cp.aq_bot = 0.1f * static_cast<float>((i + 2 * j) % 4);
                c.cp.dxi = 90.0f + 5.0f * static_cast<float>(i);
                c.cp.dxj = 110.0f - 3.0f * static_cast<float>(j);
                c.cd.rech = 0.01 * ((i * j) % 3) - 0.004;
                c.cd.GW_fluxin = 3.0;
                c.ct.tot_GW_fluxout = 5.0;
            }
        m->cell_par(3, 2).active = false;
        m->cell_state(3, 2).gwhgt = 30.0;
        m->cell_par(1, 3).aq_bot = 20.0f;  // its faces are dry
        connect(*m, 15.0f);
    }
    for (int s = 1; s <= one.gw_steps; ++s) grndwater(one, 1);
    grndwater(day, day.gw_steps);
    ASSERT_GT(day.gw_steps, 1);
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 4; ++i) {
            const test::CellRef a = test::cell_at(one, i, j), b = test::cell_at(day, i, j);
            EXPECT_EQ(a.cs.gwhgt, b.cs.gwhgt) << i << ", " << j;
            EXPECT_EQ(a.cd.GW_fluxin, b.cd.GW_fluxin) << i << ", " << j;
            EXPECT_EQ(a.cd.GW_fluxout, b.cd.GW_fluxout) << i << ", " << j;
            EXPECT_EQ(a.ct.tot_GW_fluxin, b.ct.tot_GW_fluxin) << i << ", " << j;
            EXPECT_EQ(a.ct.tot_GW_fluxout, b.ct.tot_GW_fluxout) << i << ", " << j;
        }
    EXPECT_NE(day.cell_state(2, 2).gwhgt, 8.0 + 0.37 * ((2 * 5 + 2 * 3) % 7));  // the heads moved
    EXPECT_EQ(day.cell_state(3, 2).gwhgt, 30.0);
    EXPECT_EQ(day.cell_day(3, 2).GW_fluxin, 3.0);
}

// A cell cut off by inactive neighbours (whose heads would drive a flow)
// rises by gw_dt x rech / porosity a step: 0.1 x 0.5 / 0.25 = 0.02 ft.
TEST(AquiferStep, IsolatedCellRisesByItsRecharge) {
    Model m;
    aquifer_grid(m, 3, 3);
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) {
            m.cell_par(i, j).active = i == 2 && j == 2;
            m.cell_state(i, j).gwhgt = 100.0;
        }
    connect(m, 20.0f);
    test::CellRef c = test::cell_at(m, 2, 2);
    c.cs.gwhgt = 10.0;
    c.cp.porosity = 0.25f;
    c.cd.rech = 0.5;
    grndwater(m, 1);
    EXPECT_NEAR(c.cs.gwhgt, 10.2, 1e-6);
    for (int s = 2; s <= 10; ++s) grndwater(m, 1);
    EXPECT_NEAR(c.cs.gwhgt, 12.0, 1e-5);
    EXPECT_EQ(c.cd.GW_fluxin, 0.0);
    EXPECT_EQ(c.cd.GW_fluxout, 0.0);
    EXPECT_EQ(m.cell_state(1, 2).gwhgt, 100.0);
    EXPECT_EQ(m.cell_state(3, 3).gwhgt, 100.0);
}

// Two cells of heads 10 and 8 ft over a bottom at 0, conductance 20 ft/day:
// mean saturated thickness 9 ft, transmissivity 180 ft2/day, flow 360
// ft3/day; one step of 0.1 day moves 36 ft3, 0.018 ft of head in each
// cell. The same along either index.
TEST(AquiferStep, TwoCellExchangeByHand) {
    for (bool along_i : {true, false}) {
        Model m;
        aquifer_grid(m, along_i ? 2 : 1, along_i ? 1 : 2);
        connect(m, 20.0f);
        test::CellRef hi = test::cell_at(m, 1, 1);
        test::CellRef lo = along_i ? test::cell_at(m, 2, 1) : test::cell_at(m, 1, 2);
        hi.cs.gwhgt = 10.0;
        lo.cs.gwhgt = 8.0;
        EXPECT_EQ(along_i ? havxp(m, 1, 1) : havyp(m, 1, 1), 9.0f);
        EXPECT_EQ(along_i ? havxm(m, 2, 1) : havym(m, 1, 2), 9.0f);
        grndwater(m, 1);
        EXPECT_NEAR(hi.cs.gwhgt, 9.982, 1e-9) << along_i;
        EXPECT_NEAR(lo.cs.gwhgt, 8.018, 1e-9) << along_i;
        EXPECT_EQ(hi.cd.GW_fluxout, 36.0);
        EXPECT_EQ(hi.cd.GW_fluxin, 0.0);
        EXPECT_EQ(lo.cd.GW_fluxin, 36.0);
        EXPECT_EQ(lo.cd.GW_fluxout, 0.0);
        EXPECT_EQ(hi.ct.tot_GW_fluxout, 36.0);
        EXPECT_EQ(lo.ct.tot_GW_fluxin, 36.0);
    }
}

// Equal heads and no recharge: nothing moves, to the last bit, whatever the
// bottoms, conductances, areas and porosities.
TEST(AquiferStep, UniformHeadsStayBitIdentical) {
    Model m;
    aquifer_grid(m, 4, 3);
    m.cell_par(2, 2).active = false;
    connect(m, 25.0f);
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 4; ++i) {
            test::CellRef c = test::cell_at(m, i, j);
            c.cs.gwhgt = 15.3;
            c.cp.aq_bot = -3.7f * static_cast<float>(i + 2 * j);
            c.cp.porosity = 0.05f * static_cast<float>(1 + i);
            c.cp.area = 9000.0f + 700.0f * static_cast<float>(j);
            m.kx_face(i, j) *= 0.3f * static_cast<float>(i + j);
        }
    one_day(m);
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(m.cell_state(i, j).gwhgt, 15.3) << i << ' ' << j;
            EXPECT_EQ(m.cell_day(i, j).GW_fluxin, 0.0);
            EXPECT_EQ(m.cell_day(i, j).GW_fluxout, 0.0);
        }
}

// A face whose mean level lies under the aquifer bottom has no saturated
// thickness: it passes nothing, also when one side still holds water (the
// water would otherwise run uphill, from the lower head to the higher).
TEST(AquiferStep, DryFacesPassNoWater) {
    struct Case {
        double h1, h2;
        float bottom;
        double flow;  // ft3/day from cell 1 to cell 2
    } cases[] = {
        {5.0, 3.0, 10.0f, 0.0},     // both heads under the bottom
        {12.0, 6.0, 10.0f, 0.0},    // mean level 9 ft, 1 ft under the bottom
        {14.0, 10.0, 10.0f, 160.0}, // thickness 2 ft: 2 x 20 x 4
    };
    for (const Case& c : cases) {
        Model m;
        aquifer_grid(m, 2, 1);
        connect(m, 20.0f);
        m.cell_state(1, 1).gwhgt = c.h1;
        m.cell_state(2, 1).gwhgt = c.h2;
        m.cell_par(1, 1).aq_bot = c.bottom;
        m.cell_par(2, 1).aq_bot = c.bottom;
        EXPECT_GE(havxp(m, 1, 1), 0.0f);
        grndwater(m, 1);
        const double moved = c.flow * 0.1 / (0.2 * 10000.0);
        EXPECT_NEAR(m.cell_state(1, 1).gwhgt, c.h1 - moved, 1e-9) << c.h1;
        EXPECT_NEAR(m.cell_state(2, 1).gwhgt, c.h2 + moved, 1e-9) << c.h1;
    }
}

// Narrow grids, where the first and last row or column coincide or touch:
// only faces between cells of the grid carry water, so without recharge
// the water stored over the grid does not change.
TEST(AquiferStep, NarrowGridsKeepTheirWater) {
    const int sizes[][2] = {{1, 1}, {1, 2}, {2, 1}, {1, 3}, {3, 1}, {2, 2}};
    for (const auto& sz : sizes) {
        Model m;
        aquifer_grid(m, sz[0], sz[1]);
        connect(m, 30.0f);
        double before = 0.0;
        for (int j = 1; j <= sz[1]; ++j)
            for (int i = 1; i <= sz[0]; ++i) {
                m.cell_state(i, j).gwhgt = 10.0 + 3.0 * i - 2.0 * j;
                before += 0.2 * 10000.0 * m.cell_state(i, j).gwhgt;
            }
        one_day(m);
        double after = 0.0;
        for (int j = 1; j <= sz[1]; ++j)
            for (int i = 1; i <= sz[0]; ++i) after += 0.2 * 10000.0 * m.cell_state(i, j).gwhgt;
        EXPECT_NEAR(after, before, 1e-6 * before) << sz[0] << " x " << sz[1];
        if (sz[0] * sz[1] == 1) {
            EXPECT_EQ(m.cell_state(1, 1).gwhgt, 11.0);
        }
    }
}

// Over several days with uneven cells, heads, bottoms and recharge (some of
// it a loss), every cell's stored water changes by its recharge plus its
// lateral inflow minus its outflow, and the lateral flows of the grid sum
// to zero.
TEST(AquiferStep, BudgetOfEveryCellClosesOverSeveralDays) {
    Model m;
    const int ni = 5, nj = 4;
    aquifer_grid(m, ni, nj);
    m.cell_par(3, 2).active = false;
    m.cell_par(5, 4).active = false;
    connect(m, 25.0f);
    for (int j = 1; j <= nj; ++j)
        for (int i = 1; i <= ni; ++i) {
            test::CellRef c = test::cell_at(m, i, j);
            c.cp.porosity = 0.1f + 0.03f * static_cast<float>((i * 7 + j * 3) % 5);
            c.cp.area = 8000.0f + 500.0f * static_cast<float>((i + j) % 4);
            c.cp.aq_bot = -40.0f + 2.0f * static_cast<float>(i - j);
            c.cs.gwhgt = 12.0 + 0.8 * ((i * 5 + j * 11) % 7) - 0.3 * j;
        }
    double tot_in = 0.0, tot_out = 0.0;
    for (int day = 1; day <= 5; ++day) {
        m.cell_day.fill(cell_day_type{});
        Array2<double> start(ni, nj);
        for (int j = 1; j <= nj; ++j)
            for (int i = 1; i <= ni; ++i) {
                m.cell_day(i, j).rech = 0.004 * ((i + j + day) % 5) - 0.006;
                start(i, j) = m.cell_state(i, j).gwhgt;
            }
        one_day(m);
        double grid_in = 0.0, grid_out = 0.0;
        for (int j = 1; j <= nj; ++j)
            for (int i = 1; i <= ni; ++i) {
                const test::CellRef c = test::cell_at(m, i, j);
                if (!c.cp.active) {
                    EXPECT_EQ(c.cs.gwhgt, start(i, j));
                    continue;
                }
                const double stored = c.cp.porosity * c.cp.area * (c.cs.gwhgt - start(i, j));
                const double budget = c.cp.area * c.cd.rech + c.cd.GW_fluxin - c.cd.GW_fluxout;
                const double scale = c.cp.area * std::abs(c.cd.rech) + c.cd.GW_fluxin + c.cd.GW_fluxout;
                EXPECT_NEAR(stored, budget, 1e-5 * scale + 1e-3) << day << ": " << i << ' ' << j;
                grid_in += c.cd.GW_fluxin;
                grid_out += c.cd.GW_fluxout;
            }
        EXPECT_GT(grid_in, 100.0);
        EXPECT_NEAR(grid_in, grid_out, 1e-5 * grid_in) << day;
        tot_in += grid_in;
        tot_out += grid_out;
    }
    double run_in = 0.0, run_out = 0.0;
    for (int j = 1; j <= nj; ++j)
        for (int i = 1; i <= ni; ++i) {
            run_in += m.cell_tot(i, j).tot_GW_fluxin;
            run_out += m.cell_tot(i, j).tot_GW_fluxout;
        }
    EXPECT_NEAR(run_in, tot_in, 1e-9 * tot_in);
    EXPECT_NEAR(run_out, tot_out, 1e-9 * tot_out);
}

// ---- the step's stability ----------------------------------------------------------

// A 20 x 20 grid of the cells of aquifer_grid, the land at 10 ft over an
// aquifer bottom at 0 ft, every face of conductance k: an inner cell's four
// faces pass 4 x 10 ft x k per foot of head, and a step of 0.1 day carries
// its head 0.1 x 40 k / (0.2 x 10,000) = k / 500 of the way to its
// neighbours' level. The heads start in a checkerboard 0.01 ft about the
// land, the swing the explicit step amplifies most.
void checkerboard(Model& m, float k) {
    aquifer_grid(m, 20, 20);
    for (int j = 1; j <= 20; ++j)
        for (int i = 1; i <= 20; ++i) {
            test::CellRef c = test::cell_at(m, i, j);
            c.cp.elev = 10.0f;
            c.cp.kh = k;
            c.cs.gwhgt = (i + j) % 2 == 0 ? 10.01 : 9.99;
        }
    connect(m, k);
    m.date_text = "01/05/2000 ";
}

double largest_swing(const Model& m) {
    double swing = 0.0;
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i) swing = std::max(swing, std::fabs(m.cell_state(i, j).gwhgt - 10.0));
    return swing;
}

// The rule at its edge: k = 499.5 ft/day (0.999 of the way) runs, and the
// swing dies away over a hundred days; k = 500.5 (1.001) is refused, naming
// the first inner cell, its values and what lets it run. Further out the
// swing grows step by step until a head is no number, and the check at the
// end of the step stops the run before anything writes it.
TEST(AquiferStep, StabilityRuleAtItsEdge) {
    {
        Model m;
        checkerboard(m, 499.5f);
        EXPECT_EQ(test::error_of<InputError>([&] { check_aquifer_step(m); }), "no error");
        for (int day = 1; day <= 100; ++day) one_day(m);
        EXPECT_LE(largest_swing(m), 0.01);
        EXPECT_LT(largest_swing(m), 0.005);
    }
    {
        Model m;
        checkerboard(m, 500.5f);
        EXPECT_EQ(test::error_of<InputError>([&] { check_aquifer_step(m); }),
                  "CellData_1.csv, cell (2, 2): the groundwater step is unstable: its faces pass 20020 cu ft a day "
                  "per foot of head (kh 500.5 ft/day over a saturated thickness of 10.01 ft, from aq_bot 0 ft to its "
                  "head of 10.01 ft, above elev 10 ft, and cell_size 100 ft), and in a step of 0.1 day that is 1.001 "
                  "times the 2000 cu ft its pore space takes up per foot of head (porosity 0.2 x area 10000 sq ft "
                  "after area factors), so its head would swing past its neighbours' further every step; to let it "
                  "run, give the cell a porosity of at least 0.2003 or an area of at least 10011 sq ft, or faces that "
                  "pass 1.002 times less (a smaller kh of the cell or its neighbours, or aq_bot nearer the land); see "
                  "docs/aquifer.md");
        // Each cure it names lets the cell run (given to every cell alike).
        for (auto cure : std::vector<std::function<void(test::CellRef&)>>{
                 [](test::CellRef& c) { c.cp.porosity = 0.2003f; },
                 [](test::CellRef& c) { c.cp.area = 10011.0f; }}) {
            Model cured;
            checkerboard(cured, 500.5f);
            for (int j = 1; j <= 20; ++j)
                for (int i = 1; i <= 20; ++i) {
                    test::CellRef c = test::cell_at(cured, i, j);
                    cure(c);
                }
            EXPECT_EQ(test::error_of<InputError>([&] { check_aquifer_step(cured); }), "no error");
        }
        Model cured;
        checkerboard(cured, 500.5f / 1.002f);
        EXPECT_EQ(test::error_of<InputError>([&] { check_aquifer_step(cured); }), "no error");
    }
    {
        // Faces that pass 0.8 of the way with the water table at the land,
        // under heads 3 ft above it (a hot start): the saturated thickness
        // of 13 ft takes them 1.04 of the way. The hot-start file's heads
        // are named as what breaks the rule.
        Model m;
        checkerboard(m, 400.0f);
        for (int j = 1; j <= 20; ++j)
            for (int i = 1; i <= 20; ++i) m.cell_state(i, j).gwhgt = 13.0;
        m.hotstart = true;
        EXPECT_THAT(test::error_of<InputError>([&] { check_aquifer_step(m); }),
                    AllOf(HasSubstr("hotstart.txt, cell (2, 2): the groundwater step is unstable: its faces pass 20800 "
                                    "cu ft a day per foot of head (kh 400 ft/day over a saturated thickness of 13 ft, "
                                    "from aq_bot 0 ft to its head of 13 ft, above elev 10 ft,"),
                          HasSubstr("that is 1.04 times"), HasSubstr("give the cell a head nearer the land, a porosity")));
        m.hotstart = false;
        EXPECT_THAT(test::error_of<InputError>([&] { check_aquifer_step(m); }),
                    HasSubstr("CellData_1.csv, cell (2, 2): the groundwater step is unstable"));
    }
    {
        Model m;
        checkerboard(m, 600.0f);
        double swing = largest_swing(m);
        for (int day = 1; day <= 3; ++day) {
            one_day(m);
            EXPECT_GT(largest_swing(m), 10.0 * swing) << day;
            swing = largest_swing(m);
        }
        const std::string e = test::error_of<StopRun>([&] {
            for (int day = 1; day <= 200; ++day) one_day(m);
        });
        EXPECT_THAT(e, AllOf(HasSubstr("aquifer of cell ("), HasSubstr(" is Infinity at the end of groundwater step "),
                             HasSubstr(" of 10 of 01/05/2000, not a finite number; when the day's groundwater steps "
                                       "began its head was ")));
        // docs/aquifer.md quotes it.
        const std::vector<std::string> quoted = test::quoted_messages(
            test::read_file(std::string(TAVO_SOURCE_DIR) + "/docs/aquifer.md"), "tavo: aquifer of cell");
        ASSERT_EQ(quoted.size(), 1u);
        EXPECT_EQ("tavo: " + e, quoted[0]);
        // The records keep the heads the failing day began with.
        for (int j = 1; j <= 20; ++j)
            for (int i = 1; i <= 20; ++i) EXPECT_TRUE(std::isfinite(m.cell_state(i, j).gwhgt));
    }
}

// The exchanges enter the head once a day: a cell over a reach of 20 x
// 1,000 ft takes bed_leakance x 20,000 cu ft a day per foot of head
// between the aquifer and the reach, against a pore space of 0.2 x 10,000
// = 2,000 cu ft per foot: a leakance of 0.0999 a day carries the head
// 0.999 of the way to the reach's level in a day and runs; 0.1001 is
// refused, naming the reach and the leakance that lets it run. A canal and
// a reservoir beside it count with it.
TEST(AquiferStep, ExchangesHeldToTheSameRule) {
    auto cell_on_reach = [](Model& m, float leakance) {
        aquifer_grid(m, 1, 1);
        test::CellRef c = test::cell_at(m, 1, 1);
        c.cp.elev = 10.0f;
        c.cp.feature = 'G';
        c.cp.to_reach = 1;
        m.nreach = 1;
        allocate_reaches(m, 1);
        m.reach_par(1).width = 20.0f;
        m.reach_par(1).length = 1000.0f;
        m.reach_par(1).bed_leakance = leakance;
    };
    {
        Model m;
        cell_on_reach(m, 0.0999f);
        EXPECT_EQ(test::error_of<InputError>([&] { check_aquifer_step(m); }), "no error");
    }
    {
        Model m;
        cell_on_reach(m, 0.1001f);
        EXPECT_EQ(test::error_of<InputError>([&] { check_aquifer_step(m); }),
                  "CellData_1.csv, cell (1, 1): the groundwater exchange is unstable: its exchanges with the water "
                  "above it pass 2002 cu ft a day per foot of head (reach 1: bed_leakance 0.1001 per day x width 20 "
                  "ft x length 1000 ft = 2002), and in a day that is 1.001 times the 2000 cu ft its pore space takes "
                  "up per foot of head (porosity 0.2 x area 10000 sq ft after area factors), so its head would swing "
                  "past the water's level further every day; to let it run, give reach 1 a bed_leakance of at most "
                  "0.09999 per day, or the cell a porosity of at least 0.2003 or an area of at least 10011 sq ft; see "
                  "docs/aquifer.md");
        // Each cure it names lets the cell run.
        for (auto cure : std::vector<std::function<void(Model&)>>{
                 [](Model& x) { x.reach_par(1).bed_leakance = 0.09999f; },
                 [](Model& x) { x.cell_par(1, 1).porosity = 0.2003f; },
                 [](Model& x) { x.cell_par(1, 1).area = 10011.0f; }}) {
            Model cured;
            cell_on_reach(cured, 0.1001f);
            cure(cured);
            EXPECT_EQ(test::error_of<InputError>([&] { check_aquifer_step(cured); }), "no error");
        }
    }
    {
        // A reach cell with a canal (feature R): the canal's 0.05 a day x
        // 10 x 500 ft = 250 and the reach's 0.09 x 20,000 = 1,800 together
        // pass 2,050.
        Model m;
        cell_on_reach(m, 0.09f);
        test::CellRef c = test::cell_at(m, 1, 1);
        c.cp.feature = 'R';
        c.cp.can_leak = 0.05f;
        c.cp.can_wid = 10.0f;
        c.cp.can_len = 500.0f;
        EXPECT_THAT(test::error_of<InputError>([&] { check_aquifer_step(m); }),
                    HasSubstr("pass 2050 cu ft a day per foot of head (its canal: can_leak 0.05 per day x can_wid 10 "
                              "ft x can_len 500 ft = 250; reach 1: bed_leakance 0.09 per day x width 20 ft x length "
                              "1000 ft = 1800), and in a day that is 1.025 times the 2000 cu ft"));
    }
}

// ---- exchanges with surface water ---------------------------------------------

// Cell (1, 1) of 250,000 sq ft over a canal of 20 x 600 ft (12,000 sq ft)
// with its bed at 10 ft and leakance 0.5 a day; cell (1, 2) on reach 1
// (30 x 1,000 ft, bed at 10 ft); cell (1, 3) on reservoir id 7 (bed at 10
// ft). Sub-steps of 1/48 day; basic water quality.
struct Exchange : ::testing::Test {
    Model m;
    test::CellRef canal() { return test::cell_at(m, 1, 1); }
    void SetUp() override { fresh(); }
    // A new model of the three cells.
    void fresh() {
        m = Model();
        init_timesteps(m);
        m.can_min_depth = 0.25f;
        m.reach_min_depth = 4.0f;
        m.res_min_depth = 0.1f;
        m.basic_wq = true;
        m.nwq = 5;
        allocate_grid(m, 1, 3);
        for (int j = 1; j <= 3; ++j) {
            m.cell_par(1, j).active = true;
            m.cell_par(1, j).area = 250000.0f;
            m.cell_par(1, j).alt_area = 250000.0f;
        }
        cell_par_type& cp = m.cell_par(1, 1);
        cp.feature = 'C';
        cp.Bot_elev = 10.0f;
        cp.can_wid = 20.0f;
        cp.can_len = 600.0f;
        cp.can_leak = 0.5f;

        m.cell_par(1, 2).feature = 'G';
        m.cell_par(1, 2).to_reach = 1;
        m.nreach = 1;
        allocate_reaches(m, 1);
        m.reach_par(1).bottom_elev = 10.0f;
        m.reach_par(1).width = 30.0f;
        m.reach_par(1).length = 1000.0f;
        m.reach_par(1).bed_leakance = 0.1f;

        m.cell_par(1, 3).feature = 'T';
        m.cell_par(1, 3).to_res = 7;
        m.nres = 1;
        allocate_reservoirs(m, 1);
        m.resmap[7] = 1;
        m.res_par(1).bottom_elev = 10.0f;
        m.res_par(1).area = 100000.0f;
        m.res_par(1).bed_leakance = 1.0f;
    }
    void all_three() {
        grndwaterdis_cancell(m);
        grndwaterdis_reaches(m);
        grndwaterdis_ressta(m);
    }
};

// Head 12 ft over a canal surface at 11 ft: Q = 1 x (1/48) x 0.5 x 12,000 =
// 125 ft3, 0.0104167 ft of canal depth and 0.0005 ft over the cell. The
// groundwater at 10 mixes into canal water at 2 (1 ft deep):
// (2 x 12,000 + 125 x 10) / (12,000 x 1.0104167) = 2.0824742.
TEST_F(Exchange, CanalGainMixesTheGroundwaterIn) {
    test::CellRef canal = this->canal();
    canal.cs.gwhgt = 12.0;
    canal.cs.SW_depth = 1.0;
    for (int k = 1; k <= 5; ++k) {
        canal.cs.canal_conc(k) = 2.0f;
        canal.cs.gw_conc(k) = 10.0f;
    }
    grndwaterdis_cancell(m);
    EXPECT_EQ(m.dt_days, 1800.0f / 86400.0f);
    EXPECT_NEAR(m.basin_flux(5), 125.0, 1e-4);
    EXPECT_NEAR(canal.cs.SW_depth, 1.0104167, 1e-7);
    EXPECT_NEAR(canal.cd.GW_inputs, 0.0104167, 1e-7);
    EXPECT_EQ(canal.cd.Disch_GW, 0.0f);
    EXPECT_NEAR(canal.cd.rech_can, -0.0005, 1e-9);
    EXPECT_NEAR(canal.cd.gw_to_can, 0.0005, 1e-9);
    EXPECT_NEAR(canal.ct.tot_gw_to_can, 0.0005, 1e-9);
    EXPECT_EQ(canal.cd.gw_frm_can, 0.0);
    for (int k = 1; k <= 5; ++k) EXPECT_NEAR(canal.cs.canal_conc(k), 2.0824742f, 1e-6);
}

// Loss to the aquifer: the canal loses at most its water above 0.25 ft and
// keeps its concentration. Head 0 ft under a canal surface at 12 ft takes
// 12 x (1/48) x 0.5 x 12,000 = 1,500 ft3 (0.125 ft of depth).
TEST_F(Exchange, CanalLossStopsAtTheMinimumDepth) {
    struct Case {
        double depth, after;
    } cases[] = {
        {2.0, 1.875},  // plenty of water: the full loss
        {0.3, 0.25},             // only 0.05 ft above the minimum
        {0.25, 0.25},            // at the minimum: nothing
        {0.1, 0.1},              // below it: nothing
    };
    for (const Case& c : cases) {
        fresh();
        test::CellRef canal = this->canal();
        canal.cs.gwhgt = 0.0;
        canal.cs.SW_depth = c.depth;
        canal.cs.canal_conc(1) = 3.0f;
        canal.cs.gw_conc(1) = 50.0f;
        grndwaterdis_cancell(m);
        const double lost = c.depth - c.after;
        EXPECT_NEAR(canal.cs.SW_depth, c.after, 1e-7) << c.depth;
        EXPECT_NEAR(canal.cd.Disch_GW, lost, 1e-7) << c.depth;
        EXPECT_EQ(canal.cd.GW_inputs, 0.0f);
        EXPECT_NEAR(canal.cd.gw_frm_can, lost * 12000.0 / 250000.0, 1e-9) << c.depth;
        EXPECT_NEAR(canal.cd.rech_can, lost * 12000.0 / 250000.0, 1e-9) << c.depth;
        EXPECT_EQ(canal.cd.gw_to_can, 0.0);
        EXPECT_EQ(canal.cs.canal_conc(1), 3.0f);
    }
}

// Reach 1 at 6 ft deep (stage 16 ft). Head 20 ft: Q = 4 x (1/48) x 0.1 x
// 30,000 = 250 ft3 into the reach with the groundwater's mass, in both
// layers of a two-layer run. Head 0 ft: 1,000 ft3 out of it, with the
// reach's own mass of each layer.
TEST_F(Exchange, ReachGainAndLossWithTheirMass) {
    m.multiple_layers = true;
    test::CellRef c = test::cell_at(m, 1, 2);
    m.reach_state(1).depth = 6.0;
    for (int k = 1; k <= 5; ++k) {
        c.cs.gw_conc(k) = 2.0f;
        m.reach_state(1).conc(k) = 3.0f;
        m.reach_state(1).conc_lower(k) = 5.0f;
    }
    c.cs.gwhgt = 20.0;
    grndwaterdis_reaches(m);
    reach_step_type& st = m.reach_step(1);
    EXPECT_NEAR(st.lateral_in, 250.0f, 1e-3);
    EXPECT_EQ(st.lateral_out, 0.0f);
    EXPECT_NEAR(st.mass_in(1), 500.0f, 1e-2);
    EXPECT_NEAR(st.mass_in_lower(5), 500.0f, 1e-2);
    EXPECT_NEAR(m.basin_flux(3), 250.0f, 1e-3);
    EXPECT_NEAR(c.cd.gw_to_R, 0.001, 1e-9);
    EXPECT_NEAR(c.ct.tot_gw_to_R, 0.001, 1e-9);
    EXPECT_NEAR(c.cd.rech_reach, -0.001, 1e-9);

    c.cs.gwhgt = 0.0;
    grndwaterdis_reaches(m);
    EXPECT_NEAR(st.lateral_out, 1000.0f, 1e-2);
    // The lost water draws each layer's mass at its own concentration.
    EXPECT_NEAR(st.mass_in(1), 500.0f, 1e-1);
    EXPECT_NEAR(st.mass_out(1), 3000.0f, 1e-1);
    EXPECT_NEAR(st.mass_out_lower(1), 5000.0f, 1e-1);
    EXPECT_NEAR(st.drawn, 1000.0, 1e-2);
    EXPECT_NEAR(m.basin_flux(3), -750.0f, 1e-2);
    EXPECT_NEAR(c.cd.gw_frm_R, 0.004, 1e-9);
    EXPECT_NEAR(c.ct.tot_gw_frm_R, 0.004, 1e-9);
    EXPECT_NEAR(c.cd.rech_reach, 0.003, 1e-9);

    // Without water quality no mass moves.
    fresh();
    m.basic_wq = false;
    test::cell_at(m, 1, 2).cs.gw_conc(1) = 2.0f;
    m.cell_state(1, 2).gwhgt = 20.0;
    m.reach_state(1).depth = 6.0;
    grndwaterdis_reaches(m);
    EXPECT_GT(m.reach_step(1).lateral_in, 0.0f);
    EXPECT_EQ(m.reach_step(1).mass_in(1), 0.0f);
}

// A reach loses at most its water above 4 ft deep in a step, however leaky
// its bed and however many cells draw on it.
TEST_F(Exchange, ReachLossStopsAtTheMinimumDepth) {
    m.reach_par(1).bed_leakance = 100.0f;  // would take 1,000,000 ft3 a cell
    struct Case {
        double depth;
        int cells;
        float lost;
    } cases[] = {
        {4.5, 1, 15000.0f},  // 0.5 ft x 30,000 sq ft
        {4.5, 2, 15000.0f},  // shared by two cells
        {4.0, 1, 0.0f},
        {-2.0, 1, 0.0f},     // a bed above the start level
    };
    for (const Case& c : cases) {
        fresh();
        m.reach_par(1).bed_leakance = 100.0f;
        m.reach_state(1).depth = c.depth;
        m.cell_par(1, 1).feature = c.cells == 2 ? 'R' : 'C';
        m.cell_par(1, 1).to_reach = 1;
        grndwaterdis_reaches(m);
        EXPECT_EQ(m.reach_step(1).lateral_out, c.lost) << c.depth << ' ' << c.cells;
        EXPECT_EQ(m.reach_step(1).lateral_in, 0.0f);
        double from_reach = 0.0;
        for (int j = 1; j <= 2; ++j) from_reach += m.cell_day(1, j).gw_frm_R * 250000.0;
        EXPECT_NEAR(from_reach, c.lost, 1e-3);
    }
}

// Reservoir cell: head 20 ft, stage 15 ft (5 ft deep), bottom 0 ft; width
// ratio 1 when both cell areas agree: Q = 1 x (1/48) x 1 x 5 x 17.5 =
// 1.8229167 ft3, entering the five layers in equal shares of its mass. A
// second area a quarter of the first halves the width ratio.
TEST_F(Exchange, ReservoirGainAtTheFullAndHalfWidth) {
    for (float alt_area : {250000.0f, 62500.0f}) {
        fresh();
        test::CellRef c = test::cell_at(m, 1, 3);
        c.cp.alt_area = alt_area;
        c.cs.gwhgt = 20.0;
        c.cs.gw_conc(2) = 4.0f;
        m.res_state(1).depth = 5.0f;
        grndwaterdis_ressta(m);
        const double q = 1.8229167 * (alt_area == 250000.0f ? 1.0 : 0.5);
        res_step_type& st = m.res_step(1);
        EXPECT_NEAR(st.qin, q / 1800.0, 1e-9) << alt_area;
        EXPECT_EQ(st.qout, 0.0f);
        for (int l = 1; l <= 5; ++l) EXPECT_NEAR(st.side_mass_rate(l, 2), -0.2 * 4.0 * q / 1800.0, 1e-9);
        EXPECT_NEAR(c.cd.gw_to_Res, q / 250000.0, 1e-12);
        EXPECT_NEAR(c.ct.tot_gw_to_Res, q / 250000.0, 1e-12);
        EXPECT_NEAR(c.cd.rech_res, -q / 250000.0, 1e-12);
    }
}

// Losses to the aquifer: each layer loses its share at its own
// concentration; a head at the stage exchanges nothing (booked as a loss of
// 0); a reservoir at or under 0.1 ft loses nothing; a mean level under the
// aquifer bottom has no face to exchange through (without that floor the
// exchange would run from the lower aquifer head up into the reservoir).
TEST_F(Exchange, ReservoirLosses) {
    struct Case {
        double head;
        float depth, aq_bot;
        double q;  // ft3
    } cases[] = {
        {10.0, 5.0f, 0.0f, -(1.0 / 48.0) * 5.0 * 12.5},
        {15.0, 5.0f, 0.0f, 0.0},
        {0.0, 0.1f, 0.0f, 0.0},
        {0.0, 0.05f, 0.0f, 0.0},
        {2.0, 4.0f, 10.0f, 0.0},
    };
    for (const Case& c : cases) {
        fresh();
        test::CellRef cell = test::cell_at(m, 1, 3);
        cell.cs.gwhgt = c.head;
        cell.cp.aq_bot = c.aq_bot;
        m.res_state(1).depth = c.depth;
        for (int l = 1; l <= 5; ++l) m.res_state(1).conc(l, 1) = static_cast<float>(l);
        grndwaterdis_ressta(m);
        const res_step_type& st = m.res_step(1);
        EXPECT_EQ(st.qin, 0.0f) << c.head;
        EXPECT_NEAR(st.qout, -c.q / 1800.0, 1e-9) << c.head;
        for (int l = 1; l <= 5; ++l) EXPECT_NEAR(st.side_mass_rate(l, 1), -0.2 * l * c.q / 1800.0, 1e-9);
        EXPECT_NEAR(cell.cd.gw_frm_Res, -c.q / 250000.0, 1e-12);
        EXPECT_EQ(cell.cd.gw_to_Res, 0.0);
    }
}

// Each routine takes only the cells of its kinds: canal cells (C, R, S),
// reach cells (R, G), reservoir cells (S, T); F cells and inactive cells
// are left alone.
TEST_F(Exchange, EachKindOfCellExchangesWithItsWaters) {
    struct Case {
        char feature;
        bool active, canal, reach, res;
    } cases[] = {
        {'C', true, true, false, false}, {'R', true, true, true, false},  {'S', true, true, false, true},
        {'G', true, false, true, false}, {'T', true, false, false, true}, {'F', true, false, false, false},
        {'R', false, false, false, false},
    };
    for (const Case& c : cases) {
        fresh();
        test::CellRef canal = this->canal();
        m.cell_par(1, 2).active = false;
        m.cell_par(1, 3).active = false;
        canal.cp.active = c.active;
        canal.cp.feature = c.feature;
        canal.cp.to_reach = 1;
        canal.cp.to_res = 7;
        canal.cs.gwhgt = 30.0;
        canal.cs.SW_depth = 1.0;
        m.reach_state(1).depth = 6.0;
        m.res_state(1).depth = 5.0f;
        all_three();
        EXPECT_EQ(canal.cd.gw_to_can > 0.0, c.canal) << c.feature;
        EXPECT_EQ(canal.cd.gw_to_R > 0.0, c.reach) << c.feature;
        EXPECT_EQ(canal.cd.gw_to_Res > 0.0, c.res) << c.feature;
        EXPECT_EQ(m.reach_step(1).lateral_in > 0.0f, c.reach) << c.feature;
        EXPECT_EQ(m.res_step(1).qin > 0.0f, c.res) << c.feature;
        EXPECT_NEAR(canal.cd.rech_can + canal.cd.rech_reach + canal.cd.rech_res,
                    -(canal.cd.gw_to_can + canal.cd.gw_to_R + canal.cd.gw_to_Res), 1e-12);
    }
}

}  // namespace
}  // namespace tavo

// Flow-path resolution: canal cells to their reach or reservoir, cells
// without a feature to their canal cell, reach or reservoir, and the
// closed or dead-end paths that stop the run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "core/errors.h"
#include "core/model.h"
#include "water/water.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct FlowFixture : test::ProjectTest {
    void SetUp() override {
        dir.write("output/.keep", "");
        m.num_i = 3;
        m.num_j = 4;
        allocate_grid(m, 3, 4);
    }
    // An active cell of the given kind pointing at (ti, tj).
    test::CellRef set(int i, int j, char feature, int ti, int tj) {
        test::CellRef c = test::cell_at(m, i, j);
        c.cp.active = true;
        c.cp.feature = feature;
        c.cp.to_row = ti;
        c.cp.to_col = tj;
        c.cp.canal_flag = feature == 'C';
        return c;
    }
    test::CellRef reach_cell(int i, int j, int reach) {
        test::CellRef c = set(i, j, 'R', 0, 0);
        c.cp.reach_flag = true;
        c.cp.to_reach = reach;
        return c;
    }
    std::vector<std::string> lines(const std::string& rel) const {
        std::vector<std::string> v;
        std::istringstream in(dir.read(rel));
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    }
};

TEST_F(FlowFixture, CanalCellsTakeTheReceiverAtTheEndOfTheirPath) {
    reach_cell(1, 4, 7);
    set(1, 3, 'C', 1, 4);  // next to the reach
    set(1, 2, 'C', 1, 3);  // upstream of that canal cell: stops at it after its reach is set
    set(1, 1, 'C', 0, 0);  // no downstream cell: no receiver, no error
    test::CellRef res = set(2, 4, 'T', 0, 0);
    res.cp.res_flag = true;
    res.cp.to_res = 3;
    set(2, 3, 'C', 2, 4);
    init_cellset2(m);

    const test::CellRef a = test::cell_at(m, 1, 3);
    EXPECT_EQ(a.cp.to_reach, 7);
    EXPECT_EQ(a.cp.to_row, 0);
    EXPECT_EQ(a.cp.to_col, 0);
    EXPECT_EQ(m.cell_par(1, 2).to_reach, 7);
    EXPECT_EQ(m.cell_par(1, 2).to_row, 0);
    EXPECT_EQ(m.cell_par(1, 1).to_reach, 0);
    EXPECT_EQ(m.cell_par(2, 3).to_res, 3);
    EXPECT_EQ(m.cell_par(2, 3).to_row, 0);

    const std::string walk = dir.read("output/CHK_flowrouteCcell.txt");
    EXPECT_THAT(walk, HasSubstr("\n processing:            1           3  C\n"
                                "            1           3 ->           1           4  R\n"
                                " going to reach            7\n"));
    EXPECT_THAT(walk, HasSubstr(" going to reser            3\n"));
    EXPECT_THAT(out.str(), HasSubstr(" Finished flow path check\n"));
    EXPECT_FALSE(dir.exists("output/FlowPath_Errors.txt"));
}

TEST_F(FlowFixture, CellsWithoutFeatureStopAtTheFirstCanalCell) {
    reach_cell(1, 4, 2);
    set(1, 3, 'C', 1, 4);
    set(1, 1, 'F', 1, 2);
    set(1, 2, 'F', 1, 3);  // passes a canal cell before the reach
    set(2, 1, 'F', 1, 1);  // walks through featureless cells
    test::CellRef done = set(2, 2, 'F', 1, 1);
    done.cp.to_res = 5;  // already has a receiver: pointers cleared, not walked
    set(3, 1, 'F', 1, 4);  // straight into the reach cell
    init_cellset2(m);

    EXPECT_EQ(m.cell_par(1, 2).to_row, 1);
    EXPECT_EQ(m.cell_par(1, 2).to_col, 3);
    EXPECT_EQ(m.cell_par(1, 2).to_reach, 0);  // the canal cell, not the reach beyond it
    EXPECT_EQ(m.cell_par(1, 1).to_row, 1);
    EXPECT_EQ(m.cell_par(1, 1).to_col, 3);
    EXPECT_EQ(m.cell_par(2, 1).to_col, 3);
    EXPECT_EQ(m.cell_par(2, 2).to_row, 0);
    EXPECT_EQ(m.cell_par(2, 2).to_col, 0);
    EXPECT_EQ(m.cell_par(2, 2).to_res, 5);
    EXPECT_EQ(m.cell_par(3, 1).to_reach, 2);
    EXPECT_EQ(m.cell_par(3, 1).to_row, 0);

    auto fl = lines("output/CHK_flowroute.txt");
    ASSERT_GE(fl.size(), 2u);
    EXPECT_EQ(fl[0], " i j type to_row  to_col  to_reach to_res");
    // Cells in i then j order; seven fields with a receiving reach or
    // reservoir, eight (the downstream cell's feature) otherwise.
    EXPECT_EQ(fl[1], "    1    1  F    1    3    0    0  C");
    EXPECT_EQ(fl[2], "    1    2  F    1    3    0    0  C");
    EXPECT_EQ(fl[3], "    1    3  C    0    0    2    0");
    EXPECT_EQ(fl[4], "    1    4  R    0    0    2    0");
    EXPECT_EQ(fl[5], "    2    1  F    1    3    0    0  C");
    EXPECT_EQ(fl[6], "    2    2  F    0    0    0    5");
    EXPECT_EQ(fl[7], "    3    1  F    0    0    2    0");
    EXPECT_EQ(fl.size(), 8u);
}

// After the paths are resolved, every active cell whose water they send
// nowhere is named: canal cells without an outlet, and runoff that reaches
// no canal, reach or reservoir.
TEST_F(FlowFixture, CellsWhoseWaterGoesNowhereAreWarnedOf) {
    reach_cell(1, 4, 7);
    set(1, 3, 'C', 1, 4);  // to reach 7
    set(1, 1, 'C', 0, 0);  // no receiver
    set(2, 1, 'F', 2, 2);  // to an excluded canal cell
    set(2, 2, 'C', 2, 4).cp.active = false;
    set(2, 3, 'G', 0, 0).cp.reach_flag = true;  // a reach cell without its reach
    reach_cell(2, 4, 0);                        // a reach canal without its reach
    test::CellRef g = set(3, 2, 'G', 0, 0);
    g.cp.reach_flag = true;
    g.cp.to_reach = 5;
    set(3, 1, 'F', 3, 2);                     // to reach 5 through a reach cell
    set(3, 3, 'T', 0, 0).cp.res_flag = true;  // a reservoir cell without its reservoir
    set(3, 4, 'S', 0, 0).cp.res_flag = true;  // and its canal
    init_cellset2(m);

    std::vector<std::string> warnings;
    for (const std::string& l : test::lines_of(out.str()))
        if (l.starts_with(" warning:")) warnings.push_back(l);
    const std::string canal = " drains to no reach or reservoir: its outlet stays closed and its water stays in the canal";
    const std::string land = " reaches no canal, reach or reservoir and leaves the basin";
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            " warning: canal cell (1, 1)" + canal,
                            " warning: the runoff of cell (2, 1)" + land,
                            " warning: the runoff of cell (2, 3)" + land,
                            " warning: canal cell (2, 4)" + canal,
                            " warning: the runoff of cell (3, 3)" + land,
                            " warning: canal cell (3, 4)" + canal,
                        }));
}

TEST_F(FlowFixture, ClosedLoopsStopTheRunAfterTheFinalList) {
    reach_cell(3, 4, 1);
    set(1, 1, 'F', 1, 2);
    set(1, 2, 'F', 1, 1);  // the two point at each other
    set(2, 1, 'F', 1, 1);  // runs into the loop
    m.unit_counter = 20;
    try {
        init_cellset2(m);
        FAIL() << "no stop";
    } catch (const StopRun& e) {
        EXPECT_NE(e.status(), 0);
    }
    EXPECT_EQ(m.unit_counter, 22);  // one unit for the check files, one for the report
    EXPECT_TRUE(dir.exists("output/CHK_flowroute.txt"));
    const std::string report = dir.read("output/FlowPath_Errors.txt");
    // One listing per failing walk, each from its loop cell back to itself.
    EXPECT_EQ(report,
              "\n following cells form closed loop\n"
              "            1           1\n            1           2\n            1           1\n"
              "\n following cells form closed loop\n"
              "            1           2\n            1           1\n            1           2\n"
              "\n following cells form closed loop\n"
              "            1           1\n            1           2\n            1           1\n");
    EXPECT_THAT(out.str(), HasSubstr(" Finished flow path check\n WARNING......................\n"
                                     " Flowpath errors have been detected\n"
                                     " Errors are listed in file: FlowPath_Errors.txt\n"
                                     " Located in directory: " +
                                     dir.dir() + "output/\n Please open file to find problem cells\n"));
    EXPECT_THAT(dir.read("output/CHK_flowrouteFcell.txt"), HasSubstr("  processing error for cell:            1           1\n"));
}

TEST_F(FlowFixture, FeaturelessPathEndingNowhereIsAnError) {
    set(1, 1, 'F', 1, 2);
    set(1, 2, 'F', 0, 0);  // passes its water nowhere
    set(2, 2, 'F', 0, 0);  // starts from a 0 pointer
    EXPECT_THROW(init_cellset2(m), StopRun);
    const std::string report = dir.read("output/FlowPath_Errors.txt");
    EXPECT_THAT(report, HasSubstr(" following cells end at a cell without a downstream cell\n"
                                  "            1           1\n            1           2\n"));
    EXPECT_THAT(report, HasSubstr(" following cells end at a cell without a downstream cell\n"
                                  "            2           2\n"));
    auto fl = lines("output/CHK_flowroute.txt");
    EXPECT_EQ(fl[1], "    1    1  F    1    2    0    0  F");
    EXPECT_EQ(fl[2], "    1    2  F    0    0    0    0   ");  // blank feature of a 0 pointer
}

}  // namespace
}  // namespace tavo

// The cell lists the canal, reach and reservoir passes walk: which cells
// they hold, in which order, and where each cell's water goes.
#include <gtest/gtest.h>

#include <vector>

#include "core/cell_lists.h"
#include "core/model.h"

namespace tavo {
namespace {

// The (i, j) of a list's cells, in list order.
std::vector<std::pair<int, int>> where(const std::vector<listed_cell>& list) {
    std::vector<std::pair<int, int>> out;
    for (const listed_cell& c : list) out.emplace_back(c.i, c.j);
    return out;
}

// A 3 x 3 grid with two reaches (arrays for three) and reservoir id 7.
struct CellLists : ::testing::Test {
    Model m;
    void SetUp() override {
        allocate_grid(m, 3, 3);
        m.nreach = 2;
        allocate_reaches(m, 3);
        allocate_reservoirs(m, 1);
        m.resmap[7] = 1;
    }
    cell_par_type& cell(int i, int j, char feature) {
        cell_par_type& p = m.cell_par(i, j);
        p.active = true;
        p.feature = feature;
        return p;
    }
};

// Reach cells are grouped by reach, each reach's cells in storage order
// (j outer, i inner), and their places rank them in storage order among
// the cells that serve a reach: the slots the basin's total is summed
// from in that order. A cell of a reach the table does not number, or of
// an excluded cell, serves none and takes no place.
TEST_F(CellLists, ReachCellsAreGroupedByReachInStorageOrder) {
    cell(1, 1, 'R').to_reach = 3;  // beyond the reach table
    cell(2, 1, 'G').to_reach = 2;
    cell(3, 1, 'R').to_reach = 1;
    cell(1, 2, 'R').to_reach = 2;
    cell(2, 2, 'G').to_reach = 1;
    cell(3, 2, 'R').to_reach = 2;
    m.cell_par(3, 2).active = false;
    build_cell_lists(m);

    const reach_groups_type& g = m.cell_lists.reach_aquifer;
    ASSERT_EQ(g.reaches(), 2);
    EXPECT_EQ(g.first(1), 0);
    EXPECT_EQ(g.first(2), 2);
    EXPECT_EQ(g.first(3), 4);
    const std::vector<std::pair<int, int>> cells{{3, 1}, {2, 2}, {2, 1}, {1, 2}};
    EXPECT_EQ(where(g.cells), cells);
    EXPECT_EQ(g.place, (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(m.cell_lists.reach_exchange.size(), 4u);
}

// Each draining cell's runoff goes to the receiver its path names; canals
// take their feeders in storage order, and canal cells are listed in
// storage order whatever their feature.
TEST_F(CellLists, DrainersFindTheirReceivers) {
    cell(2, 3, 'C');
    cell(1, 1, 'R').to_reach = 1;
    cell_par_type& late = cell(3, 3, 'F');
    late.to_row = 2;
    late.to_col = 3;
    cell_par_type& early = cell(3, 1, 'G');
    early.to_row = 2;
    early.to_col = 3;
    cell(1, 2, 'T').to_res = 7;
    cell(2, 2, 'T').to_res = 9;  // names no reservoir
    cell(3, 2, 'F').to_reach = 3;
    cell(2, 1, 'F');  // its path ends nowhere
    cell_par_type& to_dry = cell(1, 3, 'F');  // to a cell without a canal
    to_dry.to_row = 2;
    to_dry.to_col = 1;
    build_cell_lists(m);
    const cell_lists_type& l = m.cell_lists;

    EXPECT_EQ(where(l.canals), (std::vector<std::pair<int, int>>{{1, 1}, {2, 3}}));
    const std::vector<std::pair<int, int>> drainers{{2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {3, 3}};
    ASSERT_EQ(where(l.drainers), drainers);
    const std::vector<runoff_to> kinds{runoff_to::nowhere,           runoff_to::canal, runoff_to::reservoir,
                                       runoff_to::unknown_reservoir, runoff_to::reach, runoff_to::nowhere,
                                       runoff_to::canal};
    EXPECT_EQ(l.drainer_kind, kinds);
    EXPECT_EQ(l.drainers[1].to, 1);  // the canal's place
    EXPECT_EQ(l.drainers[2].to, 1);  // the reservoir's index
    EXPECT_EQ(l.drainers[4].to, 3);  // a reach the arrays hold
    // Canal 0 has no feeders; canal 1 takes (3, 1) before (3, 3).
    EXPECT_EQ(l.canal_first(1) - l.canal_first(0), 0);
    EXPECT_EQ(std::vector<int>(l.canal_feeders.begin() + l.canal_first(1), l.canal_feeders.end()),
              (std::vector<int>{1, 6}));
    EXPECT_EQ(l.reach_first(4) - l.reach_first(3), 1);
}

// Lists are made once; a new grid drops them, and the first pass that
// needs them makes them anew.
TEST_F(CellLists, ANewGridDropsTheLists) {
    cell(1, 1, 'C');
    EXPECT_EQ(ready_cell_lists(m).canals.size(), 1u);
    allocate_grid(m, 2, 2);
    EXPECT_FALSE(m.cell_lists.built);
    EXPECT_TRUE(ready_cell_lists(m).canals.empty());
}

}  // namespace
}  // namespace tavo

// Links of reach and reservoir cells, the cell-type check file, the
// aquifer face conductances, the small-cell rule and the reservoir gauges.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "core/errors.h"
#include "core/model.h"
#include "input/input.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

struct LinksFixture : test::ProjectTest {
    void SetUp() override {
        dir.write("output/.keep", "");
        m.num_i = 2;
        m.num_j = 3;
        allocate_grid(m, 2, 3);
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 3; ++j) {
                test::CellRef c = test::cell_at(m, i, j);
                c.cp.active = true;
                c.cp.feature = 'F';
                c.cp.area = 100.0f;
                c.cp.kh = 10.0f;
                c.cp.icolrf = 1;
            }
        m.max_area = 100.0f;
    }
};

TEST_F(LinksFixture, ReachAndReservoirCellsTakeTheirLastLine) {
    test::CellRef r = test::cell_at(m, 1, 2);
    r.cp.feature = 'R';
    r.cp.reach_flag = true;
    r.cp.to_row = 1;
    r.cp.to_col = 3;
    test::CellRef s = test::cell_at(m, 2, 2);
    s.cp.feature = 'S';
    s.cp.res_flag = true;
    s.cp.reach_flag = true;  // both flags: both links
    m.nreach = 6;
    allocate_reaches(m, 6);
    m.nreachgrid = 3;
    m.reachgrid.allocate(3);
    m.reachgrid(1) = {1, 2, 4, 1.0f};
    m.reachgrid(2) = {2, 2, 1, 1.0f};
    m.reachgrid(3) = {1, 2, 6, 1.0f};  // the later line wins
    m.nres = 1;
    allocate_reservoirs(m, 1);
    m.resmap[31] = 1;
    m.nresgrid = 1;
    m.resgrid.allocate(1);
    m.resgrid(1) = {2, 2, 31, 1.0f};
    m.cell_par(2, 3).active = false;
    derive_cell_links(m);
    write_cell_types_check_file(m);
    EXPECT_EQ(r.cp.to_reach, 6);
    EXPECT_EQ(r.cp.to_row, 0);
    EXPECT_EQ(r.cp.to_col, 0);
    EXPECT_EQ(s.cp.to_reach, 1);
    EXPECT_EQ(s.cp.to_res, 31);

    // Active cells only, i slowest, flags as T/F.
    std::vector<std::string> lines;
    std::istringstream in(dir.read("output/CHK_celltypes.txt"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1],
              "            1           2 R T F F           0           0           6           0");
    EXPECT_EQ(lines[4],
              "            2           2 S T T F           0           0           1          31");
    EXPECT_EQ(m.unit_counter, 11);
}

// A reach cell that no line of reachgrid.csv names would drain to no reach:
// the run ends naming the cell, its line of the grid table and both tables.
// A cell that is not simulated needs no line.
TEST_F(LinksFixture, ReachCellWithoutItsLineEndsTheRun) {
    m.cell_listed.allocate(2, 3);
    m.cell_listed(1, 3) = 4;
    m.nreach = 1;
    allocate_reaches(m, 1);
    m.nreachgrid = 1;
    m.reachgrid.allocate(1);
    m.reachgrid(1) = {1, 2, 1, 1.0f};
    m.cell_par(1, 2).reach_flag = true;
    m.cell_par(2, 3).reach_flag = true;
    m.cell_par(2, 3).active = false;
    derive_cell_links(m);
    EXPECT_EQ(m.cell_par(1, 2).to_reach, 1);
    m.cell_par(1, 3).reach_flag = true;
    EXPECT_EQ(test::error_of<InputError>([&] { derive_cell_links(m); }),
              dir.dir() + "TavoGrid.csv line 4: cell (1, 3) drains to a reach (column 5, reach_flag, is Y), but no "
                          "record of " + dir.dir() + "reachgrid.csv names it, so its water would reach no reach; give "
                          "it a record there naming its reach");
}

TEST_F(LinksFixture, HarmonicFaceConductances) {
    m.cell_par(1, 1).kh = 10.0f;
    m.cell_par(1, 2).kh = 40.0f;
    m.cell_par(2, 1).kh = 0.0f;   // does not conduct
    m.cell_par(2, 3).active = false;
    derive_cell_links(m);
    EXPECT_EQ(m.ky_face(1, 1), 16.0f);  // 2 / (1/10 + 1/40)
    EXPECT_EQ(m.ky_face(1, 2), 2.0f / (1.0f / 40.0f + 1.0f / 10.0f));
    EXPECT_EQ(m.kx_face(2, 1), 0.0f);   // zero conductivity on one side
    EXPECT_EQ(m.ky_face(2, 1), 0.0f);
    EXPECT_EQ(m.ky_face(2, 2), 0.0f);   // inactive neighbour
    EXPECT_EQ(m.kx_face(2, 3), 0.0f);
    EXPECT_EQ(m.kx_face(2, 2), 2.0f / (1.0f / 40.0f + 1.0f / 10.0f));
    EXPECT_EQ(m.kx_face(1, 1), 0.0f);   // no face above the first row
    EXPECT_EQ(m.ky_face(1, 3), 0.0f);   // none beyond the last column
}

TEST_F(LinksFixture, SmallCellRule) {
    m.cell_par(1, 1).area = 4.0f;  // 4 percent
    m.cell_par(1, 1).canal_flag = true;
    m.cell_par(1, 1).can_len = 100.0f;
    m.cell_par(1, 2).area = 5.0f;  // exactly 5 percent: kept
    m.cell_par(1, 3).area = 4.0f;  // 4 percent, no canal
    m.cell_par(1, 3).can_len = 100.0f;
    m.cell_par(2, 1).area = 150.0f;  // enlarged above max_area: not reduced
    derive_cell_links(m);
    EXPECT_EQ(m.cell_par(1, 1).area, 50.0f);
    EXPECT_FLOAT_EQ(m.cell_par(1, 1).can_len, 125.0f);
    EXPECT_EQ(m.cell_par(1, 2).area, 5.0f);
    EXPECT_EQ(m.cell_par(1, 3).area, 50.0f);
    EXPECT_EQ(m.cell_par(1, 3).can_len, 100.0f);
    EXPECT_EQ(m.cell_par(2, 1).area, 150.0f);

    // No active area at all: nothing changes, no 0/0.
    m.max_area = 0.0f;
    m.cell_par(1, 2).area = 0.0f;
    derive_cell_links(m);
    EXPECT_EQ(m.cell_par(1, 2).area, 0.0f);
}

TEST_F(LinksFixture, ReservoirGauges) {
    m.nres = 3;
    allocate_reservoirs(m, 3);
    m.resmap = {{7, 1}, {8, 2}, {9, 3}};
    m.num_rainfall_ids = 3;
    m.cell_par(1, 1).icolrf = 2;
    m.cell_par(1, 2).icolrf = 3;
    m.cell_par(2, 3).icolrf = 0;
    m.cell_par(2, 3).active = false;
    m.nresgrid = 4;
    m.resgrid.allocate(4);
    m.resgrid(1) = {1, 1, 7, 1.0f};
    m.resgrid(2) = {1, 2, 7, 1.0f};  // the last line of a reservoir decides
    m.resgrid(3) = {2, 3, 8, 1.0f};  // a cell without a gauge
    m.resgrid(4) = {1, 1, 8, 0.0f};
    m.resgrid(4).res_id = 7;
    derive_cell_links(m);
    EXPECT_EQ(m.res_par(1).icolrf, 2);
    EXPECT_EQ(m.res_par(1).rep_cell(1), 1);
    EXPECT_EQ(m.res_par(1).rep_cell(2), 1);
    EXPECT_EQ(m.res_par(2).icolrf, 1);  // keeps gauge 1, with a warning
    EXPECT_THAT(out.str(), HasSubstr(" warning: reservoir           8 lies on cell           2           3 that has no rain gauge; it keeps gauge           1\n"));
    EXPECT_EQ(m.res_par(3).icolrf, 1);  // no line: gauge 1, first line's cell
    EXPECT_EQ(m.res_par(3).rep_cell(1), 1);
    EXPECT_EQ(m.res_par(3).rep_cell(2), 1);

    // Reservoirs without any reservoir-cell line.
    m.nresgrid = 0;
    derive_cell_links(m);
    EXPECT_EQ(m.res_par(1).icolrf, 1);
    EXPECT_EQ(m.res_par(1).rep_cell(1), 0);
    EXPECT_EQ(m.res_par(1).rep_cell(2), 0);

    // Without any gauge, no rain: gauge 0 instead of 1.
    m.num_rainfall_ids = 0;
    derive_cell_links(m);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(m.res_par(r).icolrf, 0) << r;
}

}  // namespace
}  // namespace tavo

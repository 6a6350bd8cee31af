/*
 * These tests cover read_grid_file, which reads TavoGrid.csv, flowlines.csv and, when present,
 * area_adjustments.csv into a Model. From them it sets the grid extent, each cell's flags and
 * areas, the area factors by land-use band and each cell's downstream target. Row holds one grid
 * record with default values, and line() formats it into the 24 columns of kGridHeader.
 * GridFixture::grid writes the grid table together with a flow-line table that lists the same
 * cells with no targets, and error() runs the reader and returns its InputError text. Cases that
 * need a clean model build their own Model on the fixture's directory, because the fixture's m
 * keeps whatever an earlier read left in it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/model.h"
#include "input/input.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

// Only the columns that line() fills from a Row matter to the reader: 2 and 3 (i, j), 5 to 8
// (reach, canal, reservoir, exclusion flags), 10 (alt_area), 13 (land-use code), 19 (elev) and 23
// (area). The expected error messages name these same column numbers.
const char* kGridHeader =
    "Name,I,J,C4,Reach,Canal,Res,Excl,V9,AltArea,V11,V12,Code,V14,V15,V16,V17,V18,Elev,V20,V21,V22,Area,V24\n";

// By default a Row is an active cell ("N" in the exclusion column) with land-use code 100, which
// falls in the first area-adjustment band.
struct Row {
    int i, j;
    std::string reach = "N", canal = "N", res = "N", excl = "N";
    int code = 100;
    float elev = 10.0f;
    float area = 250000.0f;
    float alt_area = 1.0f;
};

// Quotes, text and filler values sit in the unread columns, so each test also shows that the
// reader skips them. The quoted name is built from i and j, so every cell gets its own name.
std::string line(const Row& r) {
    std::ostringstream s;
    s << "'c" << r.i << "_" << r.j << "'," << r.i << ',' << r.j << ",x," << r.reach << ',' << r.canal << ','
      << r.res << ',' << r.excl << ",0.5," << r.alt_area << ",0,0," << r.code << ",'abc',0,0,0,0," << r.elev
      << ",0,'text','more text'," << r.area << ",7\n";
    return s.str();
}

struct GridFixture : test::ProjectTest {
    void grid(const std::vector<Row>& rows) {
        // Columns 3 and 4 of a flow record give the cell and columns 5 and 6 give its target,
        // where (0, 0) means none. The reader expects one record per listed cell.
        std::string g = kGridHeader, f = "a,b,i,j,to_row,to_col\n";
        for (const Row& r : rows) {
            g += line(r);
            f += "1,1," + std::to_string(r.i) + "," + std::to_string(r.j) + ",0,0\n";
        }
        dir.write("TavoGrid.csv", g);
        dir.write("flowlines.csv", f);
    }
    // Returns the text of an InputError thrown by read_grid_file, or "no error" when the call
    // returns normally.
    std::string error() {
        return test::error_of<InputError>([&] { read_grid_file(m); });
    }
};

TEST_F(GridFixture, ExtentFromTheLargestIndicesInAnyOrderWithGaps) {
    grid({{3, 5}, {7, 2}});
    read_grid_file(m);
    // The widths reproduce the reader's fixed-format printout exactly.
    EXPECT_EQ(out.str(),
              " num i =            7\n num j =           5\n ncells =            2\n No area_adjustment file found\n");
    // The extent comes from the largest i (7) and the largest j (5), not from the number of cells.
    // That gives 35 slots, of which 33 stay untouched.
    EXPECT_EQ(m.num_i, 7);
    EXPECT_EQ(m.num_j, 5);
    EXPECT_EQ(m.ncells, 2);
    ASSERT_EQ(m.cell_par.n1(), 7);
    ASSERT_EQ(m.cell_par.n2(), 5);
    // cell_ij(1, k) and cell_ij(2, k) hold the i and j of the k-th listed cell, in file order.
    EXPECT_EQ(m.cell_ij(1, 1), 3);
    EXPECT_EQ(m.cell_ij(2, 1), 5);
    EXPECT_EQ(m.cell_ij(1, 2), 7);
    EXPECT_EQ(m.cell_ij(2, 2), 2);
    int inactive = 0;
    for (int j = 1; j <= 5; ++j)
        for (int i = 1; i <= 7; ++i) {
            if ((i == 3 && j == 5) || (i == 7 && j == 2)) continue;
            EXPECT_TRUE(test::untouched(test::cell_at(m, i, j))) << i << "," << j;
            EXPECT_EQ(m.cell_listed(i, j), 0);
            ++inactive;
        }
    EXPECT_EQ(inactive, 33);
    const test::CellRef c = test::cell_at(m, 3, 5);
    EXPECT_TRUE(c.cp.active);
    EXPECT_EQ(c.cp.flux_code, 100);
    EXPECT_EQ(c.cp.elev, 10.0f);
    EXPECT_EQ(c.cp.area, 250000.0f);
    EXPECT_EQ(c.cp.alt_area, 1.0f);
    // With a single area value in the table, max_area equals it.
    EXPECT_EQ(m.max_area, 250000.0f);
}

// A grid table that holds no cell, or lists a cell twice, is named itself,
// not the per-cell table whose records then run out of step with it.
TEST_F(GridFixture, NoCellOrACellListedTwiceEndsTheRunNamingTheGrid) {
    dir.write("TavoGrid.csv", std::string(kGridHeader) + "\n");
    dir.write("flowlines.csv", "header\n");
    EXPECT_EQ(error(), dir.dir() + "TavoGrid.csv: the table holds no cell record after its header; list every cell "
                                   "of the grid, one a line");
    // A table with no cell allocates nothing.
    EXPECT_TRUE(m.cell_par.empty());

    // Record c differs from a only in its canal flag, so duplicates are found by (i, j) and not by
    // content. The message names c's line, 4, and a's line, 2.
    Row a{2, 2}, b{1, 1}, c{2, 2};
    c.canal = "Y";
    grid({a, b, c});
    EXPECT_EQ(error(), dir.dir() + "TavoGrid.csv line 4: cell (2, 2) is listed again (first on line 2); list each "
                                   "cell once");
}

TEST_F(GridFixture, FlagTextsAreCutToTheirFieldsAndCompareExactly) {
    struct Case {
        const char* text;
        bool one_char_flag;  // columns 5 to 7 hold one character
        bool excludes;       // column 8 holds two
    };
    // The text is unquoted, cut and then compared case-sensitively. Columns 5 to 7 keep one
    // character, so "Yes" and "Ye" set their flags. Column 8 keeps two, so "Yes" becomes "Ye" and
    // does not exclude the cell, while "'Y '" becomes "Y " and does.
    const Case cases[] = {{"Y", true, true},   {"Yes", true, false}, {"y", false, false},
                          {"'Y '", true, true}, {"N", false, false},  {"Ye", true, false}};
    for (const Case& k : cases) {
        // A fresh model per case, so that one case's flags cannot carry over into the next.
        Model mm{tavo_behaviours(), out};
        mm.project_dir = dir.dir();
        Row r{1, 1};
        r.reach = r.canal = r.res = r.excl = k.text;
        grid({r});
        read_grid_file(mm);
        const test::CellRef c = test::cell_at(mm, 1, 1);
        EXPECT_EQ(c.cp.reach_flag, k.one_char_flag) << k.text;
        EXPECT_EQ(c.cp.canal_flag, k.one_char_flag) << k.text;
        EXPECT_EQ(c.cp.res_flag, k.one_char_flag) << k.text;
        EXPECT_EQ(c.cp.active, !k.excludes) << k.text;
        EXPECT_EQ(mm.cell_listed(1, 1), 2);  // the line that lists it
    }
}

TEST_F(GridFixture, EmptyFlagFieldRepeatsThePreviousRecord) {
    Row a{1, 1}, b{2, 1};
    a.reach = "Y";
    a.excl = "Y";
    // Only the reach and exclusion fields are empty, so b takes a's "Y" for both: it gets a reach
    // flag and is excluded.
    b.reach = "";
    b.excl = "";
    grid({a, b});
    read_grid_file(m);
    EXPECT_TRUE(m.cell_par(2, 1).reach_flag);
    EXPECT_FALSE(m.cell_par(2, 1).active);
}

TEST_F(GridFixture, AreaAdjustmentBands) {
    // Codes 100-199 take band 1; 200-299 take band 2 except 221, which takes band 3; 300s to 800s
    // take bands 4 to 9. Codes below 100 and from 900 up keep factor 1. For example, code 221
    // takes band 3, so 100 times 5 gives 500.
    const int codes[] = {99, 100, 199, 200, 220, 221, 222, 299, 300, 399, 400, 500, 600, 700, 800, 899, 900, 0};
    const float factor[] = {1, 2, 2, 3, 3, 5, 3, 3, 7, 7, 11, 13, 17, 19, 23, 23, 1, 1};
    std::vector<Row> rows;
    int i = 0;
    for (int code : codes) {
        Row r{++i, 1};
        r.code = code;
        r.area = 100.0f;
        rows.push_back(r);
    }
    rows[2].excl = "Y";
    // max_area ends at 100. It is taken from areas as read and over active cells only, so the
    // excluded 900 is skipped, and so is 2300, the code-800 area after its factor.
    rows[2].area = 900.0f;  // excluded: adjusted, but not the largest area
    grid(rows);
    // The empty fields that trail the last record are accepted.
    dir.write("area_adjustments.csv", "band,factor\n1,2\n2,3\n3,5\n4,7\n5,11\n6,13\n7,17\n8,19\n9,23,,\n");
    read_grid_file(m);
    EXPECT_THAT(out.str(), HasSubstr(" Area adjustment file exists - adjusting areas\n"));
    EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("No area_adjustment")));
    EXPECT_EQ(m.max_area, 100.0f);
    for (int k = 0; k < static_cast<int>(std::size(codes)); ++k) {
        const float base = k == 2 ? 900.0f : 100.0f;
        EXPECT_EQ(m.cell_par(k + 1, 1).area, base * factor[k]) << "code " << codes[k];
    }
}

TEST_F(GridFixture, ShortOrMalformedAreaAdjustmentsEndTheRun) {
    grid({{1, 1}});
    // Nine records are needed, one factor per band. A table that stops short names the line on
    // which it ended.
    dir.write("area_adjustments.csv", "band,factor\n1,2\n2,3\n");
    EXPECT_THAT(error(), HasSubstr("area_adjustments.csv line 3: the table ends after 2 records of the 9 expected (one "
                                   "factor for each of the nine land-use bands)"));
    dir.write("area_adjustments.csv", "band,factor\n1,2\n2,x\n");
    EXPECT_THAT(error(), HasSubstr("area_adjustments.csv line 3"));
}

// A factor must leave every area an area: the table and the line of the
// factor are named, not the grid table.
TEST_F(GridFixture, AreaFactorsThatLeaveNoArea) {
    Row excluded{2, 1};
    excluded.excl = "Y";
    // Band 1's factor also applies to both cells here. Times 1e9, 3e30 gives 3e39, beyond the
    // largest float (about 3.4e38), so the result is Infinity. Times 1e-45, 0.1 underflows to 0.
    // Times 1e8, 3e30 gives 3e38, which still fits.
    excluded.area = 3e30f;
    Row small{1, 1};
    small.area = 0.1f;
    grid({small, excluded});  // land use 100: factor 1
    const std::string t = dir.dir() + "area_adjustments.csv";
    struct Case {
        const char* factor1;
        std::string message;
    } cases[] = {
        {"0", t + " line 2: column 2 (factor) is out of range: it must be > 0, found 0.0"},
        {"-1", t + " line 2: column 2 (factor) is out of range: it must be > 0, found -1.0"},
        // An excluded cell is adjusted too, and its area is checked alike.
        {"1e9", t + " line 2: area factor 1 (1e+09) turns the area 3e+30 sq ft of cell (2, 1) into Infinity, which is "
                    "no area"},
        {"1e-45", t + " line 2: area factor 1 (1e-45) turns the area 0.1 sq ft of cell (1, 1) into 0.0, which is no "
                      "area"},
        {"1e8", "no error"},
    };
    // Only band 1's factor changes between cases. All other bands stay at 1.
    for (const Case& c : cases) {
        dir.write("area_adjustments.csv",
                  std::string("band,factor\n1,") + c.factor1 + "\n2,1\n3,1\n4,1\n5,1\n6,1\n7,1\n8,1\n9,1\n");
        EXPECT_EQ(error(), c.message) << c.factor1;
    }
}

// Every balance of a simulated cell is spread over its area: an area of 0
// or less, as read or after its factor, names the grid table's line.
// An excluded cell's area is not used.
TEST_F(GridFixture, ASimulatedCellNeedsAnArea) {
    struct Case {
        float area;
        const char* excluded;
        std::string message;
    };
    const Case cases[] = {
        {0.0f, "N", "TavoGrid.csv line 3: column 23 (area) is out of range: it must be > 0 (simulated cells, also "
                    "after the area factor), found 0.0"},
        {-5.0f, "N", "TavoGrid.csv line 3: column 23 (area) is out of range: it must be > 0 (simulated cells, also "
                     "after the area factor), found -5.0"},
        {0.0f, "Y", ""},
    };
    for (const Case& c : cases) {
        Row a{1, 1}, b{2, 1};
        b.area = c.area;
        b.excl = c.excluded;
        b.code = 300;
        // Code 300 falls in band 4, whose factor is 2.5 when the table is written. The message is
        // the same either way and reports the area as read (-5.0, not -12.5) on b's line, 3.
        for (const bool adjusted : {false, true}) {
            grid({a, b});
            // Removing the file first keeps the previous pass's factor table from applying to a
            // pass that should have none.
            std::filesystem::remove(dir.path() / "area_adjustments.csv");
            if (adjusted) dir.write("area_adjustments.csv", "band,factor\n1,1\n2,1\n3,1\n4,2.5\n5,1\n6,1\n7,1\n8,1\n9,1\n");
            Model mm{tavo_behaviours(), out};
            mm.project_dir = dir.dir();
            const std::string e = test::error_of<InputError>([&] { read_grid_file(mm); });
            EXPECT_EQ(e, c.message.empty() ? "no error" : dir.dir() + c.message) << c.area << " " << adjusted;
        }
    }
}

TEST_F(GridFixture, MissingTablesEndTheRunNamingThem) {
    EXPECT_THAT(error(), HasSubstr("TavoGrid.csv: file not found"));
    EXPECT_FALSE(dir.exists("TavoGrid.csv"));
    dir.write("TavoGrid.csv", "");
    EXPECT_THAT(error(), HasSubstr("TavoGrid.csv: the file is empty"));
    grid({{1, 1}, {2, 1}});
    std::filesystem::remove(dir.path() / "flowlines.csv");
    EXPECT_THAT(error(), HasSubstr("flowlines.csv: file not found"));
    dir.write("flowlines.csv", "a,b,i,j,to_row,to_col\n1,1,1,1,0,0\n");
    EXPECT_THAT(error(), HasSubstr("flowlines.csv line 2: the table ends after 1 record of the 2 expected"));
}

// A mistyped index would ask for a grid of which the listed cells are a
// speck: the records that set the extent are named before anything is
// allocated, with the memory the arrays would take.
TEST_F(GridFixture, AnExtentFarBeyondTheListedCellsEndsTheRun) {
    std::vector<Row> rows;
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 5; ++j) rows.push_back({i, j});
    // At most 100 times the listed cells: 30 cells may span 3000.
    rows.back() = {60, 50};
    grid(rows);
    EXPECT_EQ(error(), "no error");
    EXPECT_EQ(m.num_i * m.num_j, 3000);

    rows.back() = {3000, 3000};
    grid(rows);
    char gb[32];
    // Builds the expected memory the same way the message states it: cells times
    // grid_bytes_per_cell(), over 1e9 bytes.
    std::snprintf(gb, sizeof gb, "%.1f GB", 9000000.0 * static_cast<double>(grid_bytes_per_cell()) / 1e9);
    const std::string message = error();
    EXPECT_THAT(message, HasSubstr(dir.dir() + "TavoGrid.csv line 31: cell (3000, 3000), the largest i and j of the "
                                               "table, makes a grid of 3000 by 3000 cells, 9000000 for the 30 cells "
                                               "listed (a grid may hold at most 100 times its listed cells), whose "
                                               "arrays would take " + gb));
    EXPECT_THAT(message, HasSubstr("(check the largest i and j)"));
    // m still holds the 60 by 50 arrays of the previous read, which shows the error came before
    // any allocation.
    EXPECT_EQ(m.cell_par.n1(), 60);  // nothing was allocated for it

    rows.back() = {3000, 2};
    // When the largest i and the largest j come from different records, the message names both
    // records and their lines.
    rows.front() = {1, 2000};
    grid(rows);
    EXPECT_THAT(error(), HasSubstr("TavoGrid.csv line 31: cell (3000, 2), the largest i of the table, and cell "
                                   "(1, 2000) on line 2, the largest j, make a grid of 3000 by 2000 cells"));

    // An extent beyond half the machine's memory, however many cells are
    // listed, names the memory too.
    grid({{1, 1}, {2000000000, 2000000000}});
    // 2e9 by 2e9 gives 4e18 cells for only 2 listed cells, and the arrays would exceed half of the
    // machine's memory.
    EXPECT_THAT(error(), HasSubstr("TavoGrid.csv line 3: cell (2000000000, 2000000000), the largest i and j of the "
                                   "table, makes a grid of 2000000000 by 2000000000 cells"));
    EXPECT_THAT(error(), HasSubstr(" PB, more than half of the machine's "));
}

TEST_F(GridFixture, FlowLinesSetTheDownstreamCell) {
    grid({{1, 1}, {2, 1}, {2, 2}});
    // Flow records may come in any order, and the trailing blank line is ignored.
    dir.write("flowlines.csv", "a,b,i,j,to_row,to_col\n1,1,2,2,2,1\n1,1,1,1,0,0\n1,1,2,1,1,1\n\n");
    read_grid_file(m);
    EXPECT_EQ(m.cell_par(2, 2).to_row, 2);
    EXPECT_EQ(m.cell_par(2, 2).to_col, 1);
    EXPECT_EQ(m.cell_par(2, 1).to_row, 1);
    // Cell (1, 1)'s own record targets (0, 0).
    EXPECT_EQ(m.cell_par(1, 1).to_row, 0);
    EXPECT_EQ(m.cell_par(1, 2).to_row, 0);  // unlisted
}

TEST_F(GridFixture, IndicesAndSecondAreaAreCheckedAtStartUp) {
    struct Case {
        const char* grid_line;  // replaces the second grid record when set
        const char* flow_line;  // second flow-line record
        const char* message;
    };
    // The grid lists (3, 2), the second record and (3, 1). With the default second record (1, 1),
    // the extent is 3 by 2, and cell (2, 1) stays unlisted.
    const Case cases[] = {
        {"c,0,1,x,N,N,N,N,0,0,0,0,100,a,0,0,0,0,1,0,t,u,1,0", nullptr,
         "TavoGrid.csv line 3: column 2 (i) is out of range: it must be >= 1, found 0"},
        {"c,2,-1,x,N,N,N,N,0,0,0,0,100,a,0,0,0,0,1,0,t,u,1,0", nullptr,
         "TavoGrid.csv line 3: column 3 (j) is out of range: it must be >= 1, found -1"},
        // The second area (column 10) widens a reservoir cell's exchange
        // with the aquifer: no negative area.
        {"c,1,1,x,N,N,N,N,0,-250,0,0,100,a,0,0,0,0,1,0,t,u,1,0", nullptr,
         "TavoGrid.csv line 3: column 10 (alt_area) is out of range: it must be >= 0, found -250.0"},
        {"c,1,1,x,N,N,N,N,0,0,0,0,100,a,0,0,0,0,1,0,t,u,1,0", nullptr, nullptr},
        {nullptr, "1,1,4,1,0,0", "flowlines.csv line 3: cell (4, 1) is outside the grid of 3 by 2 cells"},
        {nullptr, "1,1,1,3,0,0", "flowlines.csv line 3: cell (1, 3) is outside the grid"},
        {nullptr, "1,1,0,1,0,0", "flowlines.csv line 3: cell (0, 1) is outside the grid"},
        {nullptr, "1,1,2,1,0,0", "flowlines.csv line 3: cell (2, 1) is not listed in TavoGrid.csv"},
        {nullptr, "1,1,1,1,4,1",
         "flowlines.csv line 3: cell (1, 1): column 5 (to_row) is out of range: it must be 0 to 3, found 4"},
        {nullptr, "1,1,1,1,-1,0", "flowlines.csv line 3: cell (1, 1): column 5 (to_row) is out of range"},
        {nullptr, "1,1,1,1,1,3",
         "flowlines.csv line 3: cell (1, 1): column 6 (to_col) is out of range: it must be 1 to 2, found 3"},
        {nullptr, "1,1,1,1,1,-2", "flowlines.csv line 3: cell (1, 1): column 6 (to_col) is out of range"},
        // A target is a cell, or (0, 0) for none: half a target is a typo.
        {nullptr, "1,1,1,1,3,0",
         "flowlines.csv line 3: cell (1, 1): column 6 (to_col) is out of range: it must be 1 to 2, found 0"},
        {nullptr, "1,1,1,1,0,2",
         "flowlines.csv line 3: cell (1, 1): column 6 (to_col) is out of range: it must be 0 where `to_row` is 0, "
         "found 2"},
        {nullptr, "1,1,3,1,3,2", nullptr},  // the far corner is a valid target
    };
    for (const Case& k : cases) {
        Model mm{tavo_behaviours(), out};
        mm.project_dir = dir.dir();
        // Unless a case replaces it, the second grid record is cell (1, 1).
        const std::string second = k.grid_line ? std::string(k.grid_line) + "\n" : line({1, 1});
        dir.write("TavoGrid.csv", std::string(kGridHeader) + line({3, 2}) + second + line({3, 1}));
        const std::string flow = k.flow_line ? k.flow_line : "1,1,1,1,0,0";
        dir.write("flowlines.csv", "h\n1,1,3,2,0,0\n" + flow + "\n1,1,3,1,0,0\n");
        const std::string what = test::error_of<InputError>([&] { read_grid_file(mm); });
        if (k.message)
            EXPECT_THAT(what, HasSubstr(k.message));
        else
            EXPECT_EQ(what, "no error");
    }
}

}  // namespace
}  // namespace tavo

// Output polygons: the table and the cell lists, the console lines, the
// polygon files and their header, cold and hot starts, and bad tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/model.h"
#include "core/utility_routines.h"
#include "output/output.h"
#include "output/output_folder_test.h"
#include "test_support.h"

namespace tavo {
namespace {

// The writer's two start-up phases, as the run takes them: its table read
// and checked with every input, then its files opened.
void start_polygon_output(Model& m) {
    read_polygon_output(m);
    open_polygon_output(m);
}

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using test::lines_of;

const std::string kPolyHeader =
    "      date ,rain       ,irrtot     ,irrcan     ,irrext     ,irrgw      ,evap       ,runoff     ,"
    "gwinfilt   ,gwhgt      ,canswhgt   ,SedLoad    ,PNLoad     ,PPLoad     ,SNLoad     ,SPLoad     ,"
    "TNLoad     ,TPLoad     ,GWdisch    ";

// A scratch project over a 3 x 2 grid of listed cells.
struct Polygons : test::OutputFolderTest {
    void SetUp() override {
        OutputFolderTest::SetUp();
        test::hand_grid(m, 3, 2);
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 2; ++j) test::list_cell(m, i, j);
    }
    void table(const std::string& records) { dir.write("OutputPolygons.csv", "Name,Id\n" + records); }
    void cells(const std::string& name, const std::string& records) {
        dir.write("outputpolygon_" + name + ".csv", "I,J,Weight\n" + records);
    }
};

// Without the table: one console line, no polygon, no file.
TEST_F(Polygons, NoTableNoPolygonsNoFiles) {
    start_polygon_output(m);
    EXPECT_FALSE(m.poly_on);
    EXPECT_EQ(m.num_output_polygons, 0);
    EXPECT_EQ(out.str(), " no output polygons found - no output will be genreated\n");
    EXPECT_TRUE(output_files().empty());
}

// A table of its header only: polygons are on, but there are none, no cell
// list is looked for and no file is made.
TEST_F(Polygons, HeaderOnlyTable) {
    table("");
    start_polygon_output(m);
    EXPECT_TRUE(m.poly_on);
    EXPECT_EQ(m.num_output_polygons, 0);
    EXPECT_EQ(out.str(),
              " output polygons found - reading inputs\n"
              " number of output polygons =            0\n");
    EXPECT_TRUE(output_files().empty());
}

// Two polygons: names with trailing blanks give file names without them;
// members, weights and units in order; a cell list of its header only gives
// a polygon of no cells that still has its file.
TEST_F(Polygons, ReadsTableAndCellListsAndCreatesFiles) {
    table("'north wing   ',7\n'empty',8\n");
    cells("north wing", "1,1,1.0\n3,2,0.25\n2,1,0\n");
    cells("empty", "");
    m.unit_counter = 40;
    start_polygon_output(m);

    ASSERT_EQ(m.num_output_polygons, 2);
    const output_polygon_type& north = m.output_polygons(1);
    EXPECT_EQ(north.name, "north wing");
    EXPECT_EQ(north.poly_id, 7);
    ASSERT_EQ(north.poly_ncells, 3);
    EXPECT_EQ(north.cell_i(2), 3);
    EXPECT_EQ(north.cell_j(2), 2);
    EXPECT_EQ(north.weight(1), 1.0f);
    EXPECT_EQ(north.weight(2), 0.25f);
    EXPECT_EQ(north.weight(3), 0.0f);
    EXPECT_EQ(north.unit, 41);
    EXPECT_EQ(m.output_polygons(2).poly_ncells, 0);
    EXPECT_EQ(m.output_polygons(2).unit, 42);
    EXPECT_EQ(m.unit_counter, 42);

    const std::string d = dir.dir();
    EXPECT_EQ(out.str(), " output polygons found - reading inputs\n"
                         " number of output polygons =            2\n"
                         " north wing\n"
                         " empty\n"
                         " file = " + d + "outputpolygon_north wing.csv\n"
                         " number of cells in poly            1  is            3\n"
                         " read cell ids from file: " + d + "outputpolygon_north wing.csv\n"
                         " file = " + d + "outputpolygon_empty.csv\n"
                         " number of cells in poly            2  is            0\n"
                         " read cell ids from file: " + d + "outputpolygon_empty.csv\n");

    EXPECT_EQ(output_files(), (std::vector<std::string>{"poly_empty.csv", "poly_north wing.csv"}));
    EXPECT_THAT(file("poly_north wing.csv"), ElementsAre(kPolyHeader));
    EXPECT_THAT(file("poly_empty.csv"), ElementsAre(kPolyHeader));
}

// A resumed run keeps the polygon files it finds as they are, to go on
// after their lines, and starts the ones it does not find; a cold start
// replaces what is there.
TEST_F(Polygons, HotStartAppendsColdStartReplaces) {
    for (bool hot : {true, false}) {
        table("'kept',1\n'new',2\n");
        cells("kept", "1,1,1.0\n");
        cells("new", "1,1,1.0\n");
        dir.write("output/poly_kept.csv", "old header\nold line\n");
        std::filesystem::remove(dir.path() / "output/poly_new.csv");
        m = Model{tavo_behaviours(), out};
        m.project_dir = dir.dir();
        SetUp();
        m.hotstart = hot;
        start_polygon_output(m);
        if (hot)
            EXPECT_THAT(file("poly_kept.csv"), ElementsAre("old header", "old line"));
        else
            EXPECT_THAT(file("poly_kept.csv"), ElementsAre(kPolyHeader));
        EXPECT_THAT(file("poly_new.csv"), ElementsAre(kPolyHeader)) << hot;
    }
}

struct BadInput {
    const char* what;
    const char* table;
    const char* cell_list;  // of polygon 'a'; nullptr: none
    const char* message;
};

// Tables and cell lists that end the run at start-up, before any polygon
// file is made, with a message naming the file.
TEST_F(Polygons, BadTablesAndCellListsEndTheRun) {
    const BadInput cases[] = {
        {"missing cell list", "'a',1\n", nullptr, "outputpolygon_a.csv"},
        {"member outside the grid", "'a',1\n", "1,1,1.0\n4,1,1.0\n",
         "outputpolygon_a.csv line 3: cell (4, 1) is outside the grid of 3 by 2 cells"},
        {"member before the grid", "'a',1\n", "0,2,1.0\n", "outputpolygon_a.csv line 2: cell (0, 2)"},
        {"weight above 1", "'a',1\n", "1,1,1.5\n",
         "outputpolygon_a.csv line 2: the weight of cell (1, 1) is the share of the cell in the polygon, 0 to 1; "
         "found 1.5"},
        {"negative weight", "'a',1\n", "1,1,-0.5\n", "outputpolygon_a.csv line 2: the weight of cell (1, 1)"},
        {"weight beyond rounding above 1", "'a',1\n", "1,1,1.00001\n",
         "outputpolygon_a.csv line 2: the weight of cell (1, 1) is the share of the cell in the polygon, 0 to 1; "
         "found 1.00001"},
        {"weight beyond rounding below 0", "'a',1\n", "1,1,-0.00001\n", "outputpolygon_a.csv line 2: the weight"},
        {"weight not a number", "'a',1\n", "1,1,half\n", "outputpolygon_a.csv line 2"},
        {"the same name twice", "'a',1\n'b',2\n'a   ',3\n", "1,1,1.0\n",
         "two outputs of the run write the file %output/poly_a.csv: the polygon on line 2 of %OutputPolygons.csv, "
         "and the polygon on line 4 of %OutputPolygons.csv"},
        {"a path in the name", "'../a',1\n", "1,1,1.0\n",
         "OutputPolygons.csv line 2: the polygon name '../a' must not hold a path separator"},
        {"an empty name", "'',1\n", "1,1,1.0\n", "OutputPolygons.csv line 2: the polygon name is empty"},
    };
    for (const BadInput& c : cases) {
        Model fresh{tavo_behaviours(), out};
        fresh.project_dir = dir.dir();
        test::hand_grid(fresh, 3, 2);
        table(c.table);
        std::filesystem::remove(dir.path() / "outputpolygon_a.csv");
        if (c.cell_list) cells("a", c.cell_list);
        cells("b", "1,1,1.0\n");
        const std::string error = test::error_of<InputError>([&] { start_polygon_output(fresh); });
        std::string expected = c.message;
        for (auto at = expected.find('%'); at != std::string::npos; at = expected.find('%'))
            expected.replace(at, 1, dir.dir());
        EXPECT_THAT(error, HasSubstr(expected)) << c.what;
        EXPECT_TRUE(output_files().empty()) << c.what;
    }
}

// Spreadsheets and GIS tools write whole and empty shares with a rounding
// error: a weight within a millionth of 0 to 1 is taken as 0 or 1.
TEST_F(Polygons, WeightsRoundedByOtherToolsAreTakenAsWholeOrNone) {
    table("'a',1\n");
    cells("a", "1,1,1.0000001\n2,1,1.000001\n3,1,-1e-7\n1,2,-0.000001\n2,2,0.9999999\n");
    start_polygon_output(m);
    const output_polygon_type& a = m.output_polygons(1);
    ASSERT_EQ(a.poly_ncells, 5);
    EXPECT_EQ(a.weight(1), 1.0f);
    EXPECT_EQ(a.weight(2), 1.0f);
    EXPECT_EQ(a.weight(3), 0.0f);
    EXPECT_EQ(a.weight(4), 0.0f);
    EXPECT_EQ(a.weight(5), 0.9999999f);  // inside 0 to 1: kept as read
}

// A table or a cell list without even a header line is an error, like any
// table that ends before its header.
TEST_F(Polygons, EmptyTableOrCellList) {
    dir.write("OutputPolygons.csv", "");
    EXPECT_THAT(test::error_of<InputError>([&] { start_polygon_output(m); }), HasSubstr("OutputPolygons.csv"));
    table("'a',1\n");
    dir.write("outputpolygon_a.csv", "");
    EXPECT_THAT(test::error_of<InputError>([&] { start_polygon_output(m); }), HasSubstr("outputpolygon_a.csv"));
}

}  // namespace
}  // namespace tavo

/*
 * Tests the input-file check and the helpers that list files named inside tables, by building a
 * scratch project, breaking one input at a time and comparing the single message the check raises.
 * The fixture's baseline project passes, so each failure names exactly the file a test removed or
 * misplaced. When several files are missing, the message names the first one in the check's order.
 * set_transport_options must run again after the transport option or the solar and temperature
 * names change, because which forcing files are checked follows from it.
 */
#include "input/check_input_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/errors.h"
#include "core/model.h"
#include "core/set_transport_options.h"
#include "input/input_tables.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A project holding every required table (header lines only) and both
// forcing series; the evaporation file is named by its full path.
struct InputFilesFixture : test::ProjectTest {
    // Header-only copies of every required table are enough here, since only presence and
    // readability are checked.
    void SetUp() override {
        for (const TableLayout& t : project_tables())
            if (t.required) dir.write(t.name, "h\n");
        dir.write("rainfall.csv", "h\n");
        dir.write("evap.csv", "");
        m.evap_file = dir.dir() + "evap.csv";
        m.transport_option = "Basic";
        m.solar_file = m.temp_file = "-999";
        set_transport_options(m);
    }
    std::string error() const {
        // The tests read "no error" as a passing check, and otherwise the InputError message.
        return test::error_of<InputError>([&] { check_input_files(m); });
    }
    std::vector<std::string> paths(const std::vector<NamedInput>& v) const {
        std::vector<std::string> p;
        for (const NamedInput& f : v) p.push_back(f.path);
        return p;
    }
};

TEST_F(InputFilesFixture, RequiredTablesMustExistOptionalOnesMayBeAbsent) {
    EXPECT_EQ(error(), "no error");
    int required = 0;
    for (const TableLayout& t : project_tables()) {
        if (!t.required) continue;
        ++required;
        // Each required table is removed alone and rewritten before the next, so each message
        // names only that table.
        std::filesystem::remove(dir.path() / t.name);
        EXPECT_EQ(error(), dir.dir() + t.name + ": file not found (it is required)") << t.name;
        dir.write(t.name, "h\n");
    }
    // Grid, flow lines, both cell tables, the three network tables, the
    // boundaries, the rain map and the build-up table.
    EXPECT_EQ(required, 10);
    std::filesystem::remove(dir.path() / "rainfall.csv");
    EXPECT_EQ(error(), dir.dir() + "rainfall.csv: file not found (it is required)");
    dir.write("rainfall.csv", "h\n");

    // An optional table that is there must be readable.
    std::filesystem::create_directory(dir.path() / "Reservoirs.csv");
    // A directory under an optional table's name counts as present but unreadable, so it fails
    // instead of being skipped.
    EXPECT_EQ(error(), dir.dir() + "Reservoirs.csv: cannot read the file: is a directory");
}

TEST_F(InputFilesFixture, ForcingSeriesNamedInTheParameterRecord) {
    m.evap_file = dir.dir() + "none.csv";
    // For a forcing series the message also says which record names the file and what its path is
    // relative to.
    EXPECT_EQ(error(), dir.dir() + "none.csv: file not found (it is required); " + dir.dir() +
                           "/modelparams.csv names it, relative to the folder the program is started in");
    m.evap_file = dir.dir() + "evap.csv";

    // The daily solar and temperature files only in advanced runs that ask
    // for them.
    m.solar_file = dir.dir() + "solar.csv";
    m.temp_file = dir.dir() + "temp.csv";
    set_transport_options(m);
    // Under the Basic option the named solar and temperature files are not checked even though
    // neither exists.
    EXPECT_EQ(error(), "no error");
    m.transport_option = "Advanced: Single Layer";
    set_transport_options(m);
    EXPECT_THAT(error(), HasSubstr("solar.csv: file not found"));
    dir.write("solar.csv", "h\n");
    // Once solar.csv exists, the error moves on to temp.csv, so solar is checked first.
    EXPECT_THAT(error(), HasSubstr("temp.csv: file not found"));
    m.temp_file = "-999";
    set_transport_options(m);
    EXPECT_EQ(error(), "no error");
}

TEST_F(InputFilesFixture, HotStartFileWhenPresent) {
    dir.write("hotstart.txt", "1 1 0 0 0\n");
    EXPECT_EQ(hotstart_input_file(m), dir.dir() + "/hotstart.txt");
    EXPECT_EQ(error(), "no error");
    std::filesystem::remove(dir.path() / "hotstart.txt");
    std::filesystem::create_directory(dir.path() / "hotstart.txt");
    EXPECT_EQ(error(), dir.dir() + "/hotstart.txt: cannot read the file: is a directory");
}

TEST_F(InputFilesFixture, FilesNamedInsideTables) {
    const std::string d = dir.dir();
    // Gates: only a gate to the outfall (column 3 is 0) opens its file.
    std::string gate_values;
    // Columns 4 to 44 are filler. The third field, 0 in the first record and 2 in the second,
    // decides whether a gate's file is listed.
    for (int c = 4; c <= 44; ++c) gate_values += ",1";
    dir.write("structures_Gates.csv", "h\n'to outfall',1,0" + gate_values + ",'" + d +
                                          "gate.csv'\n'between reaches',1,2" + gate_values + ",'" + d +
                                          "other.csv'\n");
    // Boundaries: only kind "F" reads a level series.
    std::string rest;
    for (int c = 5; c <= 27; ++c) rest += ",0";
    dir.write("transport.csv", "h\n1,'F',0,'" + d + "level.csv'" + rest + "\n2,'f',0,'" + d + "fixed.csv'" + rest +
                                   "\n3,'Fixed',0,'" + d + "level2.csv'" + rest + "\n");
    // Cell series follow the project directory; reach series are named whole.
    dir.write("PointSource_Grid.csv", "i,j,file\n1,1,'ps_cell.csv'\n");
    dir.write("pointsource_reach.csv", "reach,file\n1,'" + d + "ps_reach.csv'\n");
    // The polygon name's trailing spaces are dropped, giving outputpolygon_North Pond.csv in the
    // project folder.
    dir.write("OutputPolygons.csv", "name,id\n'North Pond  ',1\n");

    EXPECT_THAT(paths(gate_boundary_files(m)), ElementsAre(d + "gate.csv"));
    EXPECT_EQ(gate_boundary_files(m)[0].line, 2);
    EXPECT_THAT(paths(level_series_files(m)), ElementsAre(d + "level.csv", d + "level2.csv"));
    EXPECT_THAT(paths(cell_point_source_files(m)), ElementsAre(d + "ps_cell.csv"));
    EXPECT_THAT(paths(reach_point_source_files(m)), ElementsAre(d + "ps_reach.csv"));
    EXPECT_THAT(paths(polygon_cell_lists(m)), ElementsAre(d + "outputpolygon_North Pond.csv"));

    const char* named[] = {"gate.csv", "level.csv", "level2.csv", "ps_cell.csv", "ps_reach.csv",
                           "outputpolygon_North Pond.csv"};
    const char* by[] = {"structures_Gates.csv line 2", "transport.csv line 2", "transport.csv line 4",
                        "PointSource_Grid.csv line 2", "pointsource_reach.csv line 2", "OutputPolygons.csv line 2"};
    // Each pass writes the file just reported, so the next message names the next file, with the
    // table and line that name it.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(error(), d + named[k] + ": file not found (it is required); " + d + by[k] + " names it");
        dir.write(named[k], "h\n");
    }
    EXPECT_EQ(error(), "no error");
}

TEST_F(InputFilesFixture, ProjectDirectoryWithoutSeparator) {
    m.project_dir = dir.path().string();  // names the folder, no separator
    // Without a trailing separator the names are joined straight onto the folder path. The hint is
    // added because that path is an existing folder.
    EXPECT_EQ(error(), dir.path().string() + "TavoGrid.csv: file not found (it is required); the project directory '" +
                           dir.path().string() + "' is a folder, but it must end with a path separator ('" +
                           dir.path().string() + "/') for the file names to lie inside it");
    m.project_dir = dir.dir() + "x";  // no folder of that name: nothing to add
    // dir()+"x" is not a folder, so the message has no hint.
    EXPECT_EQ(error(), dir.dir() + "xTavoGrid.csv: file not found (it is required)");
}

}  // namespace
}  // namespace tavo

// The input files a run opens, and the check that every one of them exists
// and can be read before the run writes its first output file: a run that
// cannot start leaves the output folder of the previous run as it was.
//
// Besides the fixed tables, the forcing series and the hot-start file,
// some tables name further files: the boundary files of outfall gates, the
// level series of water-level boundaries, the point-source series and the
// cell lists of output polygons. The functions below read just the columns
// that name them, with the same record rules as the tables' own readers,
// and build each name the way the run opens it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavo {

struct Model;

// A file named in a table: its name as the run opens it, and the table and
// the line that name it.
struct NamedInput {
    std::string path;
    std::string table;
    long line = 0;
};

// structures_Gates.csv: the boundary file (column 45) of every gate that
// discharges to the outfall (column 3 is 0); opened by the name as read.
std::vector<NamedInput> gate_boundary_files(const Model& m);
// transport.csv: the level series (column 4) of every boundary whose level
// comes from a file (column 2 "F"); opened by the name as read.
std::vector<NamedInput> level_series_files(const Model& m);
// PointSource_Grid.csv: the series of every cell point source (column 3),
// which follows the project directory.
std::vector<NamedInput> cell_point_source_files(const Model& m);
// pointsource_reach.csv: the series of every reach point source (column 2),
// opened by the name as read.
std::vector<NamedInput> reach_point_source_files(const Model& m);
// OutputPolygons.csv: the cell list of every polygon (named after column 1).
std::vector<NamedInput> polygon_cell_lists(const Model& m);
// The cell list of a polygon: project directory + "outputpolygon_" + name
// + ".csv".
std::string polygon_cell_list_file(const Model& m, std::string_view polygon_name);

// The parameter record: the project directory, then "/modelparams.csv".
std::string parameter_record_file(const Model& m);
// A hot start is asked for by the file "hotstart.txt" in the project
// directory (the directory, then "/hotstart.txt", like the parameter
// record); that file is the one read.
bool hotstart_present(const Model& m);
std::string hotstart_input_file(const Model& m);

// Every input file the run will open exists and can be read: the fixed
// tables, the forcing series named in the parameter record, rainfall.csv,
// the hot-start file when present and the files named inside tables.
// Needs the parameter record and the water-quality mode; ends the run with
// a message naming the first file that fails.
void check_input_files(const Model& m);

}  // namespace tavo

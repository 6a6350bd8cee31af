// Output control records: the cells and reaches whose daily series are
// written, and the output polygons.
#pragma once

#include <string>

#include "core/array.h"

namespace tavo {

// The daily files of an output cell, by kind: the cell, groundwater and
// canal files in the basic or the advanced water-quality layout, and the
// irrigation file.
namespace cell_file {
enum kind : int {
    cell_basic = 1,
    cell_advanced = 2,
    gw_basic = 3,
    gw_advanced = 4,
    canal_basic = 5,
    canal_advanced = 6,
    irrigation = 7,
};
inline constexpr int kinds = 7;
}  // namespace cell_file

struct output_cell_type {
    Fixed1<std::string, cell_file::kinds> file_name;
    Fixed1<int, cell_file::kinds> unit;  // the open file in Model::daily_files
    int i = 0;
    int j = 0;
    Fixed1<bool, cell_file::kinds> file_on;  // the file is open and takes a line every day
};

// The daily file of an output reach, by the run's water-quality layout.
namespace rch_file {
enum kind : int {
    basic = 1,      // runs without water quality and basic runs
    advanced = 2,   // advanced, one layer
    two_layer = 3,  // advanced, two layers
};
inline constexpr int kinds = 3;
}  // namespace rch_file

struct rch_output_type {
    Fixed1<std::string, rch_file::kinds> file_name;
    Fixed1<int, rch_file::kinds> unit;  // the open file in Model::daily_files
    int reach_no = 0;
    int link = 0;  // the link whose day volume is the FLOW column; 0: no link touches the reach
    Fixed1<bool, rch_file::kinds> file_on;  // the file is open and takes a line every day
};

// A named group of cells, each counted with the fraction of it that lies in
// the group; the end-of-run budgets are weighted means over its members.
struct output_polygon_type {
    std::string name;       // at most 60 characters, no trailing blanks
    Array1<int> cell_i;     // 1..poly_ncells
    Array1<int> cell_j;
    int poly_ncells = 0;
    int poly_id = 0;        // read and not used
    int unit = 0;           // the open polygon file in Model::daily_files
    Array1<float> weight;   // fraction of each member cell in the polygon
    std::string file_name;  // the polygon file
};

}  // namespace tavo

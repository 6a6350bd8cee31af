// Output control records: the cells whose daily series are written.
#pragma once

#include <string>

#include "core/array.h"

namespace tavo {

// The daily files of an output cell, by kind: 1 and 2 the cell file (basic
// and advanced layout), 3 and 4 the groundwater file, 5 and 6 the canal file,
// 7 the irrigation file.
struct output_cell_type {
    Fixed1<std::string, 7> file_name;
    Fixed1<int, 7> unit;  // the open file in Model::daily_files
    int i = 0;
    int j = 0;
    Fixed1<bool, 7> file_on;  // the file is open and takes a line every day
};

}  // namespace tavo

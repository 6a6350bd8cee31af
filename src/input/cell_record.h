// The record layout of the two cell tables, CellData_1.csv and
// CellData_2.csv: nine leading columns naming the cell, then the table's N
// values, numbered from 1 as they follow the leading columns (value n is
// column n + 9).
//
// One record object serves every record of a table, so an empty field
// repeats what the previous record held in that column.
#pragma once

#include <string>
#include <vector>

#include "core/array.h"
#include "core/list_reader.h"

namespace tavo {

template <int N>
struct CellRecord {
    int i = 0, j = 0;
    int id = 0;                // column 3, not used
    std::string zone;          // column 4, not used
    std::string name;          // column 5, not used
    float slope = 0.0f;        // column 6, overland slope in percent
    float length = 0.0f;       // column 7, overland flow length; not used
    std::string feature;       // column 8
    std::string col9;          // column 9, not used
    Fixed1<float, N> v;        // the values, v(n) being column n + 9

    // The targets of one read, in column order. The record must stay where
    // it is while they are in use.
    std::vector<Field> fields() {
        std::vector<Field> f{Field(i).named("i"),
                             Field(j).named("j"),
                             Field(id),
                             text(zone, 5),
                             text(name, 120),
                             Field(slope).named("overland slope"),
                             Field(length),
                             text(feature, 50),
                             text(col9, 1)};
        f.reserve(9 + N);
        for (int n = 1; n <= N; ++n) f.push_back(Field(v(n)));
        return f;
    }
};

}  // namespace tavo

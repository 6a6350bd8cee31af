// The record of the two cell tables, CellData_1.csv and CellData_2.csv:
// nine leading columns naming the cell, then the table's values, each
// taken by the name of its column in the table's list
// (input/table_columns.h), so that the readers and their messages number
// the columns as the list and docs/inputs.md do.
//
// One record object serves every record of a table, so an empty field
// repeats what the previous record held in that column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/array.h"
#include "core/list_reader.h"
#include "core/units.h"
#include "input/input_tables.h"
#include "input/table_columns.h"

namespace tavo {

template <const TableLayout& T>
class CellRecord {
public:
    // The columns that name the cell; the values follow them.
    static constexpr int kLeading = 9;
    static constexpr int kValues = T.values - kLeading;

    // A value column of the table, found by its name (value).
    struct Value {
        int column;
    };
    // A run of value columns, found by its name (run, months).
    struct Run {
        ColumnRun columns;
        // The k-th column of the run (k from 1; a month from January).
        constexpr Value at(int k) const { return {columns.at(k)}; }
    };

    // The value column called `name`, found when the program is compiled.
    static consteval Value value(std::string_view name) {
        const int c = column_named(T.columns, name);
        if (c <= kLeading) throw "a leading column: the record holds it as a member";
        return {c};
    }
    // The run of `length` value columns called `name`.
    static consteval Run run(std::string_view name, int length) {
        const ColumnRun r = column_run(T.columns, name, length);
        if (r.first <= kLeading) throw "a leading column: the record holds it as a member";
        return {r};
    }
    // Twelve monthly value columns called `name`, January first.
    static consteval Run months(std::string_view name) { return run(name, kMonths); }

    int i = 0, j = 0;
    int id = 0;                // column 3, not used
    std::string zone;          // column 4, not used
    std::string name;          // column 5, not used
    float slope = 0.0f;        // column 6, overland slope in percent
    float length = 0.0f;       // column 7, overland flow length; not used
    std::string feature;       // column 8
    std::string col9;          // column 9, not used

    float& operator[](Value c) { return v_(c.column - kLeading); }
    float operator[](Value c) const { return v_(c.column - kLeading); }
    // The k-th value of run r.
    float operator()(Run r, int k) const { return (*this)[r.at(k)]; }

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
        f.reserve(T.values);
        for (int n = 1; n <= kValues; ++n) f.push_back(Field(v_(n)));
        return f;
    }

private:
    // The leading members stand in the table's leading columns.
    static_assert(column_named(T.columns, "i") == 1 && column_named(T.columns, "j") == 2 &&
                  column_named(T.columns, "id") == 3 && column_named(T.columns, "zone") == 4 &&
                  column_named(T.columns, "name") == 5 && column_named(T.columns, "feature") == 8 &&
                  column_named(T.columns, "flag") == kLeading);

    Fixed1<float, kValues> v_;  // v_(n) holds column n + kLeading
};

}  // namespace tavo

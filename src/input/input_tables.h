// How the input tables are read: one policy for every table, and the one
// piece of code that reads a table by it.
//
// A table is a header line, then one record a line (only the parameter
// record of modelparams.csv may continue on the next line). A record holds
// the values of its table's layout: a line with fewer, or with a value
// after them (empty fields aside), is an input error naming the file, the
// line and the values expected and found; a record never takes values from
// the line after it. A header line that reads as a record of the layout is
// a table saved without its header, whose first record the header skip
// would lose: an input error too. Blank lines (empty, or nothing but blanks
// and commas, as spreadsheets write them) may end a table and are no
// records; a blank line with a record after it is an input error naming the
// blank line. A table that ends before the records it must hold, or holds a
// record after them, ends the run with one message wherever it happens.
//
// Besides, the range checks of the numbers that tie one table to another
// (reach numbers, reservoir ids, grid cells): a value outside its range
// would index past a table, so it ends the run with a message naming the
// file, the line and the value.
#pragma once

#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/array.h"
#include "core/list_reader.h"
#include "input/table_columns.h"

namespace tavo {

struct Model;

// The layout of a table: its file name (after the project directory), the
// values of one record and its columns with their ranges. A required table
// that is missing ends the run; an optional one then reads as having no
// records.
struct TableLayout {
    const char* name;
    int values;
    bool required;
    std::span<const Column> columns = {};
};

// The columns of a layout run 1, 2, ... to its last value without a gap.
constexpr bool columns_cover(const TableLayout& t) {
    int next = 1;
    for (const Column& c : t.columns) {
        if (c.first != next || c.last < c.first) return false;
        next = c.last + 1;
    }
    return next == t.values + 1;
}

namespace table {
// The parameter record: nine values, read as one record that may continue
// on the next line.
inline constexpr TableLayout parameters{"modelparams.csv", 9, true, columns::kParameters};
inline constexpr TableLayout grid{"TavoGrid.csv", 24, true, columns::kGrid};
// Nine lines, one for each land-use band: a band number and its factor.
inline constexpr TableLayout area_adjustments{"area_adjustments.csv", 2, false, columns::kAreaAdjustments};
inline constexpr TableLayout flow_lines{"flowlines.csv", 6, true, columns::kFlowLines};
// Nine leading columns naming the cell, then the table's values.
inline constexpr TableLayout cells1{"CellData_1.csv", 9 + 238, true, columns::kCells1};
inline constexpr TableLayout cells2{"CellData_2.csv", 9 + 106, true, columns::kCells2};
inline constexpr TableLayout reaches{"reaches.csv", 63, true, columns::kReaches};
inline constexpr TableLayout links{"reachcon.csv", 2, true, columns::kLinks};
inline constexpr TableLayout reach_cells{"reachgrid.csv", 4, true, columns::kReachCells};
inline constexpr TableLayout weirs{"structures_Weirs.csv", 17, false, columns::kWeirs};
inline constexpr TableLayout pumps{"structures_Pumps.csv", 54, false, columns::kPumps};
inline constexpr TableLayout culverts{"structures_Culverts.csv", 9, false, columns::kCulverts};
inline constexpr TableLayout gates{"structures_Gates.csv", 45, false, columns::kGates};
inline constexpr TableLayout reservoirs{"Reservoirs.csv", 54, false, columns::kReservoirs};
inline constexpr TableLayout outlets{"connections.csv", 15, false, columns::kOutlets};
inline constexpr TableLayout reservoir_cells{"resgrid.csv", 4, false, columns::kReservoirCells};
inline constexpr TableLayout boundaries{"transport.csv", 27, true, columns::kBoundaries};
inline constexpr TableLayout cell_sources{"PointSource_Grid.csv", 3, false, columns::kCellSources};
inline constexpr TableLayout reach_sources{"pointsource_reach.csv", 2, false, columns::kReachSources};
// A line holding the number of gauges comes before the header.
inline constexpr TableLayout rain_map{"RFmap_index.csv", 3, true, columns::kRainMap};
// Six lines: a label and five coefficients each.
inline constexpr TableLayout buwo{"Chem_Parms.csv", 6, true, columns::kBuwo};
inline constexpr TableLayout output_cells{"outputcontrol_grid.csv", 4, false, columns::kOutputCells};
inline constexpr TableLayout output_reaches{"outputcontrol_reachseg.csv", 3, false, columns::kOutputReaches};
inline constexpr TableLayout polygons{"OutputPolygons.csv", 2, false, columns::kPolygons};
// The cell list of a polygon: "outputpolygon_", the polygon's name, ".csv".
inline constexpr TableLayout polygon_cells{"outputpolygon_<name>.csv", 3, true, columns::kPolygonCells};
}  // namespace table

// Every table the run reads, in the order it reads them.
inline constexpr TableLayout kTableLayouts[] = {
    table::parameters,     table::grid,           table::area_adjustments, table::flow_lines,
    table::cells1,         table::cells2,         table::reaches,          table::links,
    table::reach_cells,    table::weirs,          table::pumps,            table::culverts,
    table::gates,          table::reservoirs,     table::outlets,          table::reservoir_cells,
    table::boundaries,     table::cell_sources,   table::reach_sources,    table::rain_map,
    table::buwo,           table::output_cells,   table::output_reaches,   table::polygons,
    table::polygon_cells};

constexpr bool every_table_has_its_columns() {
    for (const TableLayout& t : kTableLayouts)
        if (!columns_cover(t) || !names_distinct(t.columns)) return false;
    return true;
}
static_assert(every_table_has_its_columns(),
              "the columns of a table must run 1, 2, ... to its last value, each under a name of its own");

// The tables whose names follow the project directory as they stand: all
// but the parameter record (the directory, then "/modelparams.csv") and the
// polygon cell lists (named after their polygons).
inline std::span<const TableLayout> project_tables() {
    return std::span<const TableLayout>(kTableLayouts).subspan(1, std::size(kTableLayouts) - 2);
}

// structures_Gates.csv as both the gate reader and the check of the input
// files read it: the column of the gate's to-reach (0: the gate discharges
// to the outfall and reads a boundary file) and the column naming that
// file, a text of up to kGateFileLength characters.
inline constexpr int kGateToReachColumn = 3;
inline constexpr int kGateFileColumn = table::gates.values;
inline constexpr int kGateFileLength = 120;

// The longest labels of output cells and reaches and the longest reservoir
// names: they name output files, so a longer one is refused, never cut
// (two names cut to one would write one file).
inline constexpr std::size_t kOutputLabelLength = 120;
inline constexpr std::size_t kReservoirNameLength = 120;

// Opens table t of the project (the project directory, then its name) for
// reading by the table policy. A required table that is missing ends the
// run naming it, followed by `missing_note`.
ListReader open_table(const Model& m, const TableLayout& t, std::string_view missing_note = {});
// The same for a table found by its whole path (a polygon's cell list).
ListReader open_table_file(const std::string& path, const TableLayout& t, std::string_view missing_note = {});
// Reads the header line: false when the file is empty (or absent), which
// ends the run for a required table. A header line that reads as a record
// of the table ends the run.
bool read_header(ListReader& r, const TableLayout& t);
// The kinds of the values of a record of table t, column by column.
std::vector<Field::Kind> record_kinds(const TableLayout& t);
// The header line of a series, whose records hold values of `kinds`: one
// that reads as a record ends the run, saying that it reads as `record`
// and what the series saved without its header would do to the run
// (`consequence`). End of file ends the run.
void read_series_header(ListReader& s, std::span<const Field::Kind> kinds, std::string_view record,
                        std::string_view consequence);
// Ends the run for the header line just read, which reads as `record`.
[[noreturn]] void header_reads_as_record(const ListReader& r, std::string_view record, std::string_view consequence);

// A table some of whose lines hold no record: a line whose first value,
// read into `value`, `is_record` refuses is passed over whatever else it
// holds (Reservoirs.csv: lines of id 0 or below). The value is `name`, and
// a line may not leave it empty (`no_record` says how a line is marked as
// holding none).
struct RecordKey {
    int* value;
    bool (*is_record)(int);
    const char* name;
    const char* no_record;
};

// The counting pass of a table whose header has been read: counts its
// records and leaves the table after its header again.
int count_records(ListReader& r, const RecordKey* key = nullptr);
// The console line of a count: `label` followed by the count.
void say_count(Model& m, const char* label, int n);

// The next record of the table into `fields`; false at the end of the
// table.
bool next_record(ListReader& r, const std::vector<Field>& fields, const RecordKey* key = nullptr);
// The targets of a read are the layout of the table: as many, and each of
// its column's kind.
void check_targets(const TableLayout& t, const std::vector<Field>& fields);
// The kinds alone (check_targets).
void check_target_kinds(const TableLayout& t, const std::vector<Field>& fields);
// The table ended after `read` of its `expected` records; `why` says why
// that many were expected.
[[noreturn]] void table_ended(const ListReader& r, int read, int expected, std::string_view why);
// After the `expected` records only blank lines (and lines that hold no
// record) may follow.
void expect_table_end(ListReader& r, int expected, std::string_view why, const RecordKey* key = nullptr);

// What makes a counted table hold the records it holds.
inline constexpr std::string_view kCountedRecords = "as counted before reading";
// What makes a per-cell table hold the records it holds.
inline constexpr std::string_view kOneForEachCell = "one for each cell listed in TavoGrid.csv";

// Reads records 1..n of table t, each into `fields`, calling each(k) after
// record k; the table must hold exactly n records (`why` tells where n
// comes from).
template <class Each>
void read_records(ListReader& r, const TableLayout& t, const std::vector<Field>& fields, int n,
                  std::string_view why, Each&& each, const RecordKey* key = nullptr) {
    check_targets(t, fields);
    for (int k = 1; k <= n; ++k) {
        if (!next_record(r, fields, key)) table_ended(r, k - 1, n, why);
        each(k);
    }
    expect_table_end(r, n, why, key);
}

// A counted table: reads its header, counts its records, calls begin(n)
// with their number n (to allocate), then reads them as read_records does.
// False, with nothing read, when the file is empty or absent.
template <class Begin, class Each>
bool read_counted_table(ListReader& r, const TableLayout& t, const std::vector<Field>& fields, Begin&& begin,
                        Each&& each, const RecordKey* key = nullptr) {
    if (!read_header(r, t)) return false;
    const int n = count_records(r, key);
    begin(n);
    read_records(r, t, fields, n, kCountedRecords, each, key);
    return true;
}
// The same, printing `label` with the count once the table is counted.
template <class Begin, class Each>
bool read_counted_table(Model& m, ListReader& r, const TableLayout& t, const char* label,
                        const std::vector<Field>& fields, Begin&& begin, Each&& each,
                        const RecordKey* key = nullptr) {
    auto counted = [&](int n) {
        say_count(m, label, n);
        begin(n);
    };
    return read_counted_table(r, t, fields, counted, each, key);
}

// The begin step of read_counted_table for records kept one to an element
// of `records`: sets `count` and allocates them.
template <class T>
auto allocate_records(int& count, Array1<T>& records) {
    return [&count, &records](int n) {
        count = n;
        records.allocate(n);
    };
}

// What decides which ranges of a table apply to a record (Scope): the run's
// water-quality mode, and what the record is. `checked` false leaves the
// whole record unchecked (a cell that is not simulated, or one the reader
// reports as no cell of the grid).
struct RecordScope {
    bool checked = true;
    bool simulated = true;
    bool basic = false, advanced = false, two_layer = false;
    bool canal = false, canal_flagged = false, irrigated = false;
    bool overland_equation = false, overland_table = false, impervious = false;
    bool cold_start = false;
    int outlet_type = 0;
};
// The scope of a record of this run: its water-quality mode.
RecordScope run_scope(const Model& m);

// Checks the values of the record just read into `fields`, the targets of
// table t's layout, against the ranges of its columns that apply in scope
// s. A value outside ends the run naming the file, the line, `subject` (a
// cell, a reach...), the column and the value.
void check_record(const ListReader& r, const TableLayout& t, const std::vector<Field>& fields,
                  const RecordScope& s, std::string_view subject = {});
// One value of table t's column c that stands elsewhere, as `what` (the
// hot-start file's copy of a structure record), against that column's range.
void check_column_value(const ListReader& r, const TableLayout& t, int c, float value, const std::string& what);
// The column of table t at position p.
const Column& column_at(const TableLayout& t, int p);
// A target of a read and the position of the column it takes (found by
// the column's name, column_named).
struct ColumnTarget {
    int column;
    Field field;
};
// The targets of one read of table t in column order: each column of t
// must have one target, and one only.
std::vector<Field> in_column_order(const TableLayout& t, std::vector<ColumnTarget> targets);
// "column 21 (ret_cap)".
std::string column_text(const TableLayout& t, int p);

// A reach number 1..nreach, or 0..nreach where the outfall is allowed.
void check_reach(const Model& m, const ListReader& r, const char* what, int reach, bool outfall_allowed);
// "(i, j)" for messages.
std::string cell_text(int i, int j);
// A cell (i, j) inside the grid.
void check_cell(const Model& m, const ListReader& r, int i, int j);
// After a per-cell table: every simulated cell must have been named by a
// record (named(i, j) set); a cell that none names would run on zeros.
void check_every_cell_named(const Model& m, const std::string& table, const Array2<char>& named);
// The index in res of a reservoir id; an unknown id ends the run.
int reservoir_index(const Model& m, const ListReader& r, const char* what, int id);

}  // namespace tavo

// Point sources: PointSource_Grid.csv (cell, series file) and
// pointsource_reach.csv (reach, series file). Each source has a daily series
// with one header line; both tables are optional.
//
// Cell series are named relative to the project directory, reach series
// relative to the working folder. A cell source feeds the cell's canal; on a
// cell without a simulated canal its water is only recorded in the cell.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "input/input_tables.h"
#include "water/water.h"

namespace tavo {

namespace {

// Opens a series, reads its header and keeps it open for the run under the
// next unit of the counter.
int open_series(Model& m, const std::string& path) {
    const int unit = next_unit(m);
    ListReader s = ListReader::open(path);
    s.skip();
    m.input_series.insert_or_assign(unit, std::move(s));
    return unit;
}

// Reads a point-source table when there is one: `record` checks and keeps
// each source's record, read into `fields`; then the series of every source
// is opened, by the path that `path` makes of its name.
template <class T, class Record, class Path>
void read_table(Model& m, const TableLayout& t, const char* label, int& n, Array1<T>& sources,
                const std::vector<Field>& fields, Record record, Path path) {
    ListReader r = open_table(m, t);
    read_counted_table(m, r, t, label, fields, allocate_records(n, sources), [&](int k) {
            record(r, sources(k));
            if (sources(k).file_name.empty()) r.fail("the series file name (last value) is empty");
        });
    for (int k = 1; k <= n; ++k) sources(k).unit = open_series(m, path(sources(k).file_name));
}

void read_cell_sources(Model& m) {
    cellps_type row;
    const std::vector<Field> fields = {Field(row.i).named("i"), Field(row.j).named("j"),
                                       text(row.file_name, 0).named("series file")};
    // Each record starts from empty targets: an empty field names no cell
    // and no series rather than repeating the record before.
    auto record = [&m, &row](ListReader& r, cellps_type& ps) {
        ps = std::exchange(row, cellps_type{});
        check_listed_cell(m, r, ps.i, ps.j);
        const cell_par_type& cp = m.cell_par(ps.i, ps.j);
        ps.into_canal = takes_runoff(cp) && cp.can_wid * cp.can_len > 0.0f;
        if (!ps.into_canal)
            say(m, "warning: " + r.name() + " line " + std::to_string(r.line_number()) + ": cell " +
                       cell_text(ps.i, ps.j) +
                       " holds no simulated canal; the water of its point source is recorded in the cell "
                       "but enters no water body");
    };
    read_table(m, table::cell_sources, "number of cell point sources = ", m.ncellps, m.cellps, fields, record,
               [&m](const std::string& name) { return project_file(m, name); });
}

void read_reach_sources(Model& m) {
    reachps_type row;
    const std::vector<Field> fields = {Field(row.reach_no).named("reach number"),
                                       text(row.file_name, 0).named("series file")};
    auto record = [&m, &row](ListReader& r, reachps_type& ps) {
        ps = std::exchange(row, reachps_type{});
        check_reach(m, r, "reach number (value 1)", ps.reach_no, false);
    };
    read_table(m, table::reach_sources, "number of reach point sources = ", m.nreachps, m.reachps, fields, record,
               [](const std::string& name) { return named_file(name); });
}

}  // namespace

void read_point_source_file(Model& m) {
    read_cell_sources(m);
    read_reach_sources(m);
}

bool next_series_line(ListReader& s, std::string& line) { return s.read_record_line(line); }

std::string_view reach_series_date(const Model& m, ListReader& s, std::string_view line, int& y, int& mo, int& d) {
    std::string_view values = line;
    if (m.behaviours.reach_point_source_list_records) {
        s.read_text(line, {Field(y).named("year"), Field(mo).named("month"), Field(d).named("day")});
    } else {
        const std::string_view text = trim(line);
        const std::size_t comma = text.find(',');
        const std::string_view date = trim(text.substr(0, comma));
        const std::size_t p1 = date.find('/');
        const std::size_t p2 = p1 == std::string_view::npos ? p1 : date.find('/', p1 + 1);
        if (comma == std::string_view::npos || p2 == std::string_view::npos ||
            !parse_int(trim(date.substr(0, p1)), mo) || !parse_int(trim(date.substr(p1 + 1, p2 - p1 - 1)), d) ||
            !parse_int(trim(date.substr(p2 + 1)), y))
            s.fail("a date written month/day/year and a comma were expected before the values, found '" +
                   std::string(date) + "'");
        values = text.substr(comma + 1);
    }
    check_record_date(s, y, mo, d, "month/day/year");
    return values;
}

}  // namespace tavo

// Point sources: PointSource_Grid.csv (cell, series file) and
// pointsource_reach.csv (reach, series file). Each source has a daily series
// with one header line; both tables are optional.
//
// Cell series are named relative to the project directory, reach series
// relative to the working folder. A cell source feeds the cell's canal; on a
// cell without a simulated canal its water is only recorded in the cell.
#include <string>
#include <string_view>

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

void require_name(const ListReader& r, const std::string& name) {
    if (name.empty()) r.fail("the series file name (last value) is empty");
}

void read_cell_sources(Model& m) {
    ListReader r = ListReader::open_optional(project_file(m, "PointSource_Grid.csv"));
    if (!r.skip_or_eof()) return;
    m.ncellps = count_records(m, r, "number of cell point sources = ");
    m.cellps.allocate(m.ncellps);
    for (int k = 1; k <= m.ncellps; ++k) {
        cellps_type& ps = m.cellps(k);
        r.read({Field(ps.i).named("i"), Field(ps.j).named("j"), text(ps.file_name, 0).named("series file")});
        check_listed_cell(m, r, ps.i, ps.j);
        require_name(r, ps.file_name);
        const cell_par_type& cp = m.cell_par(ps.i, ps.j);
        ps.into_canal = takes_runoff(cp) && cp.can_wid * cp.can_len > 0.0f;
        if (!ps.into_canal)
            say(m, "warning: " + r.name() + " line " + std::to_string(r.line_number()) + ": cell " +
                       cell_text(ps.i, ps.j) +
                       " holds no simulated canal; the water of its point source is recorded in the cell "
                       "but enters no water body");
    }
    for (int k = 1; k <= m.ncellps; ++k) {
        cellps_type& ps = m.cellps(k);
        ps.unit = open_series(m, project_file(m, ps.file_name));
    }
}

void read_reach_sources(Model& m) {
    ListReader r = ListReader::open_optional(project_file(m, "pointsource_reach.csv"));
    if (!r.skip_or_eof()) return;
    m.nreachps = count_records(m, r, "number of reach point sources = ");
    m.reachps.allocate(m.nreachps);
    for (int k = 1; k <= m.nreachps; ++k) {
        reachps_type& ps = m.reachps(k);
        r.read({Field(ps.reach_no).named("reach number"), text(ps.file_name, 0).named("series file")});
        check_reach(m, r, "reach number (value 1)", ps.reach_no, false);
        require_name(r, ps.file_name);
    }
    for (int k = 1; k <= m.nreachps; ++k) {
        reachps_type& ps = m.reachps(k);
        ps.unit = open_series(m, named_file(ps.file_name));
    }
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

void read_point_source_file(Model& m) {
    read_cell_sources(m);
    read_reach_sources(m);
}

bool next_series_line(ListReader& s, std::string& line) {
    while (s.read_line(line))
        if (!trim(line).empty()) return true;
    return false;
}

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
    if (!is_calendar_date(y, mo, d))
        s.fail("the date " + std::to_string(mo) + "/" + std::to_string(d) + "/" + std::to_string(y) +
               " (month/day/year) is not a calendar date");
    return values;
}

}  // namespace tavo

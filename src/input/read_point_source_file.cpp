// Point sources: PointSource_Grid.csv (cell, series file) and
// pointsource_reach.csv (reach, series file). Each source has a daily series
// with one header line; both tables are optional.
//
// Cell series are named relative to the project directory, reach series
// relative to the working folder. A cell source feeds the cell's canal; on a
// cell without a simulated canal its water is only recorded in the cell.
#include <algorithm>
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

// Opens a series under the next unit of the counter and keeps it open for
// the run; every line after the header is read as a record of its kind, so
// that a line the days will need cannot fail halfway through the run. The
// series is left after its header.
template <class ReadRecord>
int open_series(Model& m, const std::string& path, ReadRecord read_record) {
    const int unit = next_unit(m);
    ListReader s = ListReader::open(path);
    std::string line;
    PointSourceRecord rec;
    // A header the record reader takes is a record: the series was saved
    // without its header.
    if (!s.read_line(line)) s.skip();  // ends the run: the file is empty
    bool header_is_record = true;
    try {
        read_record(m, s, line, rec);
    } catch (const InputError&) {
        header_is_record = false;
    }
    if (header_is_record)
        header_reads_as_record(s, "a record of the series (a date, the flow and the concentrations)",
                               "the series would lose its first record");
    while (next_series_line(s, line)) read_record(m, s, line, rec);
    s.rewind();
    s.skip();
    m.input_series.insert_or_assign(unit, std::move(s));
    return unit;
}

// Reads a point-source table when there is one: `record` checks and keeps
// each source's record, read into `fields`; then the series of every source
// is opened, by the path that `path` makes of its name, and its lines are
// read by `read_record`.
template <class T, class Record, class Path, class ReadRecord>
void read_table(Model& m, const TableLayout& t, const char* label, int& n, Array1<T>& sources,
                const std::vector<Field>& fields, Record record, Path path, ReadRecord read_record) {
    ListReader r = open_table(m, t);
    read_counted_table(m, r, t, label, fields, allocate_records(n, sources), [&](int k) {
        record(r, sources(k));
        if (sources(k).file_name.empty()) r.fail("the series file name (last value) is empty");
    });
    for (int k = 1; k <= n; ++k) sources(k).unit = open_series(m, path(sources(k).file_name), read_record);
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
               [&m](const std::string& name) { return project_file(m, name); }, read_cell_record);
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
               [](const std::string& name) { return named_file(name); }, read_reach_record);
}

}  // namespace

void read_point_source_file(Model& m) {
    read_cell_sources(m);
    read_reach_sources(m);
}

bool next_series_line(ListReader& s, std::string& line) { return s.read_record_line(line); }

namespace {

// Concentrations in mg/l cannot be negative.
void check_concentrations(const ListReader& s, const Fixed1<float, 8>& c, int n) {
    for (int k = 1; k <= n; ++k)
        if (!(c(k) >= 0.0f))
            s.fail("the concentration of constituent " + std::to_string(k) + " must not be negative, found " +
                   shortest(c(k)));
}

// A dated line: the date month/day/year before the first comma, bare or
// in quotes as a text holding slashes may be written; returns the text
// after that comma.
std::string_view dated_line(const ListReader& s, std::string_view line, PointSourceRecord& rec) {
    const std::string_view text = trim(line);
    const std::size_t comma = text.find(',');
    std::string_view date = trim(text.substr(0, comma));
    if (date.size() >= 2 && (date.front() == '\'' || date.front() == '"') && date.back() == date.front())
        date = trim(date.substr(1, date.size() - 2));
    const std::size_t p1 = date.find('/');
    const std::size_t p2 = p1 == std::string_view::npos ? p1 : date.find('/', p1 + 1);
    if (comma == std::string_view::npos || p2 == std::string_view::npos ||
        !parse_int(trim(date.substr(0, p1)), rec.month) ||
        !parse_int(trim(date.substr(p1 + 1, p2 - p1 - 1)), rec.day) || !parse_int(trim(date.substr(p2 + 1)), rec.year))
        s.fail("a date written month/day/year and a comma were expected before the values, found '" +
               std::string(date) + "'");
    return text.substr(comma + 1);
}

// The five concentrations of a basic run (particulate nitrogen and
// phosphorus, soluble nitrogen and phosphorus, suspended solids) in an
// advanced run: soluble nitrogen is taken as ammonia and soluble phosphorus
// as inorganic phosphorus, the particulate parts as organic nitrogen and
// phosphorus; suspended solids are not simulated there, and nitrate,
// phytoplankton, CBOD and dissolved oxygen come in at 0.
constexpr int kAdvancedOfBasic[6] = {0, 7, 8, 1, 3, 0};  // by basic index 1..5

}  // namespace

namespace {

constexpr int kBasicValues = 5;
constexpr int kAdvancedValues = 8;

// The values a record may hold: `lead` values up to the flow, then `spare`
// values and five or eight concentrations, a series serving runs of either
// mode; a run without water quality reads none and also takes the record
// ending after the flow, a run reads as many as it has constituents.
std::vector<int> record_widths(const Model& m, int lead, int spare) {
    std::vector<int> widths;
    if (m.nwq == 0) widths.push_back(lead);
    for (int n : {kBasicValues, kAdvancedValues})
        if (n >= m.nwq) widths.push_back(lead + spare + n);
    return widths;
}

}  // namespace

void read_reach_record(const Model& m, ListReader& s, std::string_view line, PointSourceRecord& rec) {
    std::vector<Field> fields;
    fields.reserve(13);
    float spare = 0.0f;
    std::string_view values = line;
    const char* layout = "month/day/year";
    // The values are numbered as the record's columns, the date first.
    int first = 1, lead = 4, spares = 0;
    if (m.behaviours.reach_point_source_list_records) {
        fields.insert(fields.end(), {Field(rec.year).named("year"), Field(rec.month).named("month"),
                                     Field(rec.day).named("day")});
        fields.push_back(Field(rec.flow).named("flow"));
        layout = "year, month, day";
    } else {
        values = dated_line(s, line, rec);
        first = 2;
        lead = 2;
        spares = 1;
        fields.push_back(Field(rec.flow).named("flow"));
        // Without water quality the line may end with its flow.
        if (m.nwq > 0) fields.push_back(Field(spare).named("spare value"));
    }
    for (int k = 1; k <= m.nwq; ++k) fields.push_back(Field(rec.conc(k)).named("concentration"));
    s.read_text(values, fields, record_widths(m, lead, spares), first);
    check_record_date(s, rec.year, rec.month, rec.day, layout);
    check_concentrations(s, rec.conc, m.nwq);
}

void read_cell_record(const Model& m, ListReader& s, std::string_view line, PointSourceRecord& rec) {
    constexpr int kDateAndFlow = 4;
    // An advanced run takes eight values when the line holds them, else the
    // five of a basic run.
    int n = std::min(m.nwq, kBasicValues);
    std::vector<int> widths = record_widths(m, kDateAndFlow, 0);
    bool mapped = false;
    if (m.advanced_wq) {
        widths = {kDateAndFlow + kBasicValues, kDateAndFlow + kAdvancedValues};
        if (s.count_text_values(line) >= kDateAndFlow + kAdvancedValues)
            n = kAdvancedValues;
        else
            mapped = true;
    }
    Fixed1<float, 8> c;
    std::vector<Field> fields{Field(rec.year).named("year"), Field(rec.month).named("month"),
                              Field(rec.day).named("day"), Field(rec.flow).named("flow")};
    fields.reserve(kDateAndFlow + 8);
    for (int k = 1; k <= n; ++k) fields.push_back(Field(c(k)).named("concentration"));
    s.read_text(line, fields, widths);
    check_record_date(s, rec.year, rec.month, rec.day, "year, month, day");
    check_concentrations(s, c, n);
    rec.conc.fill(0.0f);
    if (mapped) {
        for (int k = 1; k <= kBasicValues; ++k)
            if (kAdvancedOfBasic[k] > 0) rec.conc(kAdvancedOfBasic[k]) = c(k);
    } else {
        for (int k = 1; k <= n; ++k) rec.conc(k) = c(k);
    }
}

void read_point_source_day(const Model& m, ListReader& s, int jd, PointSourceReader read_record, std::string& line,
                           PointSourceRecord& rec) {
    if (!next_series_line(s, line))
        s.fail("unexpected end of file; the record of " + date_of_jd(jd) + " was expected");
    read_record(m, s, line, rec);
    check_record_day(s, cal_to_jd(rec.year, rec.month, rec.day), jd);
}

}  // namespace tavo

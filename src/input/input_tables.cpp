// Reading an input table by its policy (input/input_tables.h): the header,
// the records and their checks against the table's columns, and the
// messages that name the file, the line and the column.
#include "input/input_tables.h"

#include <stdexcept>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"

namespace tavo {

// A required table opens with `missing_note` for the message given when the file is absent; an
// optional one opens through open_optional instead.
ListReader open_table_file(const std::string& path, const TableLayout& t, std::string_view missing_note) {
    ListReader r = t.required ? ListReader::open(path, missing_note) : ListReader::open_optional(path);
    r.set_records_end_at_line(true);
    return r;
}

// The table's name is taken relative to the project directory.
ListReader open_table(const Model& m, const TableLayout& t, std::string_view missing_note) {
    return open_table_file(project_file(m, t.name), t, missing_note);
}

// Gives one kind per value position: a column spans positions first..last, so a real column with
// first 3 and last 5 adds three Real kinds. Text maps to Text, integer to Int, and any other kind
// to Real.
std::vector<Field::Kind> record_kinds(const TableLayout& t) {
    std::vector<Field::Kind> kinds;
    for (const Column& c : t.columns)
        for (int p = c.first; p <= c.last; ++p)
            kinds.push_back(c.kind == ValueKind::text      ? Field::Kind::Text
                            : c.kind == ValueKind::integer ? Field::Kind::Int
                                                           : Field::Kind::Real);
    return kinds;
}

// Builds the message that a header line fits the record layout and passes it to r.fail, with the
// record's description and what skipping it would cost.
void header_reads_as_record(const ListReader& r, std::string_view record, std::string_view consequence) {
    r.fail("this line is the header, which the run skips, but it reads as " + std::string(record) +
           ": saved without its header, " + std::string(consequence) +
           "; put a header line (the column names) above the records");
}

// Returns false only when the file has no line at all; for a required table r.skip is called there
// first. The header is then tested against the record kinds: a header that reads as a record means
// the file was saved without one.
bool read_header(ListReader& r, const TableLayout& t) {
    std::string line;
    if (!r.read_line(line)) {
        if (t.required) r.skip();  // ends the run at the end of the file
        return false;
    }
    const std::vector<Field::Kind> kinds = record_kinds(t);
    if (ListReader::holds_record(line, kinds))
        header_reads_as_record(r, "a record of the table (" + std::to_string(t.values) + " values that fit its columns)",
                               "the table would lose its first record");
    return true;
}

// The series form has no optional case: an empty file calls s.skip, and the line read is tested
// against the given kinds.
void read_series_header(ListReader& s, std::span<const Field::Kind> kinds, std::string_view record,
                        std::string_view consequence) {
    std::string line;
    if (!s.read_line(line)) s.skip();  // ends the run at the end of the file
    if (ListReader::holds_record(line, kinds)) header_reads_as_record(s, record, consequence);
}

namespace {

// The first value of the next line, which tells whether it holds a record.
bool read_key(ListReader& r, const RecordKey& key) {
    // Reads only the first value of the line into key.value, so that the rest of the line can be
    // read again whole; an empty first value fails naming the key.
    if (!r.read_start_or_eof({Field(*key.value)})) return false;
    if (!r.took_value(0))
        r.fail("value 1 (" + std::string(key.name) + ") is empty: every line gives its " + key.name + " (" +
               key.no_record + ")");
    return true;
}

}  // namespace

// Without a key every record is read in turn. With a key, lines whose key value is not a record
// are passed over, and on a record line backspace steps back so the whole line is read again into
// `fields`.
bool next_record(ListReader& r, const std::vector<Field>& fields, const RecordKey* key) {
    if (!key) return r.read_or_eof(fields);
    while (read_key(r, *key)) {
        if (!key->is_record(*key->value)) continue;
        r.backspace();
        r.read(fields);
        return true;
    }
    return false;
}

void say_count(Model& m, const char* label, int n) { say(m, ListLine() << label << n); }

// Counts the records by the same rule as next_record, then rewinds and skips one line, so that
// reading resumes after the header at the first record.
int count_records(ListReader& r, const RecordKey* key) {
    int n = 0;
    if (key) {
        while (read_key(r, *key))
            if (key->is_record(*key->value)) ++n;
    } else {
        while (r.skip_record_or_eof()) ++n;
    }
    r.rewind();
    r.skip();
    return n;
}

// A target count that differs from the layout is a fault of the program's reading code, not of the
// input, so it throws logic_error rather than InputError.
void check_targets(const TableLayout& t, const std::vector<Field>& fields) {
    if (static_cast<int>(fields.size()) != t.values)
        throw std::logic_error(std::string(t.name) + " is read with " + std::to_string(fields.size()) +
                               " targets; its layout has " + std::to_string(t.values) + " values");
    check_target_kinds(t, fields);
}

void table_ended(const ListReader& r, int read, int expected, std::string_view why) {
    const std::string where =
        r.line_number() == 0 ? r.name() + ": the file is empty" : ListReader::location(r.name(), r.line_number(), 0);
    throw InputError(where + ": the table ends after " + std::to_string(read) + (read == 1 ? " record" : " records") +
                     " of the " + std::to_string(expected) + " expected (" + std::string(why) + ")");
}

// With a key, lines that hold no record may follow the last record; only a further record fails.
void expect_table_end(ListReader& r, int expected, std::string_view why, const RecordKey* key) {
    const std::string more = "the table holds more than the " + std::to_string(expected) +
                             (expected == 1 ? " record" : " records") + " expected (" + std::string(why) + ")";
    if (!key) return r.expect_end(more);
    while (read_key(r, *key))
        if (key->is_record(*key->value)) r.fail(more);
}

// The lowest reach allowed is 0 only when the outfall may be named: with nreach 12, a reach 0
// where the outfall is not allowed fails as outside 1..12.
void check_reach(const Model& m, const ListReader& r, const char* what, int reach, bool outfall_allowed) {
    const int lo = outfall_allowed ? 0 : 1;
    if (reach < lo || reach > m.nreach)
        r.fail(std::string(what) + " must be a reach number " + std::to_string(lo) + ".." +
               std::to_string(m.nreach) + (outfall_allowed ? " (0 is the outfall)" : "") + ", found " +
               std::to_string(reach));
}

std::string cell_text(int i, int j) { return "(" + std::to_string(i) + ", " + std::to_string(j) + ")"; }

// Tests only the grid bounds; check_listed_cell also requires the cell to be listed in the grid
// table.
void check_cell(const Model& m, const ListReader& r, int i, int j) {
    if (i < 1 || i > m.num_i || j < 1 || j > m.num_j)
        r.fail("cell " + cell_text(i, j) + " is outside the grid of " +
               std::to_string(m.num_i) + " by " + std::to_string(m.num_j) + " cells");
}

// `named` flags each cell that a record named; every active cell must be flagged.
void check_every_cell_named(const Model& m, const std::string& table, const Array2<char>& named) {
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j)
            if (m.cell_par(i, j).active && !named(i, j))
                throw InputError(table + ": no record names cell " + cell_text(i, j) +
                                 ", which TavoGrid.csv lists as simulated; the table holds one record for each cell "
                                 "of TavoGrid.csv");
}

// Maps a reservoir id to its index through resmap; an unknown id is reported through r.fail.
int reservoir_index(const Model& m, const ListReader& r, const char* what, int id) {
    auto it = m.resmap.find(id);
    if (it == m.resmap.end())
        r.fail(std::string(what) + " " + std::to_string(id) + " is not the id of a reservoir in Reservoirs.csv");
    return it->second;
}

}  // namespace tavo

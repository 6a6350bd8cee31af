// The column lists of the input tables (input/table_columns.h) and the text
// of each column's range.
#include "input/table_columns.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "input/check_input_files.h"
#include "input/input_tables.h"

namespace tavo {

namespace {

// A bound as the docs write it: whole numbers without a decimal point.
std::string bound_text(double v) {
    // Whole values below 1e15 in size print through long long, so 8.0 reads "8"; the limit keeps
    // the cast within long long's range. Any other value, such as 0.349, goes to shortest.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return shortest(v);
}

// Two closed bounds read as a span: within(0, 1) gives "0 to 1". Otherwise each side takes its own
// sign: above(0).and_at_most(1) gives "> 0 and <= 1", and at_least(0) gives ">= 0". An unbounded
// range gives an empty text, so range_text calls this only when bounded() holds.
std::string bounds_text(const Range& r) {
    if (r.has_lo && r.has_hi && !r.lo_open && !r.hi_open) return bound_text(r.lo) + " to " + bound_text(r.hi);
    const std::string lo = r.has_lo ? (r.lo_open ? "> " : ">= ") + bound_text(r.lo) : "";
    const std::string hi = r.has_hi ? (r.hi_open ? "< " : "<= ") + bound_text(r.hi) : "";
    return !lo.empty() && !hi.empty() ? lo + " and " + hi : lo + hi;
}

// Scope::every returns null, so range_text adds no scope to the parentheses.
const char* scope_text(Scope s) {
    switch (s) {
        case Scope::every: return nullptr;
        case Scope::simulated: return "simulated cells";
        case Scope::basic: return "basic runs";
        case Scope::advanced: return "advanced runs";
        case Scope::two_layer: return "two-layer runs";
        case Scope::canal: return "canal cells";
        case Scope::canal_kinetics: return "advanced runs, `canal_flag` cells";
        case Scope::irrigated: return "irrigated cells";
        case Scope::overland_equation: return "cells on the overland-flow equation";
        case Scope::overland_table: return "cells on the storage-to-outflow table";
        case Scope::impervious: return "cells with an impervious share";
        case Scope::cold_start: return "runs without `hotstart.txt`";
    }
    return nullptr;
}

// Lists bits 1 to 7 of the mask, and bit 0 is never named. for_types({3, 5, 6}) gives "types 3, 5,
// 6", and a single bit gives "type 1".
std::string types_text(std::uint8_t mask) {
    std::string list;
    int n = 0;
    for (int t = 1; t < 8; ++t)
        if (mask & (1u << t)) {
            list += (n++ ? ", " : "") + std::to_string(t);
        }
    return (n == 1 ? "type " : "types ") + list;
}

// The outlet-type filter comes first. A column with a mask applies only when the record's
// outlet_type is 1 to 7 and its bit is set, so a record of type 0 or 9 skips every masked column.
// The scope then picks the matching flag, and canal_kinetics needs both advanced and
// canal_flagged.
bool applies(const Column& c, const RecordScope& s) {
    if (c.outlet_types && !(s.outlet_type >= 1 && s.outlet_type < 8 && (c.outlet_types >> s.outlet_type) & 1u))
        return false;
    switch (c.scope) {
        case Scope::every: return true;
        case Scope::simulated: return s.simulated;
        case Scope::basic: return s.basic;
        case Scope::advanced: return s.advanced;
        case Scope::two_layer: return s.two_layer;
        case Scope::canal: return s.canal;
        case Scope::canal_kinetics: return s.advanced && s.canal_flagged;
        case Scope::irrigated: return s.irrigated;
        case Scope::overland_equation: return s.overland_equation;
        case Scope::overland_table: return s.overland_table;
        case Scope::impervious: return s.impervious;
        case Scope::cold_start: return s.cold_start;
    }
    return true;
}

// A number column accepts float or double targets.
bool kind_fits(ValueKind k, Field::Kind f) {
    switch (k) {
        case ValueKind::text: return f == Field::Kind::Text;
        case ValueKind::integer: return f == Field::Kind::Int;
        case ValueKind::number: return f == Field::Kind::Real || f == Field::Kind::Double;
    }
    return false;
}

}  // namespace

// Reads through the target pointer by kind. Int and float are widened to double, so Range::holds
// always compares in double.
double value_of(const Field& f) {
    switch (f.kind()) {
        case Field::Kind::Int: return *static_cast<const int*>(f.target());
        case Field::Kind::Real: return *static_cast<const float*>(f.target());
        case Field::Kind::Double: return *static_cast<const double*>(f.target());
        default: throw std::logic_error("a text or logical target has no number");
    }
}

// Int and float print in their own type, so a float shows its float digits rather than those of
// its widened double.
std::string found_text(const Field& f) {
    switch (f.kind()) {
        case Field::Kind::Int: return std::to_string(*static_cast<const int*>(f.target()));
        case Field::Kind::Real: return shortest(*static_cast<const float*>(f.target()));
        default: return shortest(value_of(f));
    }
}

// A rule's text replaces the whole range, with no scope or note added. Column 30 of kKineticBlock
// in reaches.csv, above(0).where_not_zero(29) in Scope::advanced, reads "> 0 where column 29 is
// not 0 (advanced runs)".
std::string range_text(const Column& c) {
    if (c.range.rule) return c.range.rule;
    std::string t;
    if (c.range.bounded())
        t = bounds_text(c.range);
    else
        t = c.kind == ValueKind::text ? "any text" : c.kind == ValueKind::integer ? "any integer" : "any number";
    // Where the bounds apply; a column without bounds takes any value
    // wherever it stands.
    std::vector<std::string> said;
    // Scope, unless_zero and outlet types only narrow where bounds are checked, so they are said
    // only for bounded columns. A note is said either way, e.g. "any number (0 or less: no
    // decay)".
    if (c.range.bounded()) {
        if (c.unless_zero) t += " where column " + std::to_string(c.unless_zero) + " is not 0";
        if (const char* s = scope_text(c.scope)) said.emplace_back(s);
        if (c.outlet_types) said.push_back(types_text(c.outlet_types));
    }
    if (c.note) said.emplace_back(c.note);
    for (std::size_t k = 0; k < said.size(); ++k) t += (k == 0 ? " (" : ", ") + said[k];
    if (!said.empty()) t += ")";
    return t;
}

// Only run-wide flags are set here, with cold_start from hotstart_present. Per-record flags such
// as simulated or canal keep RecordScope's defaults.
RecordScope run_scope(const Model& m) {
    RecordScope s;
    s.basic = m.basic_wq;
    s.advanced = m.advanced_wq;
    s.two_layer = m.multiple_layers;
    s.cold_start = !hotstart_present(m);
    return s;
}

// Returns the first column whose span holds p. A position outside every column is a program error.
const Column& column_at(const TableLayout& t, int p) {
    for (const Column& c : t.columns)
        if (p >= c.first && p <= c.last) return c;
    throw std::logic_error(std::string(t.name) + " has no column " + std::to_string(p));
}

// Targets are stable-sorted by column, then each must take the next position. A duplicate shows as
// a column below the one wanted, and a gap as one above: targets 1, 2, 2, 3 fail at the third with
// "two targets take column 2". The final count check catches a missing last column, so 5 targets
// for 6 values give "no target takes column 6".
std::vector<Field> in_column_order(const TableLayout& t, std::vector<ColumnTarget> targets) {
    std::stable_sort(targets.begin(), targets.end(),
                     [](const ColumnTarget& a, const ColumnTarget& b) { return a.column < b.column; });
    std::vector<Field> fields;
    fields.reserve(targets.size());
    for (const ColumnTarget& c : targets) {
        const int want = static_cast<int>(fields.size()) + 1;
        if (c.column != want)
            throw std::logic_error(std::string(t.name) + ": " +
                                   (c.column < want ? "two targets take column " + std::to_string(c.column)
                                                    : "no target takes column " + std::to_string(want)));
        fields.push_back(c.field);
    }
    if (static_cast<int>(fields.size()) != t.values)
        throw std::logic_error(std::string(t.name) + ": no target takes column " + std::to_string(fields.size() + 1));
    return fields;
}

std::string column_text(const TableLayout& t, int p) {
    return "column " + std::to_string(p) + " (" + column_at(t, p).name + ")";
}

// A target list that does not match the layout throws before any value is looked at. When
// s.checked is false, no value is checked. Columns that are unbounded or do not apply are skipped,
// and every position of a run is checked in turn.
void check_record(const ListReader& r, const TableLayout& t, const std::vector<Field>& fields, const RecordScope& s,
                  std::string_view subject) {
    if (static_cast<int>(fields.size()) != t.values || t.columns.empty())
        throw std::logic_error(std::string(t.name) + " is checked with targets that are not its layout");
    if (!s.checked) return;
    for (const Column& c : t.columns) {
        if (!c.range.bounded() || !applies(c, s)) continue;
        // unless_zero counts from 1, so column 30 with unless_zero 29 reads fields[28]. A theta is
        // then not checked where its rate is 0.
        if (c.unless_zero && value_of(fields[static_cast<std::size_t>(c.unless_zero - 1)]) == 0.0) continue;
        for (int p = c.first; p <= c.last; ++p) {
            const Field& f = fields[static_cast<std::size_t>(p - 1)];
            if (c.range.holds(value_of(f))) continue;
            // An empty field keeps the value its target held, which is not
            // what the modeller wrote.
            const std::string found = r.took_value(static_cast<std::size_t>(p - 1))
                                          ? found_text(f)
                                          : "an empty field, read as " + found_text(f) +
                                                " (an empty field repeats the value of the record before it)";
            r.fail((subject.empty() ? std::string() : std::string(subject) + ": ") +
                   out_of_range(column_text(t, p), range_text(c), found));
        }
    }
}

// The loop stops at fields.size(), so a short list is checked only as far as it goes; check_record
// reports the count mismatch.
void check_target_kinds(const TableLayout& t, const std::vector<Field>& fields) {
    for (const Column& c : t.columns)
        for (int p = c.first; p <= c.last && p <= static_cast<int>(fields.size()); ++p)
            if (!kind_fits(c.kind, fields[static_cast<std::size_t>(p - 1)].kind()))
                throw std::logic_error(std::string(t.name) + ": the target of " + column_text(t, p) +
                                       " is not of the column's kind");
}

// Checks one value against the column holding position c, whatever its scope or unless_zero. A
// rule or unbounded column lets any value through.
void check_column_value(const ListReader& r, const TableLayout& t, int c, float value, const std::string& what) {
    const Column& col = column_at(t, c);
    if (!col.range.bounded() || col.range.holds(value)) return;
    r.fail(out_of_range(what + " (" + col.name + ")", range_text(col), shortest(value)));
}

}  // namespace tavo

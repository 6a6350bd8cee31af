// Structures between reaches: structures_Weirs.csv, structures_Pumps.csv,
// structures_Culverts.csv and structures_Gates.csv, and the boundary file of
// every gate that discharges to the outfall. The tables are optional: a
// missing or empty one gives no structures of its kind.
//
// Each table is read with one set of targets for all its records, as the
// other tables are, so an empty field repeats the value of the record
// before.
#include <stdexcept>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "input/input_tables.h"

namespace tavo {

namespace {

// An outfall weir has no crest: every stage stands above it, and the weir
// passes the difference between its upstream stage and the tailwater.
constexpr float kNoCrest = -99999.0f;
// An outfall culvert's downstream level: below any invert.
constexpr float kNoTailwater = -99999.0f;
constexpr float kSecondsPerMinute = 60.0f;
constexpr int kLabelLength = 60;
constexpr int kTextLength = 120;

void add_month_table(std::vector<Field>& f, Fixed1<float, 12>& t) {
    for (int k = 1; k <= t.size(); ++k) f.push_back(Field(t(k)));
}

// A structure's two reaches: reach numbers, 0 standing for the outfall.
// A structure moves water from one to the other: from a reach to itself
// it would move nothing, and lie on no link.
void check_ends(const Model& m, const ListReader& r, int from_reach, int to_reach, int from_column = 2,
                int to_column = 3) {
    check_reach(m, r, ("from reach (value " + std::to_string(from_column) + ")").c_str(), from_reach, true);
    check_reach(m, r, ("to reach (value " + std::to_string(to_column) + ")").c_str(), to_reach, true);
    if (from_reach == to_reach)
        r.fail("the structure runs from reach " + std::to_string(from_reach) + " to itself (values " +
               std::to_string(from_column) + " and " + std::to_string(to_column) +
               "): a structure joins two different reaches (0 is the outfall)");
}

// Reads one structure table when there is one: counts its records into
// `count` (printing `label` with the count), then reads each record into
// `fields` and lets `store` check it and keep it as structure k.
template <class T, class Store>
void read_table(Model& m, const TableLayout& t, const char* label, int& count, Array1<T>& structures,
                const std::vector<Field>& fields, Store store) {
    count = 0;
    ListReader r = open_table(m, t);
    read_counted_table(m, r, t, label, fields, allocate_records(count, structures), [&](int k) {
        check_record(r, t, fields, RecordScope{});
        store(r, structures(k));
    });
}

void read_weirs(Model& m) {
    std::string label;
    weir_type row;
    std::vector<Field> f = {text(label, kLabelLength), Field(row.from_reach).named("from reach"),
                            Field(row.to_reach).named("to reach"), Field(row.weir_coef).named("weir coefficient")};
    add_month_table(f, row.crest_elev);
    f.push_back(Field(row.crest_length).named("crest length"));
    read_table(m, table::weirs, "number of weirs = ", m.nweirs, m.weir, f,
               [&](const ListReader& r, weir_type& w) {
                   check_ends(m, r, row.from_reach, row.to_reach);
                   w = row;
                   w.outfall = w.to_reach == 0;
                   if (w.outfall) w.crest_elev.fill(kNoCrest);
               });
}

void read_pumps(Model& m) {
    std::string label;
    pump_type row;
    std::vector<Field> f = {text(label, kLabelLength), Field(row.from_reach).named("from reach"),
                            Field(row.to_reach).named("to reach"), Field(row.rate_in).named("pumping-in rate"),
                            Field(row.rate_out).named("pumping-out rate")};
    add_month_table(f, row.in_from_max);
    add_month_table(f, row.in_to_min);
    add_month_table(f, row.out_to_max);
    add_month_table(f, row.out_from_min);
    f.push_back(text(row.pump_text, kTextLength));
    read_table(m, table::pumps, "number of pumps = ", m.npumps, m.pump, f,
               [&](const ListReader& r, pump_type& p) {
                   check_ends(m, r, row.from_reach, row.to_reach);
                   p = row;
                   p.pump_on_in = false;
                   p.pump_on_out = false;
                   p.outfall = p.to_reach == 0;
               });
}

void read_culverts(Model& m) {
    std::string label, col6;
    culvert_type row;
    std::vector<Field> f = {text(label, kLabelLength),
                            Field(row.from_reach).named("from reach"),
                            Field(row.to_reach).named("to reach"),
                            Field(row.invert_elev).named("invert elevation"),
                            Field(row.culvert_col5),
                            text(col6, 0),
                            Field(row.culvert_height).named("culvert height"),
                            Field(row.culvert_coef).named("culvert coefficient"),
                            Field(row.culvert_col9)};
    read_table(m, table::culverts, "number of culverts = ", m.nculverts, m.culvert, f,
               [&](const ListReader& r, culvert_type& c) {
                   check_ends(m, r, row.from_reach, row.to_reach);
                   c = row;
                   c.outfall = c.to_reach == 0;
                   if (c.outfall) c.tailwater = kNoTailwater;
               });
}

// Adds the target of column c; the columns that the check of the input
// files reads too must stand where it looks for them.
void add_gate_column(std::vector<Field>& f, int c, Field target) {
    if (static_cast<int>(f.size()) + 1 != c) throw std::logic_error("gate table columns out of order");
    f.push_back(target);
}

// The first two records of an outfall gate's boundary file (a header, then
// records of a date, year, month and day, and a level), on the next unit.
void read_gate_boundary(Model& m, const ListReader& table, gate_type& g) {
    if (rtrim(g.file_name).empty())
        table.fail("the boundary file name (value " + std::to_string(kGateFileColumn) +
                   ") of a gate to the outfall is empty");
    g.unit = next_unit(m);
    ListReader b = ListReader::open(named_file(g.file_name),
                                    "; " + ListReader::location(table.name(), table.record_line(), 0) + " names it");
    b.set_records_end_at_line(true);
    static constexpr Field::Kind kLevel[] = {Field::Kind::Int, Field::Kind::Int, Field::Kind::Int, Field::Kind::Real};
    read_series_header(b, kLevel, "a record of the file (year, month, day and level)",
                       "the file would lose its first record");
    b.read({Field(g.bc_ymd1(1)), Field(g.bc_ymd1(2)), Field(g.bc_ymd1(3)), Field(g.bc_value1).named("level")});
    check_record_date(b, g.bc_ymd1(1), g.bc_ymd1(2), g.bc_ymd1(3), "year, month, day");
    b.read({Field(g.bc_ymd2(1)), Field(g.bc_ymd2(2)), Field(g.bc_ymd2(3)), Field(g.bc_value2).named("level")});
    check_record_date(b, g.bc_ymd2(1), g.bc_ymd2(2), g.bc_ymd2(3), "year, month, day");
}

void read_gates(Model& m) {
    std::string label;
    gate_type row;
    float open_speed = 0.0f, close_speed = 0.0f;  // per minute
    std::vector<Field> f = {text(label, kLabelLength), Field(row.from_reach).named("from reach")};
    add_gate_column(f, kGateToReachColumn, Field(row.to_reach).named("to reach"));
    f.push_back(Field(row.gate_width).named("gate width"));
    f.push_back(Field(row.sill_elev).named("sill elevation"));
    f.push_back(Field(open_speed).named("opening speed"));
    f.push_back(Field(close_speed).named("closing speed"));
    f.push_back(Field(row.max_opening).named("largest opening"));
    add_month_table(f, row.open_above);
    add_month_table(f, row.open_tail_below);
    add_month_table(f, row.close_below);
    add_gate_column(f, kGateFileColumn, text(row.file_name, kGateFileLength));
    read_table(m, table::gates, "number of gates = ", m.ngates, m.gate, f, [&](const ListReader& r, gate_type& g) {
        check_ends(m, r, row.from_reach, row.to_reach, 2, kGateToReachColumn);
        g = row;
        g.open_rate = open_speed / kSecondsPerMinute;
        g.close_rate = close_speed / kSecondsPerMinute;
        g.opening = 0.0f;
        g.has_bc_file = g.to_reach == 0;
        if (g.has_bc_file) read_gate_boundary(m, r, g);
    });
}

}  // namespace

// The values of a pump or gate record that stand elsewhere than in its
// table (the hot-start file) pass the ranges of the table's columns; `at`
// gives where they stand.
void check_pump(const Model& m, const ListReader& r, const pump_type& p, const PumpColumns& at) {
    check_ends(m, r, p.from_reach, p.to_reach, at.from_reach, at.to_reach);
    auto value = [](int c) { return "value " + std::to_string(c); };
    check_column_value(r, table::pumps, 4, p.rate_in, value(at.rate_in));
    check_column_value(r, table::pumps, 5, p.rate_out, value(at.rate_out));
}

void check_gate(const Model& m, const ListReader& r, const gate_type& g, float open_speed, float close_speed,
                const GateColumns& at) {
    check_ends(m, r, g.from_reach, g.to_reach, at.from_reach, at.to_reach);
    auto value = [](int c) { return "value " + std::to_string(c); };
    check_column_value(r, table::gates, 4, g.gate_width, value(at.width));
    check_column_value(r, table::gates, 6, open_speed, value(at.open_speed));
    check_column_value(r, table::gates, 7, close_speed, value(at.close_speed));
    check_column_value(r, table::gates, 8, g.max_opening, value(at.max_opening));
}

void read_structure_file(Model& m) {
    read_weirs(m);
    read_pumps(m);
    read_culverts(m);
    read_gates(m);
}

}  // namespace tavo

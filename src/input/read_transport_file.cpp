// Water-level boundaries: transport.csv holds one boundary a record, on the
// reach it holds, with a fixed level or a level series of its own.
//
// Every series is positioned here at the first step of the run: its first
// record must lie at or before that step's time, and its window moves
// forward to it, so the level printed at start-up is the level the first
// step takes.
#include <string>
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

// Opens the level series of boundary t, named by the record of `table` just
// read, under the next unit of the counter: reads its header and its first
// two records into the window and checks that a third one follows. The
// series must begin no later than `start`.
void open_level_series(Model& m, trans_type& t, const ListReader& table, double start) {
    const std::string path = named_file(t.file_name);
    ListReader s = ListReader::open(path, "; " + ListReader::location(table.name(), table.record_line(), 0) +
                                              " names it");
    // One record a line: a short line is reported where it stands.
    s.set_records_end_at_line(true);
    static constexpr Field::Kind kLevel[] = {Field::Kind::Int, Field::Kind::Int, Field::Kind::Int, Field::Kind::Real,
                                             Field::Kind::Real};
    read_series_header(s, kLevel, "a record of the series (year, month, day, hour and level)",
                       "the series would lose its first record");
    auto too_short = [&] {
        throw InputError(path + ": a level series needs at least three records (year, month, day, hour, level) "
                                "after its header line");
    };
    LevelRecord first;
    if (!read_level_record(s, first)) too_short();
    const long first_line = s.record_line();
    LevelRecord second = first;
    if (!read_level_record(s, second)) too_short();
    LevelRecord third = second;
    if (!read_level_record(s, third)) too_short();
    s.backspace();  // the window reads it when the time comes
    if (first.time > start)
        throw InputError(ListReader::location(path, first_line, 0) + ": the level series begins at " +
                         level_time_text(first.time) + ", after the first step of the run takes its level at " +
                         level_time_text(start) + "; it must begin no later");
    start_level_window(t, first, second);
    t.unit = next_unit(m);
    m.input_series.insert_or_assign(t.unit, std::move(s));
}

}  // namespace

void read_transport_file(Model& m) {
    ListReader r = open_table(m, table::boundaries, project_dir_note(m));
    // The first step of the run, at the start date's first hour.
    const double start = boundary_time(cal_to_jd(m.start_year, m.start_month, m.start_day), 0.0f);

    // One set of targets for every record, in column order (the kind in
    // column kTransportKindColumn, the series in kTransportFileColumn).
    int seg = 0;
    std::string kind, file, kind2, file2;
    float level = 0.0f;
    Fixed1<float, 21> values;
    std::vector<Field> fields;
    fields.reserve(table::boundaries.values);
    fields.push_back(Field(seg).named("reach"));
    fields.push_back(text(kind, 1).named("kind"));
    fields.push_back(Field(level).named("fixed level"));
    fields.push_back(text(file, kTransportFileLength).named("level series"));
    fields.push_back(text(kind2, 1));
    for (int k = 1; k <= 21; ++k) fields.push_back(Field(values(k)));
    fields.push_back(text(file2, 120));

    read_counted_table(m, r, table::boundaries, "number of tansport files = ", fields,
                       allocate_records(m.ntrans, m.trans), [&](int n) {
        check_reach(m, r, "value 1 (reach)", seg, false);
        trans_type& t = m.trans(n);
        t.seg = seg;
        t.level_kind = kind;
        t.fixed_level = level;
        t.file_name = file;
        t.kind2 = kind2;
        t.bc_values = values;
        t.file2 = file2;
        t.level_from_file = level_from_series(kind);
        if (!t.level_from_file) return;
        if (file.empty()) r.fail("value 4 (level series) is empty: a boundary of kind F takes its level from the series it names");
        open_level_series(m, t, r, start);
    });

    set_boundary_levels(m, start);
    for (int n = 1; n <= m.ntrans; ++n)
        say(m, ListLine() << "trans = " << n << " seg = " << m.trans(n).seg << " elev = " << m.trans(n).bc_level);
    say_empty(m);
}

}  // namespace tavo

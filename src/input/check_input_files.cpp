// The check, at start-up, that every input file the run will open exists
// and can be read (input/check_input_files.h), and the names of the files
// that tables name.
#include "input/check_input_files.h"

#include <array>
#include <filesystem>

#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "input/input.h"
#include "input/input_tables.h"

namespace tavo {

namespace {

// The targets of a table's records: only the naming columns matter here, so
// every value is taken as text (a value of the wrong type is for the
// table's reader to report). One set of targets serves every record, as in
// the readers, so an empty field repeats the previous record's value.
struct TextRecord {
    std::vector<std::string> col;  // col[c] is column c
    std::vector<Field> fields(const TableLayout& t, int name_column, int name_length) {
        col.assign(static_cast<std::size_t>(t.values) + 1, std::string());
        std::vector<Field> f;
        for (int c = 1; c <= t.values; ++c) f.push_back(text(col[c], c == name_column ? name_length : 0));
        return f;
    }
};

// Reads every record of a table that may be absent or empty and collects
// the files that `name_of` builds from a record ("" when the record names
// none).
template <class NameOf>
std::vector<NamedInput> named_in(const Model& m, const TableLayout& t, int name_column, int name_length,
                                 NameOf name_of) {
    std::vector<NamedInput> found;
    ListReader r = open_table(m, t);
    TextRecord rec;
    const std::vector<Field> fields = rec.fields(t, name_column, name_length);
    // The table read as texts: its columns' kinds are for its reader.
    const TableLayout as_texts{t.name, t.values, t.required};
    read_counted_table(r, as_texts, fields, [](int) {}, [&](int) {
        std::string path = name_of(rec.col);
        if (!path.empty()) found.push_back({std::move(path), r.name(), r.record_line()});
    });
    return found;
}

}  // namespace

std::vector<NamedInput> gate_boundary_files(const Model& m) {
    return named_in(m, table::gates, kGateFileColumn, kGateFileLength, [](const auto& col) {
        int to_reach = -1;
        if (!parse_int(col[kGateToReachColumn], to_reach) || to_reach != 0) return std::string();
        return named_file(col[kGateFileColumn]);
    });
}

std::vector<NamedInput> level_series_files(const Model& m) {
    return named_in(m, table::boundaries, kTransportFileColumn, kTransportFileLength,
                                      [](const auto& col) {
                                          return level_from_series(col[kTransportKindColumn])
                                                     ? named_file(col[kTransportFileColumn])
                                                     : std::string();
                                      });
}

std::vector<NamedInput> cell_point_source_files(const Model& m) {
    return named_in(m, table::cell_sources, 3, 120,
                       [&](const auto& col) { return project_file(m, rtrim(col[3])); });
}

std::vector<NamedInput> reach_point_source_files(const Model& m) {
    return named_in(m, table::reach_sources, 2, 120, [](const auto& col) { return named_file(col[2]); });
}

std::string polygon_cell_list_file(const Model& m, std::string_view polygon_name) {
    return project_file(m, "outputpolygon_" + std::string(rtrim(polygon_name)) + ".csv");
}

std::vector<NamedInput> polygon_cell_lists(const Model& m) {
    return named_in(m, table::polygons, 1, 60,
                       [&](const auto& col) { return polygon_cell_list_file(m, col[1]); });
}

std::string parameter_record_file(const Model& m) { return std::string(rtrim(m.project_dir)) + "/modelparams.csv"; }

std::string hotstart_input_file(const Model& m) { return std::string(rtrim(m.project_dir)) + "/hotstart.txt"; }

bool hotstart_present(const Model& m) {
    std::error_code ec;
    return std::filesystem::exists(hotstart_input_file(m), ec);
}

void check_input_files(const Model& m) {
    const std::string dir_note = project_dir_note(m);
    for (const TableLayout& t : project_tables()) {
        const std::string path = project_file(m, t.name);
        if (t.required)
            ListReader::open(path, dir_note);
        else
            ListReader::open_optional(path);
    }

    // The forcing series: the evaporation, solar and temperature files by
    // the names the parameter record gives, rainfall.csv in the project.
    const std::string record_note =
        "; " + parameter_record_file(m) + " names it, relative to the folder the program is started in";
    ListReader::open(named_file(m.evap_file), record_note);
    ListReader::open(project_file(m, "rainfall.csv"), dir_note);
    if (m.advanced_wq && m.daily_solar) ListReader::open(named_file(m.solar_file), record_note);
    if (m.advanced_wq && m.daily_temperature) ListReader::open(named_file(m.temp_file), record_note);

    if (hotstart_present(m)) ListReader::open(hotstart_input_file(m));

    for (auto list : {gate_boundary_files, level_series_files, cell_point_source_files, reach_point_source_files,
                      polygon_cell_lists})
        for (const NamedInput& f : list(m))
            ListReader::open(f.path, "; " + ListReader::location(f.table, f.line, 0) + " names it");
}

}  // namespace tavo

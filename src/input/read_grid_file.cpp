// The grid table TavoGrid.csv, the optional area adjustments by land-use
// band, and the flow lines. The grid table fixes the extent of the cell array
// and the number of records every later per-cell table holds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "input/input.h"
#include "input/input_tables.h"

namespace tavo {

namespace {

// The column of TavoGrid.csv called `name`.
consteval int grid_column(std::string_view name) { return column_named(columns::kGrid, name); }

// The 24 values of a grid record, each member named as its column. The
// same targets serve every record of both passes, so an empty field
// repeats what the previous record held.
struct GridRecord {
    std::string name, zone, reach_flag, canal_flag, res_flag, excluded, spare_14, spare_21, spare_22;
    int i = 0, j = 0, spare_11 = 0, spare_12 = 0, flux_code = 0, spare_17 = 0, spare_18 = 0, spare_24 = 0;
    float spare_9 = 0.0f, alt_area = 0.0f, spare_15 = 0.0f, spare_16 = 0.0f, elev = 0.0f, spare_20 = 0.0f,
          area = 0.0f;

    std::vector<Field> fields() {
        return in_column_order(table::grid, {
            {grid_column("name"), text(name, 10)},
            {grid_column("i"), Field(i).named("i")},
            {grid_column("j"), Field(j).named("j")},
            {grid_column("zone"), text(zone, 1)},
            {grid_column("reach_flag"), text(reach_flag, 1)},
            {grid_column("canal_flag"), text(canal_flag, 1)},
            {grid_column("res_flag"), text(res_flag, 1)},
            {grid_column("excluded"), text(excluded, 2)},
            {grid_column("spare_9"), Field(spare_9)},
            {grid_column("alt_area"), Field(alt_area).named("second area")},
            {grid_column("spare_11"), Field(spare_11)},
            {grid_column("spare_12"), Field(spare_12)},
            {grid_column("flux_code"), Field(flux_code).named("land-use code")},
            {grid_column("spare_14"), text(spare_14, 5)},
            {grid_column("spare_15"), Field(spare_15)},
            {grid_column("spare_16"), Field(spare_16)},
            {grid_column("spare_17"), Field(spare_17)},
            {grid_column("spare_18"), Field(spare_18)},
            {grid_column("elev"), Field(elev).named("elevation")},
            {grid_column("spare_20"), Field(spare_20)},
            {grid_column("spare_21"), text(spare_21, 30)},
            {grid_column("spare_22"), text(spare_22, 80)},
            {grid_column("area"), Field(area).named("area")},
            {grid_column("spare_24"), Field(spare_24)},
        });
    }
};


// Factor of area_adj for a land-use code, 0 when its code is not adjusted.
// Urban code 221 has a factor of its own within the 200 band.
int area_band(int flux_code) {
    if (flux_code == 221) return 3;
    if (flux_code >= 100 && flux_code <= 199) return 1;
    if (flux_code >= 200 && flux_code <= 299) return 2;
    if (flux_code >= 300 && flux_code <= 899) return flux_code / 100 + 1;
    return 0;
}

}  // namespace

void check_listed_cell(const Model& m, const ListReader& r, int i, int j) {
    check_cell(m, r, i, j);
    if (m.cell_listed(i, j) == 0) r.fail("cell " + cell_text(i, j) + " is not listed in TavoGrid.csv");
}

void area_adjustment(Model& m) {
    const std::string name = project_file(m, "area_adjustments.csv");
    if (!file_exists(name)) {
        say(m, "No area_adjustment file found");
        return;
    }
    say(m, "Area adjustment file exists - adjusting areas");
    ListReader r = open_table_file(name, table::area_adjustments);
    read_header(r, table::area_adjustments);
    int band = 0;
    float factor = 0.0f;
    long line[10] = {};
    const std::vector<Field> fields =
        in_column_order(table::area_adjustments,
                        {{column_named(columns::kAreaAdjustments, "band"), Field(band)},
                         {column_named(columns::kAreaAdjustments, "factor"), Field(factor).named("area factor")}});
    read_records(r, table::area_adjustments, fields, 9, "one factor for each of the nine land-use bands", [&](int n) {
        // A factor scales areas, so it must leave them areas.
        check_record(r, table::area_adjustments, fields, RecordScope{});
        m.area_adj(n) = factor;
        line[n] = r.line_number();
    });

    // Every grid record, the cells of the run and the excluded ones alike.
    for (int k = 1; k <= m.ncells; ++k) {
        const int i = m.cell_ij(1, k), j = m.cell_ij(2, k);
        cell_par_type& cp = m.cell_par(i, j);
        const int b = area_band(cp.flux_code);
        if (b == 0) continue;
        const float read = cp.area;
        cp.area = cp.area * m.area_adj(b);
        if (!std::isfinite(cp.area) || (read > 0.0f && !(cp.area > 0.0f)))
            throw InputError(ListReader::location(name, line[b], 0) + ": area factor " + std::to_string(b) + " (" +
                             shortest(m.area_adj(b)) + ") turns the area " + shortest(read) + " sq ft of cell " +
                             cell_text(i, j) + " into " + shortest(cp.area) + ", which is no area");
    }
}

namespace {

// A grid record as the grid keeps it, with the line it stands on.
struct GridCell {
    int i, j;
    bool drains_to_reach, has_canal, drains_to_res, excluded;
    int flux_code;
    float elev, alt_area, area;
    long line;
};

// A basin's outline leaves holes in its grid, never most of it: an extent of
// more than this many times the listed cells is a mistyped index.
constexpr std::uint64_t kMaxGridPerListedCell = 100;

std::string bytes_text(double bytes) {
    static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB", "PB"};
    int u = 0;
    while (bytes >= 1000.0 && u < 5) {
        bytes /= 1000.0;
        ++u;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, u == 0 ? "%.0f %s" : "%.1f %s", bytes, units[u]);
    return buf;
}

// The extent that the largest indices give must be one the run can hold and
// that a basin's grid could be; otherwise the records that set it are named
// before anything is allocated.
void check_grid_extent(const Model& m, const std::string& table, const GridCell& widest_i, const GridCell& widest_j) {
    const std::uint64_t elements = static_cast<std::uint64_t>(m.num_i) * static_cast<std::uint64_t>(m.num_j);
    const double bytes = static_cast<double>(elements) * static_cast<double>(grid_bytes_per_cell());
    const std::uint64_t memory = machine_memory_bytes();
    const bool sparse = elements > kMaxGridPerListedCell * static_cast<std::uint64_t>(m.ncells);
    const bool too_big = memory > 0 && bytes > 0.5 * static_cast<double>(memory);
    if (!sparse && !too_big) return;
    std::string where = ListReader::location(table, widest_i.line, 0) + ": cell " + cell_text(widest_i.i, widest_i.j);
    if (widest_i.line == widest_j.line)
        where += ", the largest i and j of the table, makes";
    else
        where += ", the largest i of the table, and cell " + cell_text(widest_j.i, widest_j.j) + " on line " +
                 std::to_string(widest_j.line) + ", the largest j, make";
    std::string why = "a grid of " + std::to_string(m.num_i) + " by " + std::to_string(m.num_j) + " cells, " +
                      std::to_string(elements) + " for the " + std::to_string(m.ncells) + " cells listed";
    if (sparse) why += " (a grid may hold at most " + std::to_string(kMaxGridPerListedCell) + " times its listed cells)";
    why += ", whose arrays would take " + bytes_text(bytes);
    if (too_big) why += ", more than half of the machine's " + bytes_text(static_cast<double>(memory));
    throw InputError(where + " " + why + " (check the largest i and j)");
}

}  // namespace

void read_grid_file(Model& m) {
    m.num_i = 0;
    m.num_j = 0;
    m.ncells = 0;

    // The records are kept as read; the grid is sized once the largest
    // indices are known.
    ListReader r = open_table(m, table::grid);
    GridRecord g;
    const std::vector<Field> grid_fields = g.fields();
    std::vector<GridCell> cells;
    read_counted_table(r, table::grid, grid_fields, [&](int n) { cells.reserve(static_cast<std::size_t>(n)); },
                       [&](int) {
                           // A simulated cell's area holds its water; the second area
                           // sets the width of a reservoir cell's exchange with the
                           // aquifer.
                           RecordScope scope;
                           scope.simulated = g.excluded != "Y";
                           check_record(r, table::grid, grid_fields, scope);
                           cells.push_back({g.i, g.j, g.reach_flag == "Y", g.canal_flag == "Y",
                                            g.res_flag == "Y", g.excluded == "Y", g.flux_code, g.elev,
                                            g.alt_area, g.area, r.line_number()});
                       });

    // A grid without cells leaves nothing to simulate; the per-cell tables
    // would be the first to show it, far from its cause.
    if (cells.empty())
        throw InputError(r.name() + ": the table holds no cell record after its header; list every cell of the "
                                    "grid, one a line");

    // The extent is the largest index present.
    m.ncells = static_cast<int>(cells.size());
    const GridCell* widest_i = nullptr;
    const GridCell* widest_j = nullptr;
    for (const GridCell& c : cells) {
        if (c.i > m.num_i) {
            m.num_i = c.i;
            widest_i = &c;
        }
        if (c.j > m.num_j) {
            m.num_j = c.j;
            widest_j = &c;
        }
    }
    say(m, ListLine() << "num i = " << m.num_i);
    say(m, ListLine() << "num j =" << m.num_j);
    say(m, ListLine() << "ncells = " << m.ncells);
    if (m.ncells > 0) check_grid_extent(m, r.name(), *widest_i, *widest_j);

    try {
        allocate_grid(m, m.num_i, m.num_j);
        m.cell_listed.allocate(m.num_i, m.num_j);
        m.cell_ij.allocate(2, m.ncells);
    } catch (const std::exception&) {  // bad_alloc or length_error
        throw InputError(r.name() + ": a grid of " + std::to_string(m.num_i) + " by " + std::to_string(m.num_j) +
                         " cells is too large to hold (check the largest i and j)");
    }

    for (int k = 1; k <= m.ncells; ++k) {
        const GridCell& c = cells[static_cast<std::size_t>(k - 1)];
        // Every per-cell table holds one record for each grid record, so a
        // cell listed twice would need two records in each of them.
        if (const int first = m.cell_listed(c.i, c.j); first != 0)
            throw InputError(ListReader::location(r.name(), c.line, 0) + ": cell " + cell_text(c.i, c.j) +
                             " is listed again (first on line " + std::to_string(first) + "); list each cell once");
        m.cell_ij(1, k) = c.i;
        m.cell_ij(2, k) = c.j;
        m.cell_listed(c.i, c.j) = static_cast<int>(c.line);
        cell_par_type& cp = m.cell_par(c.i, c.j);
        if (c.drains_to_reach) cp.reach_flag = true;
        if (c.has_canal) cp.canal_flag = true;
        if (c.drains_to_res) cp.res_flag = true;
        cp.active = !c.excluded;
        cp.flux_code = c.flux_code;
        cp.elev = c.elev;
        cp.alt_area = c.alt_area;
        cp.area = c.area;
    }

    // Largest area as read; the small-cell rule measures against it.
    m.max_area = 0.0f;
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i)
            if (m.cell_par(i, j).active) m.max_area = std::max(m.max_area, m.cell_par(i, j).area);

    area_adjustment(m);

    // Flow lines: the downstream cell of each cell, 0 where the cell drains
    // to a reach or reservoir.
    ListReader f = open_table(m, table::flow_lines);
    read_header(f, table::flow_lines);
    int id = 0, name_id = 0, i = 0, j = 0, to_row = 0, to_col = 0;
    constexpr int to_row_column = column_named(columns::kFlowLines, "to_row");
    constexpr int to_col_column = column_named(columns::kFlowLines, "to_col");
    const std::vector<Field> fields =
        in_column_order(table::flow_lines, {{column_named(columns::kFlowLines, "id"), Field(id)},
                                            {column_named(columns::kFlowLines, "name_id"), Field(name_id)},
                                            {column_named(columns::kFlowLines, "i"), Field(i).named("i")},
                                            {column_named(columns::kFlowLines, "j"), Field(j).named("j")},
                                            {to_row_column, Field(to_row).named("to_row")},
                                            {to_col_column, Field(to_col).named("to_col")}});
    read_records(f, table::flow_lines, fields, m.ncells, kOneForEachCell, [&](int) {
        check_listed_cell(m, f, i, j);
        cell_par_type& cp = m.cell_par(i, j);
        // A target is a cell of the grid, or (0, 0) for none: a cell that
        // drains to a reach or a reservoir.
        const std::string cell = "cell " + cell_text(i, j);
        if (to_row < 0 || to_row > m.num_i)
            f.fail(cell + ": " + out_of_range(column_text(table::flow_lines, to_row_column), "0 to " + std::to_string(m.num_i),
                                              std::to_string(to_row)));
        const std::string cols = to_row == 0 ? "0 where `to_row` is 0" : "1 to " + std::to_string(m.num_j);
        if (to_row == 0 ? to_col != 0 : (to_col < 1 || to_col > m.num_j))
            f.fail(cell + ": " + out_of_range(column_text(table::flow_lines, to_col_column), cols, std::to_string(to_col)));
        cp.to_row = to_row;
        cp.to_col = to_col;
    });
}

}  // namespace tavo

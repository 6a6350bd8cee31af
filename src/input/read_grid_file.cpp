// The grid table TavoGrid.csv, the optional area adjustments by land-use
// band, and the flow lines. The grid table fixes the extent of the cell array
// and the number of records every later per-cell table holds.
#include <algorithm>
#include <exception>
#include <string>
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

// The 24 values of a grid record. The same targets serve every record of
// both passes, so an empty field repeats what the previous record held.
struct GridRecord {
    std::string name, col4, drains_to_reach, has_canal, drains_to_res, excluded, col14, col21, col22;
    int i = 0, j = 0, col11 = 0, col12 = 0, flux_code = 0, col17 = 0, col18 = 0, col24 = 0;
    float col9 = 0.0f, alt_area = 0.0f, col15 = 0.0f, col16 = 0.0f, elev = 0.0f, col20 = 0.0f, area = 0.0f;

    std::vector<Field> fields() {
        return {text(name, 10),
                Field(i).named("i"),
                Field(j).named("j"),
                text(col4, 1),
                text(drains_to_reach, 1),
                text(has_canal, 1),
                text(drains_to_res, 1),
                text(excluded, 2),
                Field(col9),
                Field(alt_area).named("second area"),
                Field(col11),
                Field(col12),
                Field(flux_code).named("land-use code"),
                text(col14, 5),
                Field(col15),
                Field(col16),
                Field(col17),
                Field(col18),
                Field(elev).named("elevation"),
                Field(col20),
                text(col21, 30),
                text(col22, 80),
                Field(area).named("area"),
                Field(col24)};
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
    ListReader r = ListReader::open(name);
    r.skip();
    int band = 0;
    for (int n = 1; n <= 9; ++n) r.read({Field(band), Field(m.area_adj(n)).named("area factor")});

    // Once per grid record: a cell listed twice is adjusted twice.
    for (int k = 1; k <= m.ncells; ++k) {
        cell_par_type& cp = m.cell_par(m.cell_ij(1, k), m.cell_ij(2, k));
        const int b = area_band(cp.flux_code);
        if (b > 0) cp.area = cp.area * m.area_adj(b);
    }
}

void read_grid_file(Model& m) {
    m.num_i = 0;
    m.num_j = 0;
    m.ncells = 0;

    ListReader r = ListReader::open(project_file(m, "TavoGrid.csv"));
    r.skip();

    // Counting pass: the extent is the largest index present.
    GridRecord g;
    const std::vector<Field> fields = g.fields();
    while (r.read_or_eof(fields)) {
        if (g.i < 1) r.fail("cell index i must be 1 or more, found " + std::to_string(g.i));
        if (g.j < 1) r.fail("cell index j must be 1 or more, found " + std::to_string(g.j));
        ++m.ncells;
        m.num_i = std::max(m.num_i, g.i);
        m.num_j = std::max(m.num_j, g.j);
    }
    say(m, ListLine() << "num i = " << m.num_i);
    say(m, ListLine() << "num j =" << m.num_j);
    say(m, ListLine() << "ncells = " << m.ncells);

    // An index typed with extra digits asks for a grid that cannot be held.
    try {
        allocate_grid(m, m.num_i, m.num_j);
        m.cell_listed.allocate(m.num_i, m.num_j);
        m.cell_ij.allocate(2, m.ncells);
    } catch (const std::exception&) {  // bad_alloc or length_error
        throw InputError(r.name() + ": a grid of " + std::to_string(m.num_i) + " by " + std::to_string(m.num_j) +
                         " cells is too large to hold (check the largest i and j)");
    }

    r.rewind();
    r.skip();
    for (int k = 1; k <= m.ncells; ++k) {
        r.read(fields);
        // The second area sets the width of a reservoir cell's exchange
        // with the aquifer.
        if (!(g.alt_area >= 0.0f))
            r.fail("second area must be 0 or more sq ft, found " + shortest(g.alt_area));
        m.cell_ij(1, k) = g.i;
        m.cell_ij(2, k) = g.j;
        m.cell_listed(g.i, g.j) = 1;
        cell_par_type& cp = m.cell_par(g.i, g.j);
        // The flags are only ever raised: a cell listed twice keeps a flag
        // that either record set.
        if (g.drains_to_reach == "Y") cp.reach_flag = true;
        if (g.has_canal == "Y") cp.canal_flag = true;
        if (g.drains_to_res == "Y") cp.res_flag = true;
        cp.active = g.excluded != "Y";
        cp.flux_code = g.flux_code;
        cp.elev = g.elev;
        cp.alt_area = g.alt_area;
        cp.area = g.area;
    }

    // Largest area as read; the small-cell rule measures against it.
    m.max_area = 0.0f;
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i)
            if (m.cell_par(i, j).active) m.max_area = std::max(m.max_area, m.cell_par(i, j).area);

    area_adjustment(m);

    // Flow lines: the downstream cell of each cell, 0 where the cell drains
    // to a reach or reservoir.
    ListReader f = ListReader::open(project_file(m, "flowlines.csv"));
    f.skip();
    int id1 = 0, id2 = 0, i = 0, j = 0, to_row = 0, to_col = 0;
    for (int k = 1; k <= m.ncells; ++k) {
        f.read({Field(id1), Field(id2), Field(i).named("i"), Field(j).named("j"), Field(to_row).named("to_row"),
                Field(to_col).named("to_col")});
        check_listed_cell(m, f, i, j);
        cell_par_type& cp = m.cell_par(i, j);
        if (to_row < 0 || to_row > m.num_i)
            f.fail("to_row " + std::to_string(to_row) + " of cell " + cell_text(i, j) + " must lie in 0.." +
                   std::to_string(m.num_i));
        if (to_col < 0 || to_col > m.num_j)
            f.fail("to_col " + std::to_string(to_col) + " of cell " + cell_text(i, j) + " must lie in 0.." +
                   std::to_string(m.num_j));
        cp.to_row = to_row;
        cp.to_col = to_col;
    }
}

}  // namespace tavo

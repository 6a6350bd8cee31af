// The last step of the input: links and checks that need more than one
// table. Reach and reservoir cells take the reach or reservoir their lines
// name (a reach cell without a line ends the run), the aquifer its face
// conductances, cells too small for the aquifer step the small-cell rule,
// reaches and reservoirs their rain gauges; output/CHK_celltypes.txt lists
// every active cell.
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "input/input.h"
#include "input/input_tables.h"

namespace tavo {

namespace {

// Reach and reservoir cells end a flow path: they drain to the reach or
// reservoir of the last reach-cell or reservoir-cell line that names them.
void link_receiving_cells(Model& m) {
    constexpr int reach_flag_column = column_named(columns::kGrid, "reach_flag");
    Array2<int> reach_line(m.num_i, m.num_j), res_line(m.num_i, m.num_j);
    for (int k = 1; k <= m.nreachgrid; ++k) reach_line(m.reachgrid(k).i, m.reachgrid(k).j) = k;
    for (int k = 1; k <= m.nresgrid; ++k) res_line(m.resgrid(k).i, m.resgrid(k).j) = k;
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            cell_par_type& cp = m.cell_par(i, j);
            if (!cp.active) continue;
            if (cp.reach_flag) {
                // Without a line it would drain to no reach at all.
                if (reach_line(i, j) == 0)
                    throw InputError(
                        ListReader::location(project_file(m, table::grid.name), m.cell_listed(i, j), 0) + ": cell " +
                        cell_text(i, j) + " drains to a reach (column " + std::to_string(reach_flag_column) +
                        ", " + column_at(table::grid, reach_flag_column).name +
                        ", is Y), but no record of " + project_file(m, table::reach_cells.name) +
                        " names it, so its water would reach no reach; give it a record there naming its reach");
                cp.to_row = 0;
                cp.to_col = 0;
                cp.to_reach = m.reachgrid(reach_line(i, j)).reach_no;
            }
            if (cp.res_flag) {
                cp.to_row = 0;
                cp.to_col = 0;
                if (res_line(i, j) > 0) cp.to_res = m.resgrid(res_line(i, j)).res_id;
            }
        }
    }
}


// Harmonic mean of the conductivities on the two sides of a face; a side
// that does not conduct closes the face.
float face_conductance(float kh1, float kh2) {
    if (kh1 == 0.0f || kh2 == 0.0f) return 0.0f;
    return 2.0f / (1.0f / kh1 + 1.0f / kh2);
}

void face_conductances(Model& m) {
    m.kx_face.allocate(m.num_i, m.num_j);
    m.ky_face.allocate(m.num_i, m.num_j);
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j - 1; ++j) m.ky_face(i, j) = 0.0f;
        for (int j = 1; j <= m.num_j - 1; ++j) {
            const cell_par_type& a = m.cell_par(i, j);
            const cell_par_type& b = m.cell_par(i, j + 1);
            if (a.active && b.active) m.ky_face(i, j) = face_conductance(a.kh, b.kh);
        }
    }
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 2; i <= m.num_i; ++i) {
            const cell_par_type& a = m.cell_par(i - 1, j);
            const cell_par_type& b = m.cell_par(i, j);
            m.kx_face(i, j) = (a.active && b.active) ? face_conductance(a.kh, b.kh) : 0.0f;
        }
    }
}

// A cell much smaller than the largest (an edge cell cut by the basin
// boundary) would make the explicit aquifer step unstable: it counts as half
// the largest cell, and its canal is lengthened to keep the canal's share of
// the cell.
void small_cell_rule(Model& m) {
    if (!(m.max_area > 0.0f)) return;
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            cell_par_type& cp = m.cell_par(i, j);
            if (!cp.active) continue;
            const float r = cp.area / m.max_area;
            if (r < 0.05f) {
                cp.area = 0.5f * m.max_area;
                if (cp.canal_flag) cp.can_len = 0.05f * cp.can_len / r;
            }
        }
    }
}

void reservoir_gauges(Model& m) {
    if (m.nres <= 0) return;
    for (int r = 1; r <= m.nres; ++r) {
        res_par_type& rs = m.res_par(r);
        rs.icolrf = m.num_rainfall_ids > 0 ? 1 : 0;  // 0: no gauge, no rain
        rs.rep_cell(1) = m.nresgrid > 0 ? m.resgrid(1).i : 0;
        rs.rep_cell(2) = m.nresgrid > 0 ? m.resgrid(1).j : 0;
    }
    for (int k = 1; k <= m.nresgrid; ++k) {
        const resgrid_type& g = m.resgrid(k);
        auto it = m.resmap.find(g.res_id);
        if (it == m.resmap.end()) continue;
        res_par_type& rs = m.res_par(it->second);
        const int gauge = m.cell_par(g.i, g.j).icolrf;
        if (gauge > 0) {
            rs.icolrf = gauge;
        } else {
            say(m, ListLine() << "warning: reservoir" << g.res_id << "lies on cell" << g.i << g.j
                              << "that has no rain gauge; it keeps gauge" << rs.icolrf);
        }
        rs.rep_cell(1) = g.i;
        rs.rep_cell(2) = g.j;
    }
}

}  // namespace

void write_cell_types_check_file(Model& m) {
    next_unit(m);
    OutputFile f = create_output(project_file(m, "output/CHK_celltypes.txt"));
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_par_type& cp = m.cell_par(i, j);
            if (!cp.active) continue;
            f << (ListLine() << i << j << (cp.feature == '\0' ? ' ' : cp.feature) << cp.reach_flag << cp.res_flag
                             << cp.canal_flag << cp.to_row << cp.to_col << cp.to_reach << cp.to_res)
                     .str()
              << '\n';
        }
    }
    f.close();
}

void derive_cell_links(Model& m) {
    link_receiving_cells(m);
    face_conductances(m);
    small_cell_rule(m);
    assign_reach_gauges(m);
    reservoir_gauges(m);
}

}  // namespace tavo

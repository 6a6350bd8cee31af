// Flow paths: where the runoff of each cell goes, resolved once at start-up
// from the downstream pointers of the cell tables. A canal cell follows its
// path to the first reach or reservoir cell and drains there through its
// outlet; a cell without a feature follows its path to the first canal
// cell, or else to the reach or reservoir it reaches, and its runoff goes
// there every sub-step (surface_water_routing). Cells of the other kinds
// drain to their own reach, reservoir or canal.
//
// The walks are written to the check files output/CHK_flowrouteCcell.txt and
// output/CHK_flowrouteFcell.txt, the resolved receivers to
// output/CHK_flowroute.txt. A path that closes on itself, or (for a cell
// without a feature) ends at a cell that passes its water nowhere, is
// listed in output/FlowPath_Errors.txt and stops the run once every cell has
// been walked.
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "input/input_tables.h"
#include "water/water.h"

namespace tavo {

namespace {

// The report of flow-path errors, opened at the first error.
struct FlowPathReport {
    bool opened = false;
    std::string file_name, directory;
    OutputFile file;
    Array1<int> path_i, path_j;
};

// A cell that the grid table does not list carries the zero character as
// its feature; the check files show it as a blank.
char feature_char(char f) { return f == '\0' ? ' ' : f; }

bool points_nowhere(int ni, int nj) { return ni == 0 || nj == 0; }

// Feature of the cell a pointer names; blank for a 0 pointer.
char feature_at(const Model& m, int ni, int nj) {
    return points_nowhere(ni, nj) ? ' ' : feature_char(m.cell_par(ni, nj).feature);
}

void write_step(std::ostream& f, const Model& m, int i, int j, int ni, int nj) {
    f << (ListLine() << i << j << "->" << ni << nj << " " << feature_at(m, ni, nj)).str() << '\n';
}

// Cells of the given kind that drain to a reach or reservoir point at no
// downstream cell.
void clear_resolved_pointers(Model& m, char feature) {
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            cell_par_type& cp = m.cell_par(i, j);
            if (cp.feature == feature && (cp.to_res > 0 || cp.to_reach > 0)) {
                cp.to_row = 0;
                cp.to_col = 0;
            }
        }
    }
}

void write_processing(std::ostream& f, const cell_par_type& cp, int i, int j) {
    f << '\n' << (ListLine() << "processing: " << i << j << " " << feature_char(cp.feature)).str() << '\n';
}

// Lists, in the report, the closed loop (or the dead end) on the path of
// cell (i, j).
void detect_flowpath_errors(Model& m, int i, int j, FlowPathReport& report) {
    if (!report.opened) {
        next_unit(m);
        report.file_name = "FlowPath_Errors.txt";
        report.directory = project_file(m, "output/");
        report.file = create_output(report.directory + report.file_name);
        report.opened = true;
        // Any walk visits each cell at most once before it repeats one.
        report.path_i.allocate(m.num_i * m.num_j + 2);
        report.path_j.allocate(m.num_i * m.num_j + 2);
    }
    OutputFile& f = report.file;
    report.path_i(1) = i;
    report.path_j(1) = j;
    for (int n = 1;; ++n) {
        const cell_par_type& cp = m.cell_par(report.path_i(n), report.path_j(n));
        const int ni = cp.to_row, nj = cp.to_col;
        if (points_nowhere(ni, nj)) {
            // The path stops at a cell that passes its water nowhere.
            f << '\n' << (ListLine() << "following cells end at a cell without a downstream cell").str() << '\n';
            for (int q = 1; q <= n; ++q) f << (ListLine() << report.path_i(q) << report.path_j(q)).str() << '\n';
            return;
        }
        report.path_i(n + 1) = ni;
        report.path_j(n + 1) = nj;
        for (int p = n; p >= 1; --p) {
            if (report.path_i(p) == ni && report.path_j(p) == nj) {
                f << '\n' << (ListLine() << "following cells form closed loop").str() << '\n';
                for (int q = p; q <= n + 1; ++q)
                    f << (ListLine() << report.path_i(q) << report.path_j(q)).str() << '\n';
                return;
            }
        }
    }
}

// Warns of every active cell whose water the resolved paths send nowhere:
// a canal cell without an outlet keeps its water, and runoff that reaches
// no canal, reach or reservoir leaves the basin.
void warn_unrouted_cells(Model& m) {
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_par_type& cp = m.cell_par(i, j);
            if (!cp.active) continue;
            if (holds_canal(cp)) {
                if (!has_canal_outlet(cp))
                    say(m, "warning: canal cell " + cell_text(i, j) +
                               " drains to no reach or reservoir: its outlet stays closed and its water stays in "
                               "the canal");
            } else if (drains_over_land(cp)) {
                const bool to_canal = cp.to_row > 0 && cp.to_col > 0 && takes_runoff(m.cell_par(cp.to_row, cp.to_col));
                if (cp.to_res == 0 && cp.to_reach == 0 && !to_canal)
                    say(m, "warning: the runoff of cell " + cell_text(i, j) +
                               " reaches no canal, reach or reservoir and leaves the basin");
            }
        }
    }
}

}  // namespace

void init_cellset2(Model& m) {
    const int limit = m.num_i * m.num_j + 10;
    bool error = false;
    int failed = 0, first_i = 0, first_j = 0;
    FlowPathReport report;
    auto report_error = [&](std::ostream& f, int i, int j) {
        f << (ListLine() << " processing error for cell: " << i << j).str() << '\n';
        detect_flowpath_errors(m, i, j, report);
        error = true;
        if (failed++ == 0) {
            first_i = i;
            first_j = j;
        }
    };

    next_unit(m);
    OutputFile f = create_output(project_file(m, "output/CHK_flowrouteCcell.txt"));
    // Canal cells take the reach or reservoir at the end of their path.
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            cell_par_type& cp = m.cell_par(i, j);
            if (cp.feature != 'C') continue;
            write_processing(f, cp, i, j);
            if (cp.to_reach > 0 || cp.to_res > 0) continue;
            int ni = cp.to_row, nj = cp.to_col;
            write_step(f, m, i, j, ni, nj);
            if (points_nowhere(ni, nj)) continue;  // no receiver
            for (int k = 1;; ++k) {
                if (k > limit) {
                    report_error(f, i, j);
                    break;
                }
                const cell_par_type& n = m.cell_par(ni, nj);
                if (n.to_reach > 0) {
                    cp.to_reach = n.to_reach;
                    f << (ListLine() << "going to reach " << n.to_reach).str() << '\n';
                    break;
                }
                if (n.to_res > 0) {
                    cp.to_res = n.to_res;
                    f << (ListLine() << "going to reser " << n.to_res).str() << '\n';
                    break;
                }
                write_step(f, m, ni, nj, n.to_row, n.to_col);
                if (points_nowhere(n.to_row, n.to_col)) break;  // no receiver
                ni = n.to_row;  // n stays the cell just left
                nj = n.to_col;
            }
        }
    }
    clear_resolved_pointers(m, 'C');
    f.close();

    // Cells without a feature drain to the first canal cell on their path,
    // or else to the reach or reservoir their path reaches. A path that
    // stops before either is an error, like a closed loop.
    f = create_output(project_file(m, "output/CHK_flowrouteFcell.txt"));
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            cell_par_type& cp = m.cell_par(i, j);
            if (cp.feature != 'F') continue;
            write_processing(f, cp, i, j);
            if (cp.to_res > 0 || cp.to_reach > 0) {
                cp.to_row = 0;
                cp.to_col = 0;
                continue;
            }
            int ni = cp.to_row, nj = cp.to_col;
            write_step(f, m, i, j, ni, nj);
            if (points_nowhere(ni, nj)) {
                report_error(f, i, j);
                continue;
            }
            for (int k = 1;; ++k) {
                if (k > limit) {
                    report_error(f, i, j);
                    break;
                }
                const cell_par_type& n = m.cell_par(ni, nj);
                if (n.canal_flag) {
                    cp.to_row = ni;
                    cp.to_col = nj;
                    f << (ListLine() << feature_char(n.feature) << ni << nj).str() << '\n';
                    break;
                }
                if (n.reach_flag) {
                    cp.to_reach = n.to_reach;
                    f << (ListLine() << feature_char(n.feature) << n.to_reach).str() << '\n';
                    break;
                }
                if (n.res_flag) {
                    cp.to_res = n.to_res;
                    f << (ListLine() << feature_char(n.feature) << n.to_res).str() << '\n';
                    break;
                }
                write_step(f, m, ni, nj, n.to_row, n.to_col);
                if (points_nowhere(n.to_row, n.to_col)) {
                    report_error(f, i, j);
                    break;
                }
                ni = n.to_row;  // n stays the cell just left
                nj = n.to_col;
            }
        }
    }
    clear_resolved_pointers(m, 'F');
    f.close();

    say(m, "Finished flow path check");

    f = create_output(project_file(m, "output/CHK_flowroute.txt"));
    f << " i j type to_row  to_col  to_reach to_res\n";
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_par_type& cp = m.cell_par(i, j);
            if (!cp.active) continue;
            std::string line = fmt_i(i, 5) + fmt_i(j, 5) + "  " + feature_char(cp.feature) + fmt_i(cp.to_row, 5) +
                               fmt_i(cp.to_col, 5) + fmt_i(cp.to_reach, 5) + fmt_i(cp.to_res, 5);
            if (cp.to_reach == 0 && cp.to_res == 0) {
                line += "  ";
                line += feature_at(m, cp.to_row, cp.to_col);
            }
            f << line << '\n';
        }
    }
    f.close();

    if (error) {
        say(m, "WARNING......................");
        say(m, "Flowpath errors have been detected");
        say(m, ListLine() << "Errors are listed in file: " << report.file_name);
        say(m, ListLine() << "Located in directory: " << report.directory);
        say(m, "Please open file to find problem cells");
        report.file.close();
        const std::string first = "cell (" + std::to_string(first_i) + ", " + std::to_string(first_j) + ")";
        throw StopRun("flow path errors at start-up: " +
                      (failed == 1 ? "the path of " + first + " closes on itself or ends"
                                   : "the paths of " + std::to_string(failed) + " cells, the first of them " + first +
                                         ", close on themselves or end") +
                      " at a cell without a receiver; see " + report.directory + report.file_name);
    }
    warn_unrouted_cells(m);
}

}  // namespace tavo

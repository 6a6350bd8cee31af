#include <iterator>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "input/input_tables.h"
#include "water/water.h"

namespace tavo {

namespace {

// A series is positioned at its first record on or after the start date,
// comparing whole calendar dates.
bool reaches_start(const Model& m, int y, int mo, int d) {
    if (y != m.start_year) return y > m.start_year;
    if (mo != m.start_month) return mo > m.start_month;
    return d >= m.start_day;
}

std::string start_text(const Model& m) { return date_of(m.start_year, m.start_month, m.start_day); }

// A series without a record of the start date starts the run later than
// the modeller asked: say so.
void warn_if_not_start(Model& m, const std::string& name, int y, int mo, int d) {
    if (y == m.start_year && mo == m.start_month && d == m.start_day) return;
    say(m, ListLine() << "warning: " << name << " has no record for the start date " << start_text(m)
                      << "; its first record used is of " << date_of(y, mo, d));
}

// Reads the records of a series, `group` at a time (the 24 hourly records
// of a day, or one), into `fields`, whose first three are the year, month
// and day (y, mo, d), until the last of a group reaches the start date.
// Every record read must name a calendar date, also those before the start
// that the run passes over. A series that holds no record on or after the
// start date holds no day of the run: the run cannot start (after
// `ended_text`, when given, on the console). Leaves the series after the
// group found.
void find_start(Model& m, ListReader& s, const std::vector<Field>& fields, const int& y, const int& mo,
                const int& d, int group, bool header, const char* ended_text) {
    long last_line = 0;
    while (true) {
        for (int k = 1; k <= group; ++k) {
            if (!s.read_or_eof(fields)) {
                if (ended_text) say(m, ended_text);
                if (last_line == 0)
                    throw InputError(s.name() + ": the series holds no record" +
                                     (header ? " after its header line" : "") +
                                     "; it needs one for every day of the run");
                throw InputError(ListReader::location(s.name(), last_line, 0) + ": the series ends with its record of " +
                                 date_of(y, mo, d) + ", before the start date " + start_text(m) +
                                 "; it holds no day of the run");
            }
            last_line = s.record_line();
            check_record_date(s, y, mo, d, "year, month, day in the first three values");
        }
        if (reaches_start(m, y, mo, d)) return;
    }
}

// A series positioned on another day than the run's first one (the first
// evaporation record on or after the start date) would give every day the
// values of another date: the run cannot start. `line` is the line of the
// series' first record used, of (y, mo, d).
void check_first_day(const Model& m, const ListReader& s, long line, int y, int mo, int d, const char* values) {
    if (cal_to_jd(y, mo, d) == m.first_day_jd) return;
    throw InputError(ListReader::location(s.name(), line, 0) + ": its first day on or after the start date " +
                     start_text(m) + " is " + date_of(y, mo, d) + ", but the run's first day, the first record of " +
                     m.evap_series.name() + " on or after it, is " + date_of_jd(m.first_day_jd) + "; each day's " +
                     values + " must be of that day");
}

// Solar radiation and air temperature series: header, then one record a
// day, positioned at the run's first day.
void scroll_daily_series(Model& m, ListReader& series, const std::string& name, const char* first_day_text,
                         const char* values) {
    series.set_records_end_at_line(true);
    series.skip();
    int y = 0, mo = 0, d = 0;
    float v = 0.0f;
    find_start(m, series, {Field(y), Field(mo), Field(d), Field(v)}, y, mo, d, 1, true, nullptr);
    // Only the series itself is stepped back: the evaporation record gives
    // the day's date, and moving it would start the clock before the start
    // date, out of step with the rainfall, the point sources and the
    // boundary levels, which are positioned at it. The earlier build leaves
    // the series after its start record, so that each day takes the
    // record after its own.
    if (!m.behaviours.solar_temp_one_record_late) {
        series.backspace(1);
        check_first_day(m, series, series.line_number() + 1, y, mo, d, values);
    }
    say(m, ListLine() << first_day_text << y << mo << d);
    warn_if_not_start(m, name, y, mo, d);
}

}  // namespace

void scrollinput_evap(Model& m) {
    const std::string name = named_file(m.evap_file);
    m.evap_series = ListReader::open(name);
    m.evap_series.set_records_end_at_line(true);
    say(m, ListLine() << "opened evapdata " << name);
    int y = 0, mo = 0, d = 0;
    float v = 0.0f;
    find_start(m, m.evap_series, {Field(y), Field(mo), Field(d), Field(v)}, y, mo, d, 1, false,
               "start date is after last record in evaportaion file");
    m.evap_series.backspace(1);
    // The first day of the run, on which the other daily series start.
    m.first_day_jd = cal_to_jd(y, mo, d);
    if (m.first_day_jd > cal_to_jd(m.end_year, m.end_month, m.end_day))
        throw InputError(ListReader::location(name, m.evap_series.line_number() + 1, 0) +
                         ": its first record on or after the start date " + start_text(m) + " is of " +
                         date_of(y, mo, d) + ", after the end date " + date_of(m.end_year, m.end_month, m.end_day) +
                         "; it holds no day of the run");
    say(m, ListLine() << " first day for evap file is: " << y << mo << d);
    warn_if_not_start(m, name, y, mo, d);
}

void scrollinput_rain(Model& m) {
    m.rain_file = project_file(m, "rainfall.csv");
    m.rain_series = ListReader::open(m.rain_file);
    m.rain_series.set_records_end_at_line(true);
    m.rain_series.skip();
    say(m, ListLine() << "opened rainfall data " << m.rain_file);
    // Whole days of 24 hourly records; the date of a day is that of its
    // last record. Without gauges a record holds the date and hour only.
    int y = 0, mo = 0, d = 0, hour = 0;
    float first_gauge = 0.0f;
    const std::vector<Field> fields = m.num_rainfall_ids > 0
                                          ? std::vector<Field>{y, mo, d, hour, first_gauge}
                                          : std::vector<Field>{y, mo, d, hour};
    find_start(m, m.rain_series, fields, y, mo, d, kHoursPerDay, true,
               "start date is after last record in rainfall file");
    m.rain_series.backspace(kHoursPerDay);
    say(m, ListLine() << " first day for rainfall file is: " << y << mo << d);
    check_first_day(m, m.rain_series, m.rain_series.line_number() + 1, y, mo, d, "rain");
    warn_if_not_start(m, m.rain_file, y, mo, d);
}

void scrollinput_solar(Model& m) {
    const std::string name = named_file(m.solar_file);
    say(m, ListLine() << "opening solardata: " << name);
    m.solar_series = ListReader::open(name);
    say(m, ListLine() << "opened solardata " << name);
    scroll_daily_series(m, m.solar_series, name, " first day for solar file is: ", "solar radiation");
}

void scrollinput_temperature(Model& m) {
    const std::string name = named_file(m.temp_file);
    m.temp_series = ListReader::open(name);
    say(m, ListLine() << "opened temperaturedata " << name);
    scroll_daily_series(m, m.temp_series, name, " first day for temperature file is: ", "air temperature");
}

void scrollpntsrcfiles(Model& m) {
    std::string line;
    PointSourceRecord rec;
    // The series on `unit` at its record of the first day: the records
    // before it are passed over, and the first one after it is no record
    // of that day.
    auto position = [&](const std::string& file_name, int unit, PointSourceReader read_record) {
        ListReader& s = m.input_series.at(unit);
        int jd = 0;
        do {
            if (!next_series_line(s, line)) {
                say_empty(m);
                say(m, "end of file reached for file:");
                say_raw(m, "   " + file_name);
                throw InputError(s.name() + ": the point-source series ends before the run's first day " +
                                 date_of_jd(m.first_day_jd) + "; it needs a record for every day of the run");
            }
            read_record(m, s, line, rec);
            jd = cal_to_jd(rec.year, rec.month, rec.day);
        } while (jd < m.first_day_jd);
        check_record_day(s, jd, m.first_day_jd);
        s.backspace(1);
        say(m, ListLine() << "psfile at: " << rec.year << rec.month << rec.day);
    };
    for (int k = 1; k <= m.nreachps; ++k) position(m.reachps(k).file_name, m.reachps(k).unit, read_reach_record);
    for (int k = 1; k <= m.ncellps; ++k) position(m.cellps(k).file_name, m.cellps(k).unit, read_cell_record);
}

void init_waterelevations(Model& m) {
    m.grav = 32.2f;
    m.can_min_depth = 0.25f;
    m.reach_min_depth = 4.0f;
    m.res_min_depth = 0.1f;

    // Every reach starts with its water surface at 8 ft, whatever its bed.
    for (int r = 1; r <= m.nreach; ++r) {
        const reach_par_type& rp = m.reach_par(r);
        reach_state_type& rs = m.reach_state(r);
        rs.depth = 8.0f - rp.bottom_elev;
        rs.volume = rs.depth * rp.width * rp.length;
    }
    for (int r = 1; r <= m.nres; ++r) m.res_state(r).depth = m.res_min_depth;

    // Canals start half full; the water table starts 5 ft below the land.
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_par_type& cp = m.cell_par(i, j);
            if (!cp.active) continue;
            cell_state_type& cs = m.cell_state(i, j);
            if (holds_canal(cp)) cs.SW_depth = 0.5f * (cp.elev - cp.Bot_elev);
            cs.max_can_depth = 0.0f;
            cs.gwhgt = cp.elev - 5.0f;
        }
    }
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j) m.cell_irr(i, j).irr_gw_vol = 0.0f;

    m.decay_floor(1) = 0.1f;
    m.decay_floor(2) = 0.01f;
    for (int k = 1; k <= 3; ++k) m.runoff_rating(k) = 1.0f;

    if (m.nwq > 0) {
        for (int r = 1; r <= m.nreach; ++r) {
            for (int k = 1; k <= m.nwq; ++k) {
                m.reach_state(r).conc(k) = 0.0f;
                m.reach_step(r).mass_in(k) = 0.0f;
            }
        }
    }
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            if (!m.cell_par(i, j).active) continue;
            cell_state_type& cs = m.cell_state(i, j);
            for (int k = 1; k <= m.nwq; ++k) {
                cs.canal_conc(k) = 0.0f;
                cs.ps_mass(k) = 0.0f;
            }
        }
    }
}
namespace {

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

}  // namespace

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

}  // namespace tavo

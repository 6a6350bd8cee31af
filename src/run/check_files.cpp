// The driver's own daily files: the three check files, opened at start-up
// and written a line a day, and the progress line on the console.
#include "run/check_files.h"

#include <initializer_list>
#include <string>

#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "core/units.h"
#include "core/utility_routines.h"

namespace tavo {

namespace {

// The irrigation check lines: date text, then comma-separated 15-character
// fields with no comma after the last.
void write_check_line(std::ostream& f, const std::string& date, std::initializer_list<double> values) {
    std::string line = date;
    for (double v : values) {
        line += ',';
        append_e(line, v);
    }
    line += '\n';
    f << line;
}

}  // namespace

void open_stage_check_file(Model& m) { m.chk_stage = create_output("check_stage_and_conc.csv"); }

void open_irrigation_check_files(Model& m) {
    m.chk_irr2 = create_output(project_file(m, "output/CHK_irrigationflows2.csv"));
    m.chk_irr2 << (ListLine() << "Date, BasinQ, IrrDem, IrrExt, IrrInt, IrrPCan, IrrRes").str() << '\n';
    m.chk_irr = create_output(project_file(m, "output/CHK_irrigationflows.csv"));
    m.chk_irr << (ListLine() << "Date, BasinQ, IrrDem, IrrTCan, IrrGw, IrrExt").str() << '\n';
}

void write_daily_check_lines(Model& m) {
    for (int k = 1; k <= 7; ++k) m.basin_flux(k) = m.basin_flux(k) / kSecondsPerDay;
    // A network without a second link or a first reach writes 0 there.
    const double link2_flow = m.nreachcon >= 2 ? m.reachcon(2).flow_sum / kSecondsPerDayD : 0.0;
    const double reach1_stage = m.nreach >= 1 ? static_cast<double>(m.reach_day(1).stage_sum) : 0.0;
    {
        std::string line;
        append_e(line, m.basin_flux(1));
        append_e(line, m.basin_flux(2));
        append_e(line, m.basin_flux(3));
        append_e(line, link2_flow);
        line += '\n';
        m.chk_stage << line;
    }

    m.irr_dem = m.irr_dem / kSecondsPerDayD;
    m.irr_ext = m.irr_ext / kSecondsPerDayD;
    m.irr_int = (m.irr_pcan + m.irr_res) / kSecondsPerDayD;
    m.irr_pcan = m.irr_pcan / kSecondsPerDayD;
    m.irr_res = m.irr_res / kSecondsPerDayD;
    write_check_line(m.chk_irr2, m.date_text, {reach1_stage, m.irr_dem, m.irr_ext, m.irr_int, m.irr_pcan, m.irr_res});

    // Single-precision sums, i outer and j inner: the printed totals depend
    // on this order.
    float dem = 0.0f, tcan = 0.0f, gw = 0.0f, ext = 0.0f;
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active) continue;
            const cell_irr_type& ir = m.cell_irr(i, j);
            // Inches over the cell to the day's mean flow in cubic feet per second.
            const float f = p.area * 1.915709e-6f * 0.5034722f;
            dem += ir.irr_depth * f;
            tcan += ir.irr_can_day * f;
            gw += ir.irr_gw_day * f;
            ext += ir.irr_ext_day * f;
        }
    }
    write_check_line(m.chk_irr, m.date_text, {reach1_stage, dem, tcan, gw, ext});
}

void write_progress_line(Model& m) {
    say_raw(m, " finished :" + fmt_i(m.month, 2) + "/" + fmt_i(m.day, 2) + "/" + fmt_i(m.year, 4) +
                   fmt_f(m.dt_sub_last, 12, 1) + fmt_i(m.max_wq_substeps, 3));
}

}  // namespace tavo

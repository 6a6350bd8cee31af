// The daily files that a continued run adds its days to, and the start date
// that may follow them.
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "core/utility_routines.h"
#include "output/output.h"

namespace tavo {

namespace {

// Every daily file of the run: those of the output cells and reaches, of
// every reservoir and emergency outlet, and of the polygons.
std::vector<std::string> daily_files(const Model& m) {
    std::vector<std::string> files;
    for (int r = 1; r <= m.output_cells.hi(); ++r) {
        const output_cell_type& o = m.output_cells(r);
        for (int k = 1; k <= cell_file::kinds; ++k)
            if (o.file_on(k)) files.push_back(o.file_name(k));
    }
    for (int r = 1; r <= m.rch_out.hi(); ++r) {
        const rch_output_type& o = m.rch_out(r);
        for (int k = 1; k <= rch_file::kinds; ++k)
            if (o.file_on(k)) files.push_back(o.file_name(k));
    }
    for (int r = 1; r <= m.nres; ++r) {
        files.push_back(res_output_file(m, r));
        if (m.res_par(r).outlet(res_outlet::emergency_discharge).outlet_on) files.push_back(emergency_output_file(m, r));
    }
    for (int p = 1; p <= m.output_polygons.hi(); ++p) files.push_back(m.output_polygons(p).file_name);
    return files;
}

}  // namespace

void check_continued_outputs(const Model& m) {
    if (!m.hotstart) return;
    // The run's first day: the start date, unless the evaporation series
    // has no record of it.
    const int first = m.first_day_jd != 0 ? m.first_day_jd : cal_to_jd(m.start_year, m.start_month, m.start_day);
    for (const std::string& path : daily_files(m)) {
        const int last = last_line_day(path);
        // Days written again would run the dates backwards; days skipped
        // would leave a gap in the file that nothing marks.
        if (last == 0 || first == last + 1) continue;
        throw InputError(path + ": the continued run would add its days to this file, whose last line is of " +
                         date_of_jd(last) + ", but its first day would be " + date_of_jd(first) +
                         "; set the start date of modelparams.csv to " + date_of_jd(last + 1) +
                         ", the day after the last one simulated (to start from this state on another day, clear "
                         "the output folder first)");
    }
}

}  // namespace tavo

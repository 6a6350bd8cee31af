// The rain map RFmap_index.csv: how many gauges each hourly rainfall record
// holds, and the gauge of every cell.
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "input/input.h"

namespace tavo {

void read_rainmap_file(Model& m) {
    m.rain_file = project_file(m, "rainfall.csv");

    ListReader r = ListReader::open(project_file(m, "RFmap_index.csv"));
    r.read({Field(m.num_rainfall_ids).named("number of rain gauges")});
    if (m.num_rainfall_ids < 0)
        r.fail("the number of rain gauges must not be negative, found " + std::to_string(m.num_rainfall_ids));
    say(m, ListLine() << "number of rainfall ids is: " << m.num_rainfall_ids);

    // One row of hourly values per gauge.
    m.rain_hourly.allocate(m.num_rainfall_ids, 24);
    m.rain_daily.allocate(m.num_rainfall_ids);

    r.skip();
    int i = 0, j = 0, gauge = 0;
    for (int k = 1; k <= m.ncells; ++k) {
        r.read({Field(i).named("i"), Field(j).named("j"), Field(gauge).named("gauge")});
        check_listed_cell(m, r, i, j);
        cell_par_type& cp = m.cell_par(i, j);
        // Gauge 0 on an active cell is reported by the check below.
        if (cp.active && (gauge < 0 || gauge > m.num_rainfall_ids))
            r.fail("gauge " + std::to_string(gauge) + " of cell (" + std::to_string(i) + ", " + std::to_string(j) +
                   ") must lie in 1.." + std::to_string(m.num_rainfall_ids));
        cp.icolrf = gauge;
    }

    // Every active cell needs rain.
    for (int jj = 1; jj <= m.num_j; ++jj)
        for (int ii = 1; ii <= m.num_i; ++ii)
            if (m.cell_par(ii, jj).active && m.cell_par(ii, jj).icolrf == 0) {
                say(m, ListLine() << "icolrf = 0 " << ii << jj);
                throw StopRun("active cell (" + std::to_string(ii) + ", " + std::to_string(jj) +
                              ") has no rain gauge");
            }
}

}  // namespace tavo

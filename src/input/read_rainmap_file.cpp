// The rain map RFmap_index.csv: how many gauges each hourly rainfall record
// holds, and the gauge of every cell.
#include <exception>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "input/input.h"
#include "input/input_tables.h"

namespace tavo {

namespace {

// The rain values of the first record of the rainfall series: the values
// after its date and hour. -1 when the series is absent or holds no record
// (the positioning of the series reports that).
long rain_values_per_record(const Model& m) {
    ListReader r = ListReader::open_optional(m.rain_file);
    long n = 0;
    if (!r.skip_or_eof() || !r.count_line_values(n)) return -1;
    return n - 4;
}

// Cells whose gauge a reach or a reservoir takes, active or not.
Array2<int> water_body_cells(const Model& m) {
    Array2<int> used(m.num_i, m.num_j);
    for (int k = 1; k <= m.nreachgrid; ++k) used(m.reachgrid(k).i, m.reachgrid(k).j) = 1;
    for (int k = 1; k <= m.nresgrid; ++k) used(m.resgrid(k).i, m.resgrid(k).j) = 1;
    return used;
}

}  // namespace

void read_rainmap_file(Model& m) {
    m.rain_file = project_file(m, "rainfall.csv");

    ListReader r = open_table(m, table::rain_map);
    // The number of gauges comes before the header.
    r.read({Field(m.num_rainfall_ids).named("number of rain gauges")});
    if (m.num_rainfall_ids < 0)
        r.fail("the number of rain gauges must not be negative, found " + std::to_string(m.num_rainfall_ids));
    // Each hourly record holds one value per gauge: a count beyond the
    // values the records hold would read the next record's date as rain,
    // one short of them would leave a gauge unread.
    const long values = rain_values_per_record(m);
    if (values >= 0 && m.num_rainfall_ids > values)
        r.fail("the number of rain gauges " + std::to_string(m.num_rainfall_ids) + " exceeds the " +
               std::to_string(values) + " rain values of the first record of " + m.rain_file);
    if (values >= 0 && m.num_rainfall_ids < values)
        r.fail("the number of rain gauges " + std::to_string(m.num_rainfall_ids) + " is less than the " +
               std::to_string(values) + " rain values of the first record of " + m.rain_file +
               ": each hourly record holds one rain value per gauge (a comma inside a number also splits it in "
               "two, as decimal commas and thousands separators are not read)");
    say(m, ListLine() << "number of rainfall ids is: " << m.num_rainfall_ids);

    // One row of hourly values per gauge.
    try {
        m.rain_hourly.allocate(m.num_rainfall_ids, 24);
        m.rain_daily.allocate(m.num_rainfall_ids);
    } catch (const std::exception&) {  // bad_alloc or length_error
        r.fail("the number of rain gauges " + std::to_string(m.num_rainfall_ids) + " is too large to hold");
    }

    const Array2<int> used = water_body_cells(m);
    Array2<long> line(m.num_i, m.num_j);  // the last line naming each cell
    read_header(r, table::rain_map);
    int i = 0, j = 0, gauge = 0;
    const std::vector<Field> fields = {Field(i).named("i"), Field(j).named("j"), Field(gauge).named("gauge")};
    read_records(r, table::rain_map, fields, m.ncells, kOneForEachCell, [&](int) {
        check_listed_cell(m, r, i, j);
        line(i, j) = r.line_number();
        cell_par_type& cp = m.cell_par(i, j);
        // Gauge 0 on an active cell is reported by the check below; on a
        // cell that only lends its gauge to a reach or reservoir it means
        // none (they keep their own).
        if ((cp.active || used(i, j)) && (gauge < 0 || gauge > m.num_rainfall_ids))
            r.fail("gauge " + std::to_string(gauge) + " of cell " + cell_text(i, j) + " must lie in 1.." +
                   std::to_string(m.num_rainfall_ids) +
                   (cp.active ? std::string() : " (a reach or reservoir takes its rain from this cell)"));
        cp.icolrf = gauge;
    });

    // Every active cell needs rain: the line that gives it none is named,
    // or the grid's line when no record names the cell.
    for (int jj = 1; jj <= m.num_j; ++jj)
        for (int ii = 1; ii <= m.num_i; ++ii)
            if (m.cell_par(ii, jj).active && m.cell_par(ii, jj).icolrf == 0) {
                say(m, ListLine() << "icolrf = 0 " << ii << jj);
                const std::string cell = "cell " + cell_text(ii, jj);
                const std::string gauges = m.num_rainfall_ids > 0
                                               ? "give it one of gauges 1 to " + std::to_string(m.num_rainfall_ids)
                                               : "line 1 gives the map no gauge";
                if (line(ii, jj) > 0)
                    throw StopRun(ListReader::location(r.name(), line(ii, jj), 0) + ": " + cell +
                                  " is simulated and has no rain gauge (gauge 0); " + gauges);
                throw StopRun(r.name() + ": no record names " + cell + ", which line " +
                              std::to_string(m.cell_listed(ii, jj)) + " of " + project_file(m, table::grid.name) +
                              " lists as simulated, so it has no rain gauge");
            }
}

}  // namespace tavo

// The single entry of all model input (read_data): the parameter record and
// its dates, the water-quality mode, every input table in its fixed order,
// the BUWO table and the derived cell links.
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/set_transport_options.h"
#include "core/utility_routines.h"
#include "input/check_input_files.h"
#include "input/input.h"
#include "input/input_tables.h"

namespace tavo {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The date parser takes the digits where a month/day/year layout puts them
// and reads anything else as 0; a run must not go on with such a date.
// Accepted: M/D/YYYY, MM/DD/YYYY, M/DD/YYYY and MM/D/YYYY naming a real day.
void check_date(const ListReader& r, const char* item, const std::string& text, int y, int mth, int d) {
    const std::size_t p1 = text.find('/');
    const std::size_t p2 = text.rfind('/');
    bool ok = p1 != std::string::npos && (p1 == 1 || p1 == 2) && (p2 == p1 + 2 || p2 == p1 + 3);
    if (ok) {
        for (std::size_t k = 0; k < p2 && ok; ++k) ok = (k == p1) || is_digit(text[k]);
        ok = ok && text.size() >= p2 + 5;
        for (std::size_t k = p2 + 1; ok && k < p2 + 5; ++k) ok = is_digit(text[k]);
        for (std::size_t k = p2 + 5; ok && k < text.size(); ++k) ok = text[k] == ' ';
    }
    ok = ok && is_calendar_date(y, mth, d);
    if (!ok)
        r.fail(std::string(item) + " must be a real calendar date written month/day/four-digit year, found '" +
               text + "'");
}

}  // namespace

void read_buwo_file(Model& m) {
    ListReader r = open_table(m, table::buwo);
    read_header(r, table::buwo);
    // Lines 1 to 3 fill the columns of the basic table, lines 4 to 6 those
    // of the advanced one.
    std::string label;
    float v[5] = {};
    const std::vector<Field> fields = {text(label, 120), v[0], v[1], v[2], v[3], v[4]};
    read_records(r, table::buwo, fields, 6, "three lines of basic coefficients, then three of advanced ones",
                 [&](int line) {
                     auto& t = line <= 3 ? m.buwo_basic : m.buwo_adv;
                     const int col = line <= 3 ? line : line - 3;
                     for (int k = 1; k <= 5; ++k) t(k, col) = v[k - 1];
                 });
    // The advanced build-up and removal coefficients are fixed whatever the
    // table holds.
    static const float adv[5] = {2.0f, 0.003f, 0.02f, 0.01f, 0.35f};
    for (int col = 1; col <= 3; ++col)
        for (int k = 1; k <= 5; ++k) m.buwo_adv(k, col) = adv[k - 1];
}

void read_parameter_record(Model& m) {
    ListReader r = open_table_file(parameter_record_file(m), table::parameters);
    // The one table whose record may continue on the next line.
    r.set_records_end_at_line(false);
    read_header(r, table::parameters);
    // Names (run name, forcing files) are kept whole; the description,
    // the option and the dates are cut to their field lengths.
    const std::vector<Field> fields = {
        text(m.run_name, 0).named("run name"),     text(m.run_description, 120).named("run description"),
        Field(m.cell_size).named("cell size"),     text(m.transport_option, 30).named("transport option"),
        text(m.start_date, 120).named("start date"), text(m.end_date, 120).named("end date"),
        text(m.evap_file, 0).named("evaporation file"), text(m.solar_file, 0).named("solar file"),
        text(m.temp_file, 0).named("temperature file")};
    check_targets(table::parameters, fields);
    r.read(fields);
    check_record(r, table::parameters, fields, RecordScope{});
    expect_table_end(r, 1, "the parameter record");
    // The run name starts the names of the budget files in output/.
    if (const std::string fault = output_name_fault(m.run_name, 0); !fault.empty())
        r.fail("the run name '" + m.run_name + "', which names the budget files, " + fault);
    initdates(m.start_date, m.end_date, m.start_year, m.start_month, m.start_day, m.end_year, m.end_month,
              m.end_day);
    check_date(r, "start date", m.start_date, m.start_year, m.start_month, m.start_day);
    check_date(r, "end date", m.end_date, m.end_year, m.end_month, m.end_day);
    // The run simulates the days from the start date to the end date, both
    // included: an end before the start leaves no day to simulate.
    if (cal_to_jd(m.end_year, m.end_month, m.end_day) < cal_to_jd(m.start_year, m.start_month, m.start_day))
        r.fail("the end date " + date_of(m.end_year, m.end_month, m.end_day) + " is before the start date " +
               date_of(m.start_year, m.start_month, m.start_day) + ": the run would simulate no day");
}

void read_data(Model& m) {
    read_parameter_record(m);
    set_transport_options(m);
    // Nothing is written before every input is known to be there.
    check_input_files(m);
    read_grid_file(m);
    read_cell1_file(m);
    read_cell2_file(m);
    read_reach_file(m);
    read_structure_file(m);
    read_reservoir_file(m);
    read_transport_file(m);
    read_point_source_file(m);
    read_rainmap_file(m);
    read_buwo_file(m);
    derive_cell_links(m);
}

}  // namespace tavo

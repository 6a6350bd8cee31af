// Output polygons: named groups of grid cells, each cell counted with the
// share of it that lies in the group. OutputPolygons.csv lists the polygons
// and each polygon's cells come from a cell list of its own. Every polygon
// gets a file under output/ with its header line; the end-of-run budgets
// are written per polygon by water_budget_output.
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "input/check_input_files.h"
#include "input/input_tables.h"
#include "output/output.h"

namespace tavo {

namespace {

constexpr int kPolygonNameLength = 60;

// Column names of the polygon files after the date.
constexpr std::string_view kPolyHeader[] = {"rain",   "irrtot",   "irrcan",  "irrext", "irrgw",  "evap",
                                            "runoff", "gwinfilt", "gwhgt",   "canswhgt", "SedLoad", "PNLoad",
                                            "PPLoad", "SNLoad",   "SPLoad",  "TNLoad", "TPLoad", "GWdisch"};
constexpr int kPolyColumns = 18;
static_assert(std::size(kPolyHeader) == kPolyColumns);

// The polygon file: the date right-justified in its field, then the column
// names, a comma between fields and none after the last.
std::string poly_header() {
    std::string line = std::string(kDailyNameWidth - 5, ' ') + "date ";
    for (std::string_view name : kPolyHeader) {
        line += ',';
        line += fit(name, kDailyNameWidth);
    }
    return line;
}

// The share of cell (i, j) in a polygon, 0 to 1. Spreadsheets and GIS tools
// write whole and empty shares with a rounding error (1.0000001): a share
// within kShareTolerance of 0 to 1 is taken as the end it lies at.
constexpr double kShareTolerance = 1.0e-6;
float polygon_weight(const ListReader& r, int i, int j, float w) {
    if (w >= 0.0f && w <= 1.0f) return w;
    if (w < 0.0f && w >= -kShareTolerance) return 0.0f;
    if (w > 1.0f && w <= 1.0 + kShareTolerance) return 1.0f;
    r.fail("the weight of cell " + cell_text(i, j) + " is the share of the cell in the polygon, 0 to 1; found " +
           shortest(w));
}

// Reads the member cells of polygon p from its cell list.
void read_cell_list(Model& m, output_polygon_type& poly, int p) {
    const std::string name = polygon_cell_list_file(m, poly.name);
    say(m, "file = " + name);
    ListReader r = open_table_file(name, table::polygon_cells);
    int i = 0, j = 0;
    float w = 0.0f;
    const std::vector<Field> fields = {Field(i).named("i"), Field(j).named("j"), Field(w).named("weight")};
    auto allocate = [&](int n) {
        poly.poly_ncells = n;
        say(m, ListLine() << "number of cells in poly " << p << " is " << n);
        poly.cell_i.allocate(n);
        poly.cell_j.allocate(n);
        poly.weight.allocate(n);
    };
    read_counted_table(r, table::polygon_cells, fields, allocate, [&](int k) {
        // Members index the grid; cells that are not simulated are allowed
        // and count with their weight only.
        check_cell(m, r, i, j);
        poly.cell_i(k) = i;
        poly.cell_j(k) = j;
        poly.weight(k) = polygon_weight(r, i, j, w);
    });
    say(m, "read cell ids from file: " + name);
}

}  // namespace

void read_polygon_output(Model& m) {
    const std::string table = project_file(m, "OutputPolygons.csv");
    if (file_exists(table)) m.poly_on = true;
    if (!m.poly_on) {
        say(m, "no output polygons found - no output will be genreated");
        return;
    }

    say(m, "output polygons found - reading inputs");
    // Present, the table must have its header.
    TableLayout present = table::polygons;
    present.required = true;
    ListReader r = open_table_file(table, present);
    // The same targets serve every record, so an empty field repeats the
    // previous record's value.
    std::string name;
    int id = 0;
    const std::vector<Field> fields = {text(name, kPolygonNameLength).named("polygon name"),
                                       Field(id).named("polygon id")};
    m.num_output_polygons = 0;
    read_counted_table(m, r, present, "number of output polygons = ", fields,
                       allocate_records(m.num_output_polygons, m.output_polygons), [&](int p) {
        output_polygon_type& poly = m.output_polygons(p);
        poly.name = std::string(rtrim(name));
        poly.poly_id = id;
        say(m, poly.name);
        // The name names files inside the project and output folders.
        if (poly.name.empty()) r.fail("the polygon name is empty");
        if (const std::string fault = file_name_fault(poly.name); !fault.empty())
            r.fail("the polygon name '" + poly.name + "' must not hold " + fault);
        poly.file_name = project_file(m, "output\\poly_" + poly.name + ".csv");
        claim_output_file(m, poly.file_name, "the polygon on line " + std::to_string(r.record_line()) + " of " + r.name());
    });

    for (int p = 1; p <= m.num_output_polygons; ++p) read_cell_list(m, m.output_polygons(p), p);
}

void open_polygon_output(Model& m) {
    const std::string header = poly_header();
    for (int p = 1; p <= m.num_output_polygons; ++p) {
        output_polygon_type& poly = m.output_polygons(p);
        poly.unit = next_unit(m);
        open_daily_output(m, poly.unit, poly.file_name, header);
    }
}

}  // namespace tavo

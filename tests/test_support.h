// Helpers shared by the tests: scratch project folders and running the
// programs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/model.h"

namespace tavo::test {

// The banner both programs print first.
inline const char* const kBanner =
    "\n"
    " *****************************************************\n"
    " *****************************************************\n"
    " ***    Brenlow                                    ***\n"
    " ***                Tavo Version 7.0               ***\n"
    " ***              Build Date 08/15/15              ***\n"
    " *****************************************************\n"
    " *****************************************************\n"
    "\n\n";

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as a project directory: with its trailing separator.
    std::string dir() const { return path_.string() + "/"; }
    // Writes a file below the folder (sub-folders are created).
    void write(const std::string& relative, const std::string& contents) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& p);

// The console messages a page of docs/ quotes: every block of lines
// indented by four blanks whose first line begins, after the indent, with
// `start`, its lines joined by one blank.
std::vector<std::string> quoted_messages(const std::string& page, const std::string& start);
// The page's text with every run of blanks and line ends made one blank.
std::string one_line(const std::string& page);

// Works in folder p while it lives (a run opens its forcing series and
// its stage check file in the folder it is started in), then returns to
// the folder it was in.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& p) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(p);
    }
    ~InFolder() { std::filesystem::current_path(old_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path old_;
};

// A model of the current build whose project directory is a scratch folder
// and whose console is captured in `out`.
struct ProjectTest : ::testing::Test {
    TempDir dir;
    std::ostringstream out;
    Model m{tavo_behaviours(), out};
    ProjectTest() { m.project_dir = dir.dir(); }
};
// v in the 15-character exponent form of the daily files.
std::string exponent_text(double v);
// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& s);

// The message of the error of type E that f() throws, or "no error".
template <class E, class F>
std::string error_of(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "no error";
}

// Every record of cell (i, j), by role.
struct CellRef {
    cell_par_type& cp;
    cell_land_type& cl;
    cell_wq_type& cq;
    cell_state_type& cs;
    cell_step_type& cst;
    cell_day_type& cd;
    cell_irr_type& ci;
    cell_tot_type& ct;
};
CellRef cell_at(Model& m, int i, int j);
// True when every record of the cell is as the grid's allocation left it.
bool untouched(const CellRef& c);

// An empty grid of num_i x num_j cells as the grid reader leaves it, none
// listed; list_cell then lists cell (i, j) as active, of 250,000 sq ft,
// elevation 20 ft and land use 100, draining nowhere.
void hand_grid(Model& m, int num_i, int num_j);
CellRef list_cell(Model& m, int i, int j);

// A pervious part whose numbers are easy to follow by hand: the lower zone
// at its nominal storage of 10 in (ratio 1), so the infiltration capacity
// runs from 0.0625 to 0.1875 in (mean 0.125) and the lower zone keeps half
// of its inflow; an interflow capacity factor of 1 and a recession of 0.5 a
// day; interception up to 0.1 in; an empty upper zone of nominal 1 in.
void hand_pervious_part(const CellRef& c);
// The run's land pass (land_step) on every cell of m as the first sub-step
// of a day: `rain` inches fall in the step on rain gauge 1, which every cell
// reads, and the potential evaporation of the step is `pet` inches. The
// cells' step results in inches are then their land day totals
// (m.cell_lday: surf_runoff, interflow, percolation, ET) and, for the
// impervious part, surf_out_imp and evap_imp of their step records.
void land_pass(Model& m, float rain, float pet);
// The run's surface routing (surface_water_routing) of the runoff that the
// cells' step records hold (surf_out and ifw_out, feet over the cell): each
// active cell's runoff volume is put in its land slot, as the land pass
// leaves it, and inactive cells' slots hold 0.
void route_runoff(Model& m);

// One record of a cell table (CellData_1.csv or CellData_2.csv): the nine
// leading columns with the cell, its overland slope in percent and its
// feature text, then the values (value n is values[n - 1], column n + 9).
std::string cell_record(int i, int j, const std::string& feature, double slope, const std::vector<double>& values);
// The 238 values of a first-cell-table record that the start-up checks
// accept: nominal storages, roughness, infiltration ratio, porosity and
// canal width set, everything else 0.
std::vector<double> usable_cell1_values();
// Both cell tables, header included, for these cells (i, j) in this order,
// with usable values, no feature and no irrigation.
std::string cell1_table(const std::vector<std::pair<int, int>>& cells);
std::string cell2_table(const std::vector<std::pair<int, int>>& cells);

struct CommandResult {
    int status = -1;
    std::string out;  // standard output and standard error together
};
// Runs a shell command in `cwd`.
CommandResult run_command(const std::string& command, const std::filesystem::path& cwd);

// A copy of the bundled example in d to run with `program` (TAVO_EXE or
// TAVO_BETA_EXE), with an empty output folder whatever a run of the example
// in place left: the earlier build reads its reach point-source series as
// list records, which its own table names.
void copy_example(const TempDir& d, const std::string& program);
// The example's parameter record with another transport option and other
// start and end dates ("MM/DD/YYYY"), and daily solar and temperature
// files when named.
std::string dated_params(const std::string& option, const std::string& start, const std::string& end,
                         const std::string& solar = "-999", const std::string& temp = "-999");
// The same with the example's own dates.
std::string example_params(const std::string& option, const std::string& solar = "-999",
                           const std::string& temp = "-999");
// Rewrites the lines of a file of the project.
void edit(const TempDir& d, const std::string& file, const std::function<void(std::vector<std::string>&)>& f);
// Every file the run writes, by name, with its contents.
std::map<std::string, std::string> outputs_of(const TempDir& d);

// A text file as other programs may save it: with its line ends a carriage
// return alone, or as UTF-16 (little-endian, with its byte-order mark).
std::string with_cr_line_ends(const std::string& text);
std::string as_utf16(const std::string& text);

// Daily evaporation records (no header) from (y, m, d) on, n days, 0.1 in
// each.
std::string evap_days(int y, int mo, int d, int n);
// Hourly rainfall records of one gauge (a header, then 24 a day) from
// (y, m, d) on, n days, and `extra_hours` of the day after; the rain of
// hour h of day k (from 0) is k + h / 100, so that a test can tell the
// records apart.
std::string rain_days(int y, int mo, int d, int n, int extra_hours = 0);

}  // namespace tavo::test

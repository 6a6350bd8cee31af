// The model input: the parameter record and every input table.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "core/array.h"
#include "core/files.h"

namespace tavo {

struct Model;
class ListReader;
struct pump_type;
struct gate_type;

// The single entry of all model input, in its fixed order.
void read_data(Model& m);
// The parameter record (the project directory + "/modelparams.csv") and the
// start and end dates it gives.
void read_parameter_record(Model& m);
// The build-up and removal table on its own (the run reads it inside
// read_data).
void read_buwo_file(Model& m);

void read_grid_file(Model& m);
// The area factors by land-use band, when area_adjustments.csv exists
// (read_grid_file applies them itself).
void area_adjustment(Model& m);
// Checks the cell (i, j) named by a record of a per-cell table: a cell
// outside the grid, or inside it but not listed in the grid table, ends the
// run with a message naming the file, the line and the cell.
void check_listed_cell(const Model& m, const ListReader& r, int i, int j);
// The first cell table, then every cell's overland flow method and canal
// outlet capacity; ends the run on values of active cells that the land
// balance or the aquifer cannot use.
void read_cell1_file(Model& m);
// Fixed land, canal and runoff values by land-use code over the whole grid
// (the earlier build runs it after the first cell table's records).
void cell1_hardwires(Model& m);
// The second cell table; takes the run's first two random draws per record.
void read_cell2_file(Model& m);
// Fixed monthly evapotranspiration coefficients by land-use code over the
// whole grid (the earlier build runs it after the second cell table).
void cell2_hardwires(Model& m);
// The reach tables; their check files are written by
// write_reach_check_files once every input has been read.
void read_reach_file(Model& m);
// output/CHK_reachgrid.txt (the reach-cell lines) and
// output/CHK_reachnetwork.csv (every reach).
void write_reach_check_files(Model& m);
// The first link, in link order, that starts or ends at the reach (within a
// link its from-reach is tested first); 0 when no link touches it.
int first_link_of(const Model& m, int reach);
// Every reach takes the rain gauge of its last reach-cell line (gauge 1
// without one); needs the cells' gauges of the rain map, so it runs with
// the derived cell links, just before the reservoir gauges.
void assign_reach_gauges(Model& m);
void read_structure_file(Model& m);
// The checks of a pump's or a gate's values, wherever the record comes from
// (its table or the hot-start file, which hold them at other positions):
// reaches of the network or the outfall, no negative rates, widths or
// speeds. The columns name the values in messages.
struct PumpColumns {
    int from_reach, to_reach, rate_in, rate_out;
};
struct GateColumns {
    int from_reach, to_reach, width, open_speed, close_speed, max_opening;
};
void check_pump(const Model& m, const ListReader& r, const pump_type& p, const PumpColumns& at);
// `open_speed` and `close_speed` as the record holds them (per minute in
// the table, per second in the hot-start file).
void check_gate(const Model& m, const ListReader& r, const gate_type& g, float open_speed, float close_speed,
                const GateColumns& at);
void read_reservoir_file(Model& m);
// The water-level boundaries of transport.csv: opens the level series,
// positions each at the start of the run and sets every first level.
void read_transport_file(Model& m);
// The columns of a transport.csv record: the first letter of column 2
// tells the kind and column 4 names the level series.
inline constexpr int kTransportKindColumn = 2;
inline constexpr int kTransportFileColumn = 4;
inline constexpr int kTransportFileLength = 120;
// A boundary whose kind is "F" (upper case only) takes its level from its
// series, opened by the name as read; any other kind holds column 3.
inline bool level_from_series(std::string_view kind) { return !kind.empty() && kind.front() == 'F'; }
// The cell and reach point-source tables; opens every series, reads its
// header and checks the layout of every line (the dates, the flow and the
// concentrations the run takes), so that a series the run cannot use ends
// it before any output is written.
void read_point_source_file(Model& m);
// Lines of the point-source series. The next line that holds more than
// blanks; false at the end of the file.
bool next_series_line(ListReader& s, std::string& line);
// One record of a point-source series: its date, the day's flow (cfs;
// negative withdraws) and the concentrations of the run's constituents in
// mg/l, k = 1..nwq, in their order.
struct PointSourceRecord {
    int year = 0, month = 0, day = 0;
    float flow = 0.0f;
    Fixed1<float, 8> conc;
};
// A line of a reach series. Dated lines: month/day/year (which may be
// quoted), a comma, the flow, a spare value and the concentrations; the
// earlier build's list records: year, month, day, the flow and the
// concentrations. A run without water quality needs no value after the
// flow.
void read_reach_record(const Model& m, ListReader& s, std::string_view line, PointSourceRecord& rec);
// A line of a cell series: year, month, day, the flow and five
// concentrations (suspended solids and the nitrogen and phosphorus of a
// basic run); an advanced run also takes eight, one per constituent, and
// maps the five onto its own. None are needed without water quality.
void read_cell_record(const Model& m, ListReader& s, std::string_view line, PointSourceRecord& rec);
// Either of the two.
using PointSourceReader = void (*)(const Model&, ListReader&, std::string_view, PointSourceRecord&);
// The record of day `jd` of a point-source series: its next line, read by
// `read_record` into `rec`; a series that ends first, or a line of another
// date, ends the run naming the file and line.
void read_point_source_day(const Model& m, ListReader& s, int jd, PointSourceReader read_record, std::string& line,
                           PointSourceRecord& rec);
void read_rainmap_file(Model& m);
// Links and checks that need more than one table (the last step of the
// input).
void derive_cell_links(Model& m);
// output/CHK_celltypes.txt: every active cell with its kind, flags and the
// cell, reach or reservoir it drains to as the tables give it.
void write_cell_types_check_file(Model& m);

// init_reach_segments
void init_reach_segments(Model&);
// output/CHK_cws.txt: the links with structures and their ends, then the
// structures of each kind on every such link.
void write_structure_check_file(Model&);
// init_misc
// The daily forcing series, opened and positioned at the start date.
void scrollinput_evap(Model&);
void scrollinput_rain(Model&);
void scrollinput_solar(Model&);
void scrollinput_temperature(Model&);
// Every reach and cell point-source series at its record of the first day
// of the run; a series that ends first, or one without a record of that
// day, ends the run as an input error.
void scrollpntsrcfiles(Model&);
// How a read of the day's forcing comes out: the day is read, or the run
// ends before it, because its evaporation record is after the end date or
// the evaporation or the rainfall series ended at a day boundary.
enum class ForcingRead { day, after_end_date, evap_ended, rain_ended };
// The day's forcing records, for the day loop: false when the run ends
// instead; a series that ended before the end date is named on the console.
bool read_day_forcing(Model&);
// The same, saying nothing on the console. It writes only the day's
// forcing (day_forcing_type) and moves the series on.
ForcingRead read_forcing_day(Model&);
// After the run's last day (the day read last, how_the_run_ends telling how
// the reads ended): the next record of every daily series that has one must
// be of the day after its last one read, so that a missing or swapped day
// at the end of the run is refused as one anywhere else would be.
void check_forcing_after_run(Model&, ForcingRead how_the_run_ends);
// Reads every record of every series the run will use, from its first day
// to its last, and the first record after it, as the day loop will (the
// forcing series, the point-source series and the level series of the
// boundaries), so that a fault in any of them ends the run before any
// output file is written; sets last_day_jd and, when that is before the end
// date, says on the console why; then puts the series, the day's forcing
// and the boundaries back as the positioning left them. The run must have
// been positioned and its step constants set.
void check_series_through_run(Model&);
// A daily record's date (a Julian day) against the day it must hold: a
// different date ends the run naming the file, the line and both dates.
void check_record_day(const ListReader& r, int found_jd, int expected_jd);
// The same for a record that may lie after the end date: the message then
// says that a series may end there but not skip a day.
void check_day_after(const Model& m, const ListReader& r, int found_jd, int expected_jd);
// hotstart
// The values of the hot-start file that cannot be negative (storages,
// depths, concentrations), by the names its messages give them, and the
// records they are held in: every record of their kind, or only those of
// simulated cells, of canal cells, or of cells with a local storage (the
// reader sets the others aside). The head and the infiltration index have
// ranges of their own.
enum class HotstartHeld : unsigned char { every, simulated, canal, local_storage };
struct HotstartNotNegative {
    const char* label;
    HotstartHeld where;
};
inline constexpr HotstartNotNegative kHotstartNotNegative[] = {
    {"icept", HotstartHeld::simulated},       {"surs", HotstartHeld::simulated},
    {"uzs", HotstartHeld::simulated},         {"ifws", HotstartHeld::simulated},
    {"lzs", HotstartHeld::simulated},         {"ls_vol", HotstartHeld::local_storage},
    {"ret_store", HotstartHeld::simulated},   {"surs_imp", HotstartHeld::simulated},
    {"SW_depth", HotstartHeld::canal},        {"depth", HotstartHeld::every},
    {"runoff_tn", HotstartHeld::simulated},   {"runoff_tp", HotstartHeld::simulated},
    {"runoff_bod", HotstartHeld::simulated},  {"canal_conc", HotstartHeld::simulated},
    {"conc", HotstartHeld::every},            {"runoff_conc", HotstartHeld::simulated},
    {"conc_lower", HotstartHeld::every},
};
void read_hotstart(Model&);
void write_hotstart(Model&);
// output/hotstart.txt is written only when a run ends well: once this run
// starts writing, the file of a previous run would hold a state the daily
// files no longer lead to, and a continuation from it would be wrong, so it
// is emptied. (The file a run resumes from is the one in the project
// folder, read before this.)
void empty_previous_hotstart(Model&);

}  // namespace tavo

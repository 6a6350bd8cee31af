// Daily output files, start storages and end-of-run budgets.
#pragma once

#include <string>

namespace tavo {

struct Model;
struct cell_par_type;
struct cell_state_type;
struct cell_tot_type;

// Each daily writer starts in two phases, so that a run reads and checks
// every input before it opens its first output file: read_* (claim_* for
// the reservoirs, which have no table of their own) reads the writer's
// table, checks it and claims the file names; open_* opens the files and
// writes their headers.
//
// polyoutput
// Reads OutputPolygons.csv and the polygons' cell lists when the table
// exists; then creates each polygon's file with its header (a resumed run
// appends to the files it finds).
void read_polygon_output(Model&);
void open_polygon_output(Model&);
// output_cells_timeseries
void read_cell_output(Model&);
void open_cell_output(Model&);
void cell_output(Model&);
// output_rch_timeseries
void read_rch_output(Model&);
void open_rch_output(Model&);
void rch_output(Model&);
// output_reservoir_timeseries
// Claims, then opens, the file of every reservoir and the file of every
// emergency outlet.
void claim_res_output(Model&);
void open_res_output(Model&);
// The daily file of reservoir r, and that of its emergency outlet.
std::string res_output_file(const Model& m, int r);
std::string emergency_output_file(const Model& m, int r);
void res_output(Model&);
// The day's line of every emergency-discharge file: the mean flow through
// the outlet and the loads it carried out of the basin.
void emergency_discharge_output(Model&);
// continued_outputs
// A continued run (hot start) adds its days to the daily files of the run
// it continues: one whose start date is not after the last day of such a
// file would write days again, its dates running backwards. Ends the run
// as an input error naming the file, its last date and the start date; it
// reads the files and touches none, so it runs before any output is opened.
void check_continued_outputs(const Model&);
// init_cell_water_budgets
// The budgets' start: every active cell's start storages and run totals of
// zero.
void init_cell_water_budgets(Model&);
// Records the cell's land storages (inches over the cell, weighted by the
// impervious share) and its head in element k of its snapshot pairs: 1 the
// start of the run, 2 the end.
void take_storage_snapshot(const cell_par_type& cp, const cell_state_type& cs, cell_tot_type& t, int k);
// Adds the day totals of every active cell to its run totals; the run
// totals then hold day_counter days (ndays_real).
void add_day_to_run_totals(Model&);
// water_budget_output
// Takes the names of the budget files that the end of the run writes (the
// polygon budgets' too when there are polygons), so that a run name that
// cannot name them ends the run at start-up.
void claim_budget_files(Model&);
// The budgets are written only when a run ends well: once this run starts
// writing, the budgets of a previous run of the same name would sit beside
// daily files they no longer describe, so they are emptied.
void empty_previous_budgets(Model&);
void water_budget_output(Model&);
// The run's budgets as weighted means over every output polygon; runs after
// water_budget_output, whose end snapshots it reads.
void polygon_water_budget_output(Model&);

}  // namespace tavo

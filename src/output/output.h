// Daily output files, start storages and end-of-run budgets.
#pragma once

namespace tavo {

struct Model;

// polyoutput
void init_polygon_output(Model&);
// output_cells_timeseries
void init_cell_output(Model&);
void cell_output(Model&);
// output_rch_timeseries
void init_rch_output(Model&);
void rch_output(Model&);
// output_reservoir_timeseries
void init_res_output(Model&);
void res_output(Model&);
// init_cell_water_budgets
void init_cell_water_budgets(Model&);
// Adds the day totals of every active cell to its run totals.
void add_day_to_run_totals(Model&);
// water_budget_output
void water_budget_output(Model&);
void polygon_water_budget_output(Model&);

}  // namespace tavo

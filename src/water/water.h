// Water movement: land, irrigation, canals, aquifer, reaches and reservoirs.
#pragma once

namespace tavo {

struct Model;

// land_step: the cell work of a sub-step around the land balances
// Rain and potential evaporation of the step from each active cell's gauge
// (pervious and impervious parts), the irrigation application of the
// day's first irrigated steps; clears the runoff concentrations and loads
// of every cell.
void cell_rain_and_pet(Model&, int hour);
// Blends the pervious and impervious results of the sub-step by the
// impervious fraction, adds them to the day totals, turns them into feet and
// adds percolation to the recharge.
void blend_land_fluxes(Model&);
// The basin's land runoff and percolation of the step, cu ft.
void add_land_basin_flux(Model&);
// End of the day: every land storage of every active cell is a finite
// number; the first that is not stops the run, naming the cell, the day and
// the storage.
void check_land_storages(Model&);
// pwater_v3
void init_pw(Model&);
void pw_v3(Model&);
// Routes potential surface water s (in) of cell (i, j) over the sub-step:
// storage holds the cell's surface detention at the start of the step on
// entry and the storage left on return; outflow is the surface outflow.
void proute(Model&, int i, int j, double s, double& storage, double& outflow);
// impervious
void imperv(Model&);
// Build-up and wash-off of solids (imp_sed) and of two constituents
// (imp_wqual) on the impervious part of cell (i, j) for a runoff (in) of the
// step; not called by the run.
void imp_sed(Model&, int i, int j, float runoff, float& removal, float& out2, float& out3, float& out4,
             float& out5, float& out6);
void imp_wqual(Model&, int i, int j, float runoff, float solids_removal, float& out1, float& out2, float& out3,
               float& out4);
// update_irrigation
void irrigation(Model&);
void get_irr_surfacewater_canals(Model&);
// highwt
void highwatertable(Model&);
// update_point_sources
void rpsadd(Model&);
// gw_v2
// The day's net vertical inflow of every active cell's aquifer.
void assemble_recharge(Model&);
void grndwater(Model&);
void grndwaterdis_cancell(Model&);
void grndwaterdis_reaches(Model&);
void grndwaterdis_ressta(Model&);
// surface_water_routing
void surface_water_routing(Model&);
void calc_daily_wq_loads(Model&);
// update_cell_routing
void cell_to_reach(Model&);
// The largest end-of-day canal depth of the run.
void record_max_canal_depth(Model&);
void cell_to_res(Model&);
// update_res_sta
void res_sta_exchanges(Model&);
void res_sta_routing(Model&);
// update_swb_direct_rf_evap
void swb_evapandrain(Model& m, float evap, int hour);
// update_reach_routing
void reach_routing(Model&);

}  // namespace tavo

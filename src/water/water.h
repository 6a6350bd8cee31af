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
// The day's irrigation of every active irrigated cell: steps, depth and
// volume, sources and the amounts for each store; the basin's demand and
// external water of the day.
void irrigation(Model&);
// The canal share of the day's irrigation, withdrawn in each irrigated
// sub-step from the cell's own canal.
void get_irr_surfacewater_canals(Model&);
// Irrigation water from the local storage of cell (i, j), up to the
// demand left; not called by the run.
void getirr_surfacewater_ponds(Model&, int i, int j);
// The reach of the last cell without a canal that drains to a reach, in
// storage order; not called by the run.
void get_runoff_tailwater(Model&);
// highwt
void highwatertable(Model&);
// update_point_sources
void rpsadd(Model&);
// gw_v2
// The day's net vertical inflow of every active cell's aquifer.
void assemble_recharge(Model&);
// One explicit aquifer step of gw_dt days: lateral flow through the faces
// of every active cell and the day's recharge move the heads.
void grndwater(Model&);
// Mean saturated thickness, ft, of the face of cell (i, j) towards
// (i - 1, j), (i + 1, j), (i, j - 1) and (i, j + 1); never negative.
float havxm(const Model&, int i, int j);
float havxp(const Model&, int i, int j);
float havym(const Model&, int i, int j);
float havyp(const Model&, int i, int j);
// Start-up warning of every active cell whose explicit aquifer step may
// overshoot at the start heads.
void check_aquifer_step(Model&);
// The sub-step's exchange of the aquifer with canals, reaches and
// reservoirs (positive towards the surface water).
void grndwaterdis_cancell(Model&);
void grndwaterdis_reaches(Model&);
void grndwaterdis_ressta(Model&);
// Drains groundwater above each cell's drain level to the surface; not
// called by the run.
void grndwaterdis_freecell(Model&);
// The head animation file gwmovie.dat and one frame t of it; not called by
// the run.
void groundwaterplotinit(Model&);
void groundwaterplot(Model&, int t);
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
// The day's line of every emergency-discharge file: the mean flow through
// the outlet and the loads it carried out of the basin.
void emergency_discharge_output(Model&);
// update_swb_direct_rf_evap
void swb_evapandrain(Model& m, float evap, int hour);
// update_reach_routing
void reach_routing(Model&);

}  // namespace tavo

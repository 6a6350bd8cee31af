// Water movement: land, irrigation, canals, aquifer, reaches and reservoirs.
#pragma once

namespace tavo {

struct Model;

// pwater_v3
void init_pw(Model&);
void pw_v3(Model&);
// impervious
void imperv(Model&);
// update_irrigation
void irrigation(Model&);
void get_irr_surfacewater_canals(Model&);
// highwt
void highwatertable(Model&);
// update_point_sources
void rpsadd(Model&);
// gw_v2
void grndwater(Model&);
void grndwaterdis_cancell(Model&);
void grndwaterdis_reaches(Model&);
void grndwaterdis_ressta(Model&);
// surface_water_routing
void surface_water_routing(Model&);
void calc_daily_wq_loads(Model&);
// update_cell_routing
void cell_to_reach(Model&);
void cell_to_res(Model&);
// update_res_sta
void res_sta_exchanges(Model&);
void res_sta_routing(Model&);
// update_swb_direct_rf_evap
void swb_evapandrain(Model& m, float evap, int hour);
// update_reach_routing
void reach_routing(Model&);

}  // namespace tavo

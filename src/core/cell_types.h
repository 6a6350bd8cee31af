// The grid cells, held as parallel grid arrays split by role.
//
// Layout. Model holds one (1..num_i, 1..num_j) array of each struct below,
// all allocated together by allocate_grid (core/model.h), first index
// fastest in storage. Cell (i, j) is element (i, j) of every array; there is
// no cell number. A pass over the grid walks the arrays it needs in storage
// order (j outer, i inner) and touches no other:
//
//   cell_par    grid, topology, aquifer, canal and irrigation parameters:
//               set by the tables and start-up, fixed during the run
//   cell_land   parameters and coefficients of the land balance
//   cell_lstep  the land step's compact copy of what its balances read,
//               gathered once a day
//   cell_rq     the runoff quality's compact copy of the day's values
//   cell_lday   the land pass's day totals, handed to cell_day at the day's
//               last sub-step
//   cell_wq     water-quality parameters (runoff, groundwater, canal
//               kinetics, impervious build-up)
//   cell_state  what a cell carries from step to step and day to day: land
//               and impervious storages, groundwater head, canal water and
//               its constituents (what a hot start restores)
//   cell_step   the sub-step's scratch values, rewritten every sub-step
//   cell_day    the day totals, replaced by zeroed records every morning
//   cell_irr    the day's irrigation, set once a day by the irrigation demand
//   cell_tot    the run totals and the storage snapshots of the budgets
//
// Every record is zero-filled when the grid is allocated, and every field
// that no input or computation sets keeps that zero. Cells that the grid
// table does not list exist with `active` false. Land-surface storages and
// fluxes are in inches, lengths in ft, areas in square ft, volumes in
// cubic ft. Constituent tables are indexed by the water-quality variable
// 1..nwq (at most 8) and hold concentrations in mass per cubic ft (28.3 x
// mg/l).
#pragma once

#include "core/array.h"
#include "core/wq_par.h"

namespace tavo {

// ---- parameters: grid, topology, aquifer, canal, irrigation -----------------
// The first members are those that nearly every pass reads.
struct cell_par_type {
    bool active = false;     // the cell is simulated
    char feature = '\0';     // F, C, R, G, T or S
    bool reach_flag = false; // the cell drains to a reach
    bool res_flag = false;   // the cell drains to a reservoir
    bool canal_flag = false; // the cell holds a canal
    bool irrigated = false;
    int icolrf = 0;          // rain gauge (column of the rainfall records)
    float fimp = 0.0f;       // impervious share
    float area = 0.0f;       // cell area, sq ft
    float elev = 0.0f;       // land-surface elevation, ft
    int to_row = 0;          // downstream cell
    int to_col = 0;
    int to_reach = 0;
    int to_res = 0;          // receiving reservoir id
    float alt_area = 0.0f;   // second area value of the grid table, sq ft
    float dxi = 0.0f;        // cell length along i, ft
    float dxj = 0.0f;        // cell length along j, ft
    int flux_code = 0;       // land-use code

    // aquifer
    float kh = 0.0f;          // horizontal conductivity, ft/day
    float aq_bot = 0.0f;      // aquifer bottom elevation, ft
    float porosity = 0.0f;    // drainable porosity
    float drain_depth = 0.0f;
    float drain_coef = 0.0f;
    // Aquifer gain from groundwater pumping, ft per day; no input sets it.
    double rech_pump = 0.0;

    // canal
    float can_len = 0.0f;         // canal length in the cell, ft
    float Bot_elev = 0.0f;        // canal bottom elevation, ft
    float can_wid = 0.0f;         // canal width, ft
    float can_qmax = 0.0f;        // largest outlet rate, cfs
    float can_leak = 0.0f;        // bed leakance, per day
    float can_open_depth = 0.0f;
    float can_close_depth = 0.0f;

    // irrigation
    float irr_rate = 0.0f;
    float irr_thresh_frac = 0.0f;
    float irr_factor = 0.0f;
    float irr_thresh = 0.0f;
    float app_frac_spr = 0.0f;
    float app_frac_surf = 0.0f;
    float app_frac_uz = 0.0f;
    float app_frac_lz = 0.0f;
    float app_frac_gw = 0.0f;
    float src_frac_can = 0.0f;
    float src_frac_gw = 0.0f;

    // local storage (never enabled)
    float ls_rel = 0.0f;
    float ls_cap = 0.0f;

    bool operator==(const cell_par_type&) const = default;
};

// What a cell's feature gives it: a canal ("C", "R", "S"), an aquifer
// exchange with its reach ("R", "G") or with its reservoir ("S", "T").
inline bool holds_canal(const cell_par_type& p) { return p.feature == 'C' || p.feature == 'R' || p.feature == 'S'; }
inline bool on_reach(const cell_par_type& p) { return p.feature == 'R' || p.feature == 'G'; }
inline bool on_reservoir(const cell_par_type& p) { return p.feature == 'S' || p.feature == 'T'; }
// "F", "G" and "T" cells pass their runoff over land to the canal cell, reach
// or reservoir their flow path resolved at start-up.
inline bool drains_over_land(const cell_par_type& p) { return p.feature == 'F' || p.feature == 'G' || p.feature == 'T'; }
// An active canal cell with an outlet to a reach (features C and R) or to a
// reservoir (features C and S).
inline bool drains_to_reach(const cell_par_type& p) {
    return p.active && (p.feature == 'C' || p.feature == 'R') && p.to_res == 0 && p.to_reach > 0;
}
inline bool drains_to_res(const cell_par_type& p) {
    return p.active && (p.feature == 'C' || p.feature == 'S') && p.to_res > 0;
}

// ---- parameters of the land balance ------------------------------------------
struct cell_land_type {
    // pervious land
    int ovl_opt = 0;           // overland outflow: 0 equation, 3 storage-outflow table
    float icept_cap = 0.0f;    // interception capacity, in
    float uz_nominal = 0.0f;   // upper-zone nominal storage, in
    float lz_nominal = 0.0f;   // lower-zone nominal storage, in
    float infil_index = 0.0f;  // mean infiltration capacity at lzs = lz_nominal, in
    float infil_ratio = 0.0f;  // maximum / mean infiltration capacity
    float infil_exp = 0.0f;    // infiltration exponent
    float ifw_index = 0.0f;    // interflow inflow parameter
    float ifw_recess = 0.0f;   // interflow recession, per day
    float lz_et_par = 0.0f;    // lower-zone ET parameter
    float ovl_det_coef = 0.0f;
    float ovl_out_coef = 0.0f;
    float ifw_store_frac = 0.0f;
    float ifw_inflow_frac = 0.0f;
    float ovl_n = 0.0f;        // Manning n of overland flow, pervious part
    float ovl_len = 0.0f;      // overland flow length, ft
    float ovl_slope = 0.0f;    // overland slope, fraction
    float recess_const = 0.0f; // daily recession constant

    // impervious part
    float ret_cap = 0.0f;      // retention capacity, in
    float ovl_n_imp = 0.0f;    // Manning n, impervious part
    float ovl_det_coef_imp = 0.0f;
    float ovl_out_coef_imp = 0.0f;

    Fixed1<float, 12> pet_coef;  // monthly potential-ET coefficient
    float lz_porosity = 0.0f;

    // overland storage-to-outflow table
    int ovl_tab_n = 0;
    int ovl_tab_on = 0;
    Fixed1<float, 10> ovl_tab_x;  // storage breakpoints, in
    Fixed1<float, 10> ovl_tab_y;  // outflow at the breakpoints, in

    bool operator==(const cell_land_type&) const = default;
};

// ---- the land step's compact view of a cell ---------------------------------
// What the land pass of a sub-step reads of a cell besides its storages and
// the hour's rain, in one small record per cell: copies of the parameters
// of both balances (same names as in cell_par and cell_land), the interflow
// release fractions of the sub-step, the day's potential ET per sub-step
// and the day's irrigated sub-steps. Nothing here changes within a day: the
// land pass gathers it on the first sub-step of each day.
struct cell_lstep_type {
    bool active = false;
    int ovl_opt = 0;
    int icolrf = 0;
    int irr_nsteps = 0;
    float fimp = 0.0f;
    float area = 0.0f;
    float pet = 0.0f;  // potential ET of each sub-step of the day, in
    float icept_cap = 0.0f;
    float uz_nominal = 0.0f;
    float lz_nominal = 0.0f;
    float infil_index = 0.0f;
    float infil_ratio = 0.0f;
    float infil_exp = 0.0f;
    float ifw_index = 0.0f;
    float lz_et_par = 0.0f;
    float ovl_det_coef = 0.0f;
    float ovl_out_coef = 0.0f;
    float ifw_store_frac = 0.0f;
    float ifw_inflow_frac = 0.0f;
    float ret_cap = 0.0f;
    float ovl_det_coef_imp = 0.0f;
    float ovl_out_coef_imp = 0.0f;

    bool operator==(const cell_lstep_type&) const = default;
};

// ---- the land pass's day totals ---------------------------------------------
// The land totals of a cell's day (the same names as in cell_day) as the
// land pass forms them, one cache line per cell rather than a part of the
// cell's larger day record. The day's first sub-step clears them and its
// last hands them to cell_day; nothing reads those fields in between.
struct alignas(64) cell_lday_type {
    double rain = 0.0;  // in
    double irrigation = 0.0;
    double surf_runoff = 0.0;
    double interflow = 0.0;
    double percolation = 0.0;
    double ET = 0.0;
    double PET = 0.0;
    double rech = 0.0;  // ft

    bool operator==(const cell_lday_type&) const = default;
};

// ---- the runoff quality's compact view of a cell ---------------------------
// What the runoff concentrations of a sub-step read of a cell, for the
// current day: the month's event-mean values and the cell's rating curve and
// soluble shares (basic), or the day's concentrations themselves (advanced:
// they depend on the month and the day's random factors only). Gathered on
// the first sub-step of each day.
struct cell_rq_type {
    bool active = false;
    float rating_div = 0.0f;
    float rating_exp = 0.0f;
    float emc_n = 0.0f;   // the month's event-mean nitrogen, phosphorus, solids
    float emc_p = 0.0f;
    float emc_s = 0.0f;
    float part_n = 0.0f;  // particulate shares of nitrogen and phosphorus
    float part_p = 0.0f;
    float sol_n = 0.0f;   // soluble shares
    float sol_p = 0.0f;
    Fixed1<float, 8> conc;  // advanced: the day's runoff concentrations

    bool operator==(const cell_rq_type&) const = default;
};

// ---- water-quality parameters ----------------------------------------------------
struct cell_wq_type {
    // runoff quality
    Fixed2<float, 3, 12> emc;          // (group, month) event-mean values
    float rating_div = 0.0f;           // runoff rating curve divisor, ft
    float rating_exp = 0.0f;           // runoff rating curve exponent
    Fixed1<float, 2> sol_frac;         // soluble share of N and P (basic)
    float frac_nh3 = 0.0f;
    float frac_no3 = 0.0f;
    float frac_ip = 0.0f;
    float runoff_phyt = 0.0f;
    Fixed2<float, 3, 12> imp_wq_tab1;  // (group, month) impervious build-up values
    Fixed2<float, 3, 12> imp_wq_tab2;  // (group, month) impervious rate values

    // groundwater quality
    Fixed1<float, 2> gw_sol_frac;
    Fixed1<float, 8> gw_ratio;
    Fixed1<float, 12> gw_n_monthly;
    Fixed1<float, 12> gw_p_monthly;
    Fixed1<float, 12> gw_cbod_monthly;
    Fixed1<float, 3> gw_frac;

    // canal kinetics
    Fixed1<float, 8> decay_factor;  // per-step decay factors (basic)
    wq_par_type wq_par;             // kinetic parameters of the canal

    Fixed1<float, 8> ls_decay;  // local storage (never enabled)

    bool operator==(const cell_wq_type&) const = default;
};

// ---- carried state -------------------------------------------------------------------
// The land storages come first: the land balance reads nothing else here.
struct cell_state_type {
    float icept = 0.0f;      // interception storage, in
    float surs = 0.0f;       // surface detention storage, in
    float ifws = 0.0f;       // interflow storage, in
    float uzs = 0.0f;        // upper-zone storage, in
    float lzs = 0.0f;        // lower-zone storage, in
    float ret_store = 0.0f;  // impervious retention storage, in
    float surs_imp = 0.0f;   // impervious surface detention storage, in
    bool high_wt = false;    // high water table today
    bool can_outlet_open = false;
    double gwhgt = 0.0;      // groundwater head, ft
    double SW_depth = 0.0;   // canal water depth, ft
    float max_can_depth = 0.0f;
    Fixed1<float, 4> hs_spare;  // carried through the hot-start file only
    float runoff_tp = 0.0f;
    float runoff_tn = 0.0f;
    float runoff_bod = 0.0f;
    Fixed1<float, 16> canal_conc;
    Fixed1<float, 8> gw_conc;
    float ps_vol = 0.0f;            // point-source water of the run
    Fixed1<float, 8> ps_mass;       // point-source mass of the run
    float ls_vol = 0.0f;            // local storage (never enabled)
    Fixed1<float, 8> ls_conc;

    bool operator==(const cell_state_type&) const = default;
};

// ---- sub-step scratch ------------------------------------------------------------------
struct cell_step_type {
    float supply = 0.0f;        // moisture supply of the sub-step, in
    float pet_step = 0.0f;      // potential ET of the sub-step, in
    float surf_out = 0.0f;      // surface outflow, in then ft
    float ifw_out = 0.0f;       // interflow outflow, in then ft
    float perc_step = 0.0f;     // percolation, in then ft
    float et_step = 0.0f;       // actual ET, in then ft
    float supply_imp = 0.0f;    // impervious part: supply, in
    float pet_imp = 0.0f;       // potential ET, in
    float surf_out_imp = 0.0f;  // surface outflow, in
    float evap_imp = 0.0f;      // evaporation from ret_store, in
    Fixed1<float, 8> runoff_conc;  // runoff concentration of the sub-step
    Fixed1<float, 8> step_load;    // runoff load of the sub-step

    bool operator==(const cell_step_type&) const = default;
};

// ---- day totals ----------------------------------------------------------------------------
// Zeroed every morning by assigning a fresh record (gw_et stays 0: nothing
// writes it).
struct cell_day_type {
    double rain = 0.0;         // in
    double irrigation = 0.0;
    double surf_runoff = 0.0;
    double interflow = 0.0;
    double percolation = 0.0;
    double ET = 0.0;
    double PET = 0.0;
    double rech = 0.0;         // net vertical inflow to the aquifer, ft
    double rech_drain = 0.0;
    double rech_can = 0.0;
    double rech_reach = 0.0;
    double rech_res = 0.0;
    double gw_frm_can = 0.0;   // ft over the cell
    double gw_to_can = 0.0;
    double gw_frm_R = 0.0;
    double gw_to_R = 0.0;
    double gw_frm_Res = 0.0;
    double gw_to_Res = 0.0;
    double drain = 0.0;
    double gw_pmp = 0.0;
    double GW_fluxin = 0.0;    // cu ft
    double GW_fluxout = 0.0;
    double gw_et = 0.0;
    Fixed1<double, 8> runoff_load;
    float SW_inputs = 0.0f;    // canal terms in ft of canal depth
    float GW_inputs = 0.0f;
    float Reach_inputs = 0.0f;
    float Disch_GW = 0.0f;
    float Disch_pump = 0.0f;
    float Can_rain = 0.0f;     // in
    float Can_evap = 0.0f;     // in
    // Constituent mass of the canal water of the day: gained from the
    // aquifer less lost to it, withdrawn with the irrigation water, and what
    // decay or the kinetics moved.
    Fixed1<float, 8> can_gw_load;
    Fixed1<float, 8> can_irr_load;
    kinetic_moves_type can_kinetics;

    bool operator==(const cell_day_type&) const = default;
};

// ---- the day's irrigation --------------------------------------------------------------------
struct cell_irr_type {
    int irr_nsteps = 0;         // sub-steps 1..irr_nsteps of the day are irrigated
    float app_step_spr = 0.0f;  // application per irrigated sub-step, in
    float app_step_surf = 0.0f;
    float app_step_uz = 0.0f;
    float app_step_lz = 0.0f;
    float irr_depth = 0.0f;
    float app_gw = 0.0f;
    float irr_ext_vol = 0.0f;
    float irr_ext_all = 0.0f;
    float irr_can_step = 0.0f;
    float Cann_irr = 0.0f;
    float irr_gw_vol = 0.0f;
    float irr_vol = 0.0f;
    // The day's water by source, inches over the cell (their run totals are
    // in cell_tot).
    float irr_ext_day = 0.0f;
    float irr_can_day = 0.0f;
    float irr_gw_day = 0.0f;
    // Water withdrawn today that the application shares leave unapplied
    // (they add to less than the whole): it leaves the basin, cu ft.
    float irr_lost = 0.0f;

    bool operator==(const cell_irr_type&) const = default;
};

// ---- run totals and storage snapshots ----------------------------------------------------------
struct cell_tot_type {
    double tot_rain = 0.0;
    double tot_irr = 0.0;
    double tot_et = 0.0;
    double tot_runoff = 0.0;
    double tot_ifwo = 0.0;
    double tot_infil = 0.0;
    double tot_gw_frm_can = 0.0;
    double tot_gw_to_can = 0.0;
    double tot_gw_frm_R = 0.0;
    double tot_gw_to_R = 0.0;
    double tot_gw_frm_Res = 0.0;
    double tot_gw_to_Res = 0.0;
    double tot_drain = 0.0;
    double tot_gw_pmp = 0.0;
    double tot_GW_fluxin = 0.0;
    double tot_GW_fluxout = 0.0;
    double tot_gw_et = 0.0;
    // Irrigation water by source over the run, inches over the cell, in
    // single precision: from outside the basin, from the cell's canal and
    // from its wells.
    float irr_ext_sum = 0.0f;
    float irr_can_sum = 0.0f;
    float irr_gw_sum = 0.0f;
    // Irrigation water applied straight to the aquifer over the run, ft (the
    // water drawn from it is irr_gw_sum).
    double tot_irr_to_gw = 0.0;
    // Irrigation water withdrawn and never applied over the run, cu ft.
    double tot_irr_lost = 0.0;
    Fixed1<double, 8> tot_load;
    // 1 start of run, 2 end of run
    Fixed1<float, 2> st_surf;
    Fixed1<float, 2> st_lzs;
    Fixed1<float, 2> st_uzs;
    Fixed1<float, 2> st_icept;
    Fixed1<float, 2> st_gwhgt;
    Fixed1<float, 2> st_ifws;

    bool operator==(const cell_tot_type&) const = default;
};

}  // namespace tavo

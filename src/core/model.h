// The shared model state. One Model is built per run and passed by reference
// to every routine; tests build small models side by side.
//
// Per-cell, per-reach and per-reservoir data are parallel arrays split by
// role (parameters, carried state, the step's scratch values, day totals,
// run totals): see cell_types.h, reach_types.h and res_types.h. The
// allocate_* functions below size every array of a kind together.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/array.h"
#include "core/behaviours.h"
#include "core/boundary_types.h"
#include "core/format.h"
#include "core/cell_lists.h"
#include "core/cell_types.h"
#include "core/files.h"
#include "core/list_reader.h"
#include "core/output_types.h"
#include "core/phase_times.h"
#include "core/random.h"
#include "core/reach_types.h"
#include "core/res_types.h"
#include "core/structure_types.h"
#include "core/units.h"

namespace tavo {

// The day as the daily forcing series give it: its date (from the day's
// evaporation record), its evaporation, rain, solar radiation and air
// temperature, and the dates the series have reached. The forcing readers
// write nothing else, so the start-up's read through every day of the run
// (check_series_through_run) can put the whole of it back at once.
struct day_forcing_type {
    int year = 0, month = 0, day = 0;
    float julian_day = 0.0f;
    std::string date_text;  // "MM/DD/YYYY " (11 characters)
    int jd = 0;             // Julian day number of the current day (0 before the first)
    float evap = 0.0f;      // the day's evaporation, inches
    Array2<float> rain_hourly;  // (gauge, hour 1..24), inches
    Array1<float> rain_daily;   // (gauge), inches
    float solar_radiation = 0.0f;
    float air_temperature = 0.0f;
    // Julian day numbers of the last solar radiation and air temperature
    // records read (0 before the first): each must be the day after.
    int solar_jd = 0;
    int temp_jd = 0;

    bool operator==(const day_forcing_type&) const = default;
};

struct Model : day_forcing_type {
    explicit Model(Behaviours b = tavo_behaviours(), std::ostream& out = std::cout)
        : behaviours(b), console(&out) {}

    Behaviours behaviours;
    std::ostream* console;
    // Wall time by phase of the run driver; null (not measured) except in
    // the whole-run benchmark.
    PhaseTimes* phase_times = nullptr;

    // ---- parameter record --------------------------------------------------
    std::string run_name;         // prefix of the budget file names
    std::string run_description;  // read and not used
    float cell_size = 0.0f;       // grid spacing, ft
    std::string transport_option;
    std::string start_date, end_date;
    std::string evap_file, solar_file, temp_file;

    // Build-up and removal coefficients (5 values x 3 lines each).
    Fixed2<float, 5, 3> buwo_basic;
    Fixed2<float, 5, 3> buwo_adv;

    // ---- counts ---------------------------------------------------------------
    int ncells = 0;
    int num_i = 0, num_j = 0;
    int nreach = 0, nreachcon = 0, nreachgrid = 0;
    int nweirs = 0, npumps = 0, nculverts = 0, ngates = 0;
    int ncws = 0;
    int nres = 0, nresgrid = 0;
    int ntrans = 0;
    int nreachps = 0, ncellps = 0;
    int num_rainfall_ids = 0;
    int num_cell_output = 0, num_rch_output = 0;
    int nwq = 0;

    // Threads of the loops whose elements are independent (core/parallel.h);
    // a run takes them from OMP_NUM_THREADS, or from the cores free and the
    // size of the project, once its input is read; a model built by a test
    // stays on one. Each pass takes no more of them than its work pays for.
    int threads = 1;

    // ---- the clock --------------------------------------------------------------
    int start_year = 0, start_month = 0, start_day = 0;
    int end_year = 0, end_month = 0, end_day = 0;
    // The day itself (year, month, day, julian_day, date_text) is part of
    // the day's forcing, day_forcing_type above.
    float hour_of_day = 0.0f;
    int step_of_day = 0;
    // The days the run totals hold, by which the budgets turn them into
    // rates a year (add_day_to_run_totals): a run that ends before its
    // first day is complete divides by one.
    float ndays_real = 1.0f;

    // ---- time-step constants ----------------------------------------------------
    float dt_seconds = 0.0f;
    float dt_days = 0.0f;
    float dt_hours = 0.0f;
    float dt_hours2 = 0.0f;
    float steps_per_hour = 0.0f;
    int steps_per_day = 0;
    float gw_day = 0.0f;
    float gw_dt = 0.0f;
    int gw_steps = 0;
    float dt_max = 0.0f;
    float dt_sub = 0.0f;
    float dt_sub_last = 0.0f;
    int max_wq_substeps = 0;
    bool canal_flood_relief = false;
    int gw_conc_option = 0;

    // ---- mode switches ------------------------------------------------------------
    bool advanced_wq = false;
    bool multiple_layers = false;
    bool basic_wq = false;
    bool transport_simulated = false;
    bool flow_simulated = false;
    bool buwo_runoff = false;
    bool daily_solar = false;
    bool daily_temperature = false;
    int solar_unit = 0, temp_unit = 0;
    bool hotstart = false;

    // ---- daily forcing (the day's values: day_forcing_type above) ----------------
    Fixed1<float, 12> solar_monthly;
    Fixed1<float, 12> temp_monthly;
    // Advanced runs: the share of the day's light falling in each of the 48
    // sub-steps (mean 1) and the offset of the water temperature from the
    // day's air temperature, degrees Celsius; set once by init_advanced.
    Fixed1<float, kStepsPerDay> light_curve;
    Fixed1<float, kStepsPerDay> temp_curve;
    // The earlier build's canal kinetics have met a canal cell without a
    // reach of its row number to take the depth from (warned once a run).
    bool canal_without_reach_warned = false;

    // ---- day totals shared by several routines ---------------------------------
    Fixed1<float, 7> basin_flux;
    // Each cell's land runoff (surface outflow plus interflow) and
    // percolation of the step, cu ft, 0 for inactive cells; stored i outer
    // and j inner, the order in which they are added to basin_flux 6 and 7.
    Array1<float> land_runoff_vol;
    Array1<float> land_perc_vol;
    double irr_res = 0.0, irr_pcan = 0.0;
    double irr_dem = 0.0, irr_ext = 0.0, irr_int = 0.0;

    // ---- files ------------------------------------------------------------------
    std::string project_dir;
    int unit_counter = 10;
    // The output files of the run and what writes each, taken at start-up.
    FileClaims output_claims;

    // ---- the run's random generator --------------------------------------------
    UniformRandom random;

    // ---- grid cells (1..num_i, 1..num_j); unlisted cells stay inactive -----------
    Array2<cell_par_type> cell_par;
    Array2<cell_land_type> cell_land;
    Array2<cell_lstep_type> cell_lstep;
    Array2<cell_lday_type> cell_lday;
    Array2<cell_rq_type> cell_rq;
    // The console line of the day's basic runoff-quality steps, formatted
    // once a day with the cell views.
    std::string runoff_quality_line;
    Array2<cell_wq_type> cell_wq;
    Array2<cell_state_type> cell_state;
    Array2<cell_step_type> cell_step;
    Array2<cell_day_type> cell_day;
    Array2<cell_irr_type> cell_irr;
    Array2<cell_tot_type> cell_tot;
    Array2<int> cell_ij;     // (1..2, k): i and j of the k-th grid-table record, file order
    Array2<int> cell_listed; // (i, j): the line of the grid table that lists the cell, 0 when none
    float max_area = 0.0f;   // largest area of an active cell, before area adjustment
    Fixed1<float, 9> area_adj;  // area factors by land-use band
    // The cells that the passes over canals, reaches and reservoirs serve,
    // with their receivers; built once the flow paths are resolved.
    cell_lists_type cell_lists;

    // ---- channel network (reaches, links, reach cells, structures) ------------------
    // Reaches 0..nreach; element 0 is the outfall.
    Array1<reach_par_type> reach_par{0, -1};
    Array1<reach_wq_type> reach_wq{0, -1};
    Array1<reach_state_type> reach_state{0, -1};
    Array1<reach_step_type> reach_step{0, -1};
    Array1<reach_day_type> reach_day{0, -1};
    Array1<reachcon_type> reachcon;
    Array1<link_flow_type> link_flow;  // flows of the links, parallel to reachcon
    Array1<reachgrid_type> reachgrid;
    Array1<weir_type> weir;
    Array1<pump_type> pump;
    Array1<culvert_type> culvert;
    Array1<gate_type> gate;
    Array1<int> cws;  // links that carry structures, increasing (1..ncws)
    // The pumps' records of the routing sub-steps of the current step, in
    // pump order within each sub-step, written to the pump log when the
    // step ends; the record list and the text keep their storage.
    std::vector<pump_record_type> pump_records;
    std::string pump_log_text;
    routing_work_type routing;  // scratch of the reach routing

    // ---- reservoirs -----------------------------------------------------------------
    Array1<res_par_type> res_par;
    Array1<res_state_type> res_state;
    Array1<res_step_type> res_step;
    Array1<res_day_type> res_day;
    Array1<resgrid_type> resgrid;
    std::unordered_map<int, int> resmap;  // reservoir id -> index in res
    // Nutrient conversions of every reservoir in advanced runs, per step:
    // 1 share of inorganic and organic phosphorus kept, 2 share of the kept
    // organic phosphorus turned inorganic, 3 share of ammonia, nitrate and
    // organic nitrogen kept, 4 and 5 shares of the kept ammonia and nitrate
    // turned organic. No table sets them; they keep everything unchanged.
    Fixed1<float, 5> res_kinetics{{1.0f, 0.0f, 1.0f, 0.0f, 0.0f}};

    // ---- boundaries and point sources ------------------------------------------------
    Array1<trans_type> trans;
    Array1<reachps_type> reachps;
    Array1<cellps_type> cellps;

    // ---- forcing series and daily check files (run driver) --------------------------
    ListReader evap_series;   // no header; one record a day: year, month, day, inches
    ListReader rain_series;   // header; 24 records a day, one value per gauge
    ListReader solar_series;  // header; one record a day (advanced runs)
    ListReader temp_series;   // header; one record a day (advanced runs)
    std::string rain_file;
    // The open point-source series, by the unit handed out for each.
    std::map<int, ListReader> input_series;
    // Julian day number of the first day of the run: that of the first
    // evaporation record on or after the start date.
    int first_day_jd = 0;
    // Julian day number of the last day the run simulates: the end date, or
    // the last whole day of the evaporation and rainfall series when they
    // end before it (every series is read through to it at start-up).
    int last_day_jd = 0;

    float mult_n = 0.0f, mult_p = 0.0f, mult_c = 0.0f;  // the day's runoff-quality factors
    int day_counter = 0;

    OutputFile chk_stage;  // check_stage_and_conc.csv
    OutputFile chk_irr2;   // output/CHK_irrigationflows2.csv
    OutputFile chk_irr;    // output/CHK_irrigationflows.csv
    OutputFile pump_log;   // output/pump_log.txt

    // ---- water-body constants and aquifer faces ----------------------------------
    float grav = 0.0f;             // ft/s2
    float can_min_depth = 0.0f;    // canals never evaporate below this depth, ft
    float reach_min_depth = 0.0f;  // reaches, ft
    float res_min_depth = 0.0f;    // reservoirs (also their starting depth), ft
    Fixed1<float, 2> decay_floor;    // background floors of basic constituents 4 and 5
    Fixed1<float, 3> runoff_rating;  // constants of the basic runoff rating
    // Conductance of the face between cells (i - 1, j) and (i, j), and
    // between (i, j) and (i, j + 1), ft/day; sized from the grid.
    Array2<float> kx_face;
    Array2<float> ky_face;
    // Work arrays of the aquifer step: the flow across each face in the
    // step being taken, ft3/day, indexed like kx_face and ky_face.
    Array2<float> gw_flow_x;
    Array2<float> gw_flow_y;
    // Compact copies of what the aquifer steps read and add to, indexed like
    // kx_face: gathered from the cell records before a day's steps and
    // written back after them, so that each step walks a few small arrays
    // instead of the whole cell records.
    struct aquifer_work_type {
        Array2<double> head;           // gwhgt, ft
        Array2<float> bot, dxi, dxj;   // aq_bot, dxi, dxj, ft
        Array2<float> pore;            // porosity x area of an active cell, sq ft; 0 for others
        Array2<double> inflow;         // area x the day's recharge, cu ft
        Array2<double> in_day, out_day, in_tot, out_tot;  // GW_fluxin/out, tot_GW_fluxin/out
        Array2<char> active;           // 1 for an active cell
    } gw_work;

    // ---- output control and budgets ---------------------------------------------------
    Array1<output_cell_type> output_cells;  // 1..num_cell_output
    Array1<rch_output_type> rch_out;        // 1..num_rch_output
    // OutputPolygons.csv exists: polygon files and the polygon budgets.
    bool poly_on = false;
    int num_output_polygons = 0;
    Array1<output_polygon_type> output_polygons;  // 1..num_output_polygons
    // The open daily output files, by the unit handed out for each; they
    // stay open until the model ends.
    std::map<int, OutputFile> daily_files;
};

// Sizes every cell array to num_i x num_j, zero-filled, and sets the extents.
void allocate_grid(Model& m, int num_i, int num_j);
// Bytes that one element of the grid takes in the dense arrays over the
// grid: the cell arrays by role, the listing flag, the aquifer's face
// conductances and flows, and the start-up work arrays.
std::size_t grid_bytes_per_cell();
// The machine's physical memory in bytes; 0 when the system does not tell.
std::uint64_t machine_memory_bytes();
// Sizes every reach array to 0..nreach, zero-filled; the outfall (reach 0)
// gets its plan area of 1 sq ft.
void allocate_reaches(Model& m, int nreach);

// Where cell (i, j) keeps its land volumes of the step in land_runoff_vol
// and land_perc_vol (i outer, j inner).
inline std::size_t land_slot(const Model& m, int i, int j) {
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m.num_j) + static_cast<std::size_t>(j - 1);
}
// Stage of reach r (bed + depth), ft, rounded to single precision: what
// structures and reservoir outlets compare with their levels.
inline float reach_stage(const Model& m, int r) {
    return static_cast<float>(m.reach_par(r).bottom_elev + m.reach_state(r).depth);
}
// The WQ variable that is dissolved oxygen: 6 of the advanced variables; 0
// in runs that have none. Oxygen is held in balance with the air rather
// than carried by the water: rain comes aerated and evaporating water takes
// its oxygen with it, so rain and evaporation leave a water body's oxygen
// concentration as it was, where they keep the mass of what the water
// carries.
inline int oxygen_variable(const Model& m) { return m.advanced_wq ? 6 : 0; }
// The name of WQ variable k (1..nwq) as the output files call it: "PN",
// "PP", "SN", "SP", "TSS" in basic runs, "NH3-N" ... "OP-P" in advanced.
const char* constituent_name(const Model& m, int k);

// Water reach r can still give to the takers of the step (the aquifer, a
// canal pumping back, reservoir intakes, withdrawals), cu ft: what it holds
// above the minimum depth less what earlier takers of the step booked.
inline double reach_room(const Model& m, int r) {
    const reach_step_type& st = m.reach_step(r);
    const double above = std::max(m.reach_state(r).depth - static_cast<double>(m.reach_min_depth), 0.0) *
                         static_cast<double>(m.reach_par(r).area);
    return std::max(above - st.lateral_out - st.intake, 0.0);
}
// Whether the reach transport carries the lower layer of two-layer reaches
// (the earlier build carries the upper layer only, and its lower layer is
// then no part of the water that moves).
inline bool lower_layer_carried(const Model& m) {
    return m.multiple_layers && !m.behaviours.reach_upper_layer_transport_only;
}
// Concentration of WQ variable k of reach r's water as a whole: its only
// layer, or both layers in their proportion where the transport carries
// both. Water that leaves the reach as a whole (to a reservoir, a canal,
// the aquifer, a withdrawal, the outfall) takes its mass at it.
inline float reach_water_conc(const Model& m, int r, int k) {
    const reach_state_type& rs = m.reach_state(r);
    if (!lower_layer_carried(m)) return rs.conc(k);
    const float f = m.reach_wq(r).wq_par.lower_layer_frac();
    return (1.0f - f) * rs.conc(k) + f * rs.conc_lower(k);
}
// The share of reach r's water that its upper layer's concentrations stand
// for: all of it, unless the transport carries a lower layer too.
inline float upper_layer_share(const Model& m, int r) {
    return lower_layer_carried(m) ? 1.0f - m.reach_wq(r).wq_par.lower_layer_frac() : 1.0f;
}
// Sizes the link records and their flows to 1..nreachcon, zero-filled.
void allocate_links(Model& m, int nreachcon);
// Sizes every reservoir array to 1..nres, zero-filled.
void allocate_reservoirs(Model& m, int nres);

// The morning reset: the day totals of cells, links, boundaries, reaches and
// reservoirs, the day's irrigation totals and the basin's day totals
// (basin_flux) start from zero, the day's most transport sub-steps from 1.
void reset_day_totals(Model& m);
// The start of a sub-step: the external inflows of reaches and reservoirs.
void reset_step_inflows(Model& m);

}  // namespace tavo

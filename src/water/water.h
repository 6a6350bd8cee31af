// Water movement: land, irrigation, flow paths, canals, aquifer, reaches and
// reservoirs; the routines of each source file under its name.
#pragma once

#include <algorithm>
#include <string>

#include "core/boundary_types.h"
#include "core/cell_lists.h"
#include "core/cell_types.h"
#include "core/res_types.h"

namespace tavo {

struct Model;
class ListReader;

// The canal of an active canal cell is simulated: it can take the runoff of
// other cells.
inline bool takes_runoff(const cell_par_type& c) { return c.active && holds_canal(c); }

// Water of volume v (cu ft, not negative) and concentrations c(k) enters
// the canal whose state is cs and whose plan area is a (sq ft): the depth
// rises by v / a and each of the nwq constituents mixes by volume. A canal
// left without water keeps its concentrations. Returns the rise, ft.
template <class Conc>
float add_to_canal(cell_state_type& cs, float a, float v, const Conc& c, int nwq) {
    const float rise = v / a;
    const double d_old = cs.SW_depth;
    const double d_new = d_old + rise;
    cs.SW_depth = d_new;
    const double vol_new = a * d_new;
    if (vol_new > 0.0) {
        for (int k = 1; k <= nwq; ++k)
            cs.canal_conc(k) = static_cast<float>((cs.canal_conc(k) * a * d_old + c(k) * v) / vol_new);
    }
    return rise;
}

// A cell's runoff of the step (surface outflow plus interflow, feet over
// the cell), cu ft. The land step keeps it in a slot for the surface
// routing, which must read the same value the records give.
inline float step_runoff_volume(const cell_step_type& s, float area) { return (s.surf_out + s.ifw_out) * area; }

// The water a body of the given depth and plan area holds above its
// minimum depth, less what the step has already taken out of it, cu ft;
// never negative.
inline float water_above(double depth, float min_depth, float plan_area, float already_out) {
    const float above = static_cast<float>(std::max(depth - static_cast<double>(min_depth), 0.0)) * plan_area;
    return std::max(above - already_out, 0.0f);
}

// land_step: the cell work of a sub-step around the land balances
// The land pass of a sub-step of the given hour, one cell at a time and
// each cell on its own (on the model's threads): the runoff concentrations
// and loads of every cell are cleared; each active cell takes the rain and
// potential evaporation of the step from its gauge (pervious and impervious
// parts) and the irrigation of the day's first irrigated steps, goes
// through the pervious balance, the impervious balance (cells with an
// impervious share, active or not) and the blending of the two by the
// impervious fraction (the per-cell routines of land_cells.h), and records
// its land volumes for add_land_basin_flux and surface_water_routing. On the
// first sub-step of a day it first gathers the cells' compact views
// (cell_lstep).
// The land totals of the day (rain, irrigation, runoff, interflow,
// percolation, ET, PET, recharge) build up in cell_lday and reach the cells'
// day records on the day's last sub-step (steps_per_day).
void land_step(Model&, int hour);
// The basin's land runoff and percolation of the step, cu ft, from the
// volumes the land pass recorded.
void add_land_basin_flux(Model&);
// End of the day: every land storage of every active cell is a finite
// number; the first that is not stops the run, naming the cell, the day and
// the storage.
void check_land_storages(Model&);
// check_network_state
// End of a step: every depth, flow, volume and concentration of the reaches,
// links, boundaries, reservoir layers and canals is a finite number; the
// first that is not stops the run, naming the element, the quantity, the
// date and the step.
void check_network_state(Model&);
// Stops the run (status 3) for a state that is no longer a finite number,
// saying on the console first "<element>: the <quantity> is <v> at the end
// of <when>, not a finite number<more>".
[[noreturn]] void stop_not_finite(Model&, const std::string& element, const std::string& quantity, double v,
                                  const std::string& when, const std::string& more = {});
// init_waterelevations: the start state of the canals, reaches, reservoirs
// and the aquifer, and the minimum depths of the water bodies.
void init_waterelevations(Model&);
// The depth of the start state's water table below the land, ft.
inline constexpr float kStartWaterTableDepth = 5.0f;
// flow_paths
// Resolves where the runoff of canal cells and of cells without a feature
// goes; writes the flow-route check files; stops the run when a path is
// closed or ends nowhere, and warns of every active cell whose water the
// resolved paths send nowhere.
void init_cellset2(Model&);
// pwater_v3: start values and coefficients of the pervious balance.
void init_pw(Model&);
// update_irrigation
// The day's irrigation of every active irrigated cell: steps, depth and
// volume, sources and the amounts for each store; the basin's demand and
// external water of the day.
void irrigation(Model&);
// Start-up: one console line for every active irrigated cell whose
// application shares add to less than the whole, naming the share of its
// water that is withdrawn and never applied.
void check_irrigation_shares(Model&);
// The canal share of the day's irrigation, withdrawn in each irrigated
// sub-step from the cell's own canal.
void get_irr_surfacewater_canals(Model&);
// highwt
void highwatertable(Model&);
// update_point_sources
void rpsadd(Model&);
// gw_v2
// The day's net vertical inflow of every active cell's aquifer.
void assemble_recharge(Model&);
// `steps` explicit aquifer steps of gw_dt days in a row (the day's), on
// compact copies of the cells' heads and totals: in each, lateral flow
// through the faces of every active cell and the day's recharge move the
// heads. After each step every head and face total of the day is a finite
// number; the first that is not stops the run, naming the cell, the
// quantity, the date and the step, before anything writes it.
void grndwater(Model&, int steps);
// Mean saturated thickness, ft, of the face of cell (i, j) towards
// (i - 1, j), (i + 1, j), (i, j - 1) and (i, j + 1); never negative.
float havxm(const Model&, int i, int j);
float havxp(const Model&, int i, int j);
float havym(const Model&, int i, int j);
float havyp(const Model&, int i, int j);
// Start-up: the explicit aquifer step is stable in every active cell, its
// faces and its exchanges with the water above it carrying the head no
// further than the level they draw it to, at the present heads and with
// the water table up to the land. The first cell that breaks the rule ends
// the run (an input error), naming its values and what lets it run.
void check_aquifer_step(Model&);
// The sub-step's exchange of the aquifer with canals, reaches and
// reservoirs (positive towards the surface water).
void grndwaterdis_cancell(Model&);
void grndwaterdis_reaches(Model&);
void grndwaterdis_ressta(Model&);
// surface_water_routing
// The runoff of every active cell of the step to its canal cell, reach or
// reservoir and, in runs with water quality, the step's runoff loads added
// to each active cell's day totals, in one visit of each cell. The runoff
// volumes are the ones the land pass of the step left in its slots
// (land_runoff_vol).
void surface_water_routing(Model&);
// update_cell_routing
// A canal cell with an outlet: features C and R to their reach, C and S
// to their reservoir.
bool has_canal_outlet(const cell_par_type& c);
// Canal outlets to the reaches, and back-pumping into irrigated canals.
void cell_to_reach(Model&);
// The largest end-of-day canal depth of the run.
void record_max_canal_depth(Model&);
// Canal outlets to the reservoirs, and back-pumping into irrigated canals.
void cell_to_res(Model&);
// update_res_sta
// Water entering a reservoir at its top in the step, q cfs at
// concentrations c(k), booked in its step record st.
template <class Conc>
void add_res_inflow(res_step_type& st, float q, const Conc& c, int nwq) {
    st.qin += q;
    st.top_in += q;
    for (int k = 1; k <= nwq; ++k) {
        const float rate = q * c(k);
        st.mass_in_rate(k) += rate;
        st.top_mass_in(k) += rate;
    }
}
// Every reservoir's outflows of the step (its outlets and the canals'
// back-pumping in pump_demand) limited together to the water it holds and
// receives, as a share of what is asked (outflow_scale), and the
// concentrations at which they leave (out_conc).
void plan_res_outflows(Model&);
// The outlets of every reservoir for the step, with the day's sums.
void res_sta_exchanges(Model&);
// Depth and layer concentrations of every reservoir over the step, then
// its settling and decay or nutrient conversions.
void res_sta_routing(Model&);
// update_swb_direct_rf_evap
void swb_evapandrain(Model& m, float evap, int hour);
// update_reach_routing
// Advances the reach network by one 1,800-s step: boundary levels, point
// sources and inflow rates, routing sub-steps of 40/2^n s with structures
// and boundaries, the instability stop, step means and day integrals,
// volumes and the transport of constituents.
void reach_routing(Model&);
// The same call in its three phases, for stepping the network by hand:
// reach_step_begin prepares the step; reach_substep runs one routing
// sub-step, commits it and returns its length (s); reach_step_end closes the
// step after the sub-steps that cover it.
void reach_step_begin(Model&);
float reach_substep(Model&);
void reach_step_end(Model&);
// End of the day: one console line for every reach withdrawal that could not
// take all it asked for, naming the source, the date and the volumes.
void report_reach_withdrawals(Model&);
// Water a taker draws out of reach r in the step (the aquifer, a canal
// pumping back, a reservoir intake, a withdrawal), v cu ft, a negative v
// giving back what was drawn: the mass each layer loses with it at the
// layer's concentration, taken out by the transport before the step's
// flows move between the reaches. The taker books the water itself.
void draw_from_reach(Model& m, int r, float v);
// structures: flows of every weir, pump, culvert and gate for the routing
// sub-step, from the reach stages at its start.
void structure_weir(Model&);
void structure_pump(Model&);
// output/pump_log.txt: one line per pump and routing sub-step (pumping in,
// flow, from and to stages), continued on a resumed run like the daily
// files.
void open_pump_log(Model&);
// Writes the step's pump records to the pump log in one piece; without an
// open log they are dropped.
void write_pump_log(Model&);
void structure_culvert(Model&);
void structure_gate(Model&);
// update_tide_bc: water-level boundaries.
// The level of every boundary for the step, at boundary_time of the clock.
void get_tide_elev(Model&);
// The time at which a step takes its boundary levels: one hour after the
// step's start, in Julian days (day number of the date + hours / 24).
double boundary_time(double julian_day, float hour_of_day);
// The level of every boundary at `time`: a fixed level, or the series
// window moved forward to the time and interpolated. A series that ends
// before the time ends the run.
void set_boundary_levels(Model& m, double time);
// A record of a level series and its time, Julian days.
struct LevelRecord {
    int year = 0, month = 0, day = 0;
    float hour = 0.0f;   // hours since midnight
    float level = 0.0f;  // ft
    double time = 0.0;
};
// Reads the next record of a level series (one record a line: year, month,
// day, hour, level) into r, which holds the record before it; false at the
// end of the series. A date that is no calendar day, an hour outside 0 to
// 24 or a record earlier than the one before ends the run.
bool read_level_record(ListReader& s, LevelRecord& r);
// The window of a series boundary starts on two consecutive records.
void start_level_window(trans_type& t, const LevelRecord& first, const LevelRecord& second);
// "MM/DD/YYYY hour h" for a time in Julian days.
std::string level_time_text(double time);

}  // namespace tavo

// Reservoirs and storage areas: well-mixed water bodies of five layers
// (1 top to 5 bottom) with up to six kinds of outlet. Feet, cubic feet, cfs;
// concentrations in mass per cubic foot. Every record starts zeroed.
#pragma once

#include <string>

#include "core/array.h"
#include "core/wq_par.h"

namespace tavo {

// Outlet kinds; slot t of a reservoir's outlets holds the outlet of kind t.
namespace res_outlet {
enum kind : int {
    diversion = 1,
    low_flow_release = 2,
    emergency_discharge = 3,
    exchange = 4,
    weir_outflow = 5,
    transfer = 6,
};
}  // namespace res_outlet

struct res_outlet_type {
    bool outlet_on = false;
    Fixed1<float, 12> level;  // water-surface level by month (kinds 3 and 5)
    std::string file_name;    // kind 3: emergency-discharge file, 120 characters
    Fixed1<float, 4> par;
    int unit = 0;        // kind 3: unit of the emergency-discharge file
    int reach_no = 0;
    int link = 0;        // kind 1: link whose flow drives the diversion
    int target_res = 0;  // kind 6: index of the receiving reservoir
};

// A reservoir is held as parallel arrays indexed 1..nres, split by role:
// parameters (with the outlets), carried state, the step's rates and the
// day totals.
struct res_par_type {
    std::string name;  // 120 characters; names the output files
    int res_id = 0;
    int unit = 0;  // daily output file
    float area = 0.0f;  // plan area, sq ft
    float bed_leakance = 0.0f;
    std::string type_letter;  // always "R"
    float bottom_elev = 0.0f;  // water surface = bottom_elev + depth
    Fixed1<res_outlet_type, 6> outlet;
    float settling_vel = 0.0f;      // basic variables 1 to 3
    Fixed1<float, 2> decay_rate;    // basic variables 4 and 5, per second
    Fixed1<float, 2> spare_vel;
    float spare_par = 0.0f;
    int icolrf = 0;            // rain gauge
    Fixed1<int, 2> rep_cell;   // (i, j) of a cell of the reservoir
    wq_par_type wq_par;        // not read by any computation
};

struct res_state_type {
    float depth = 0.0f;
    Fixed2<float, 5, 8> conc;  // (layer, WQ variable)
};

// The flows of a reservoir's outlets in a step (cfs), planned from its
// depth at the start of the step with its intakes limited to what their
// reaches can give, before the share of the outflows. The exchange is
// signed (negative when the reach stands higher and feeds the reservoir);
// the others are never negative.
struct res_outlet_flows {
    float diversion = 0.0f;
    float weir = 0.0f;
    float emergency = 0.0f;
    float transfer = 0.0f;
    float release = 0.0f;
    float exchange = 0.0f;
};

struct res_step_type {
    float qin = 0.0f;      // inflow rate of the step
    float qout = 0.0f;     // outflow rate of the step
    float side_q = 0.0f;   // loss rate taken equally from the layers
    Fixed1<float, 8> mass_in_rate;   // enters layer 1
    Fixed1<float, 8> mass_out_rate;  // leaves layer 5
    Fixed2<float, 5, 8> side_mass_rate;

    // The parts of qin and qout by where the water enters or leaves the
    // column (cfs). The aquifer exchange enters and leaves every layer in
    // equal shares, with side_mass_rate. Canal releases, diversions and
    // water from a higher reach enter at the top (top_mass_in), and
    // transfers from other reservoirs above them (transfer_mass_in). The
    // outlets and back-pumping draw the bottom (mass_out_rate).
    float gw_in = 0.0f;
    float gw_out = 0.0f;
    float top_in = 0.0f;
    Fixed1<float, 8> top_mass_in;
    float transfer_in = 0.0f;
    Fixed1<float, 8> transfer_mass_in;
    float bottom_out = 0.0f;
    // Back-pumping into irrigated canals: what the canals ask for and what
    // they got (cfs).
    float pump_demand = 0.0f;
    float pumped = 0.0f;
    // Direct rain and open-water evaporation of the step, ft.
    float rain = 0.0f;
    float evap = 0.0f;
    // Share of the outflows asked of the reservoir that it can supply in
    // the step (1 unless they would draw it below empty), and the
    // concentrations at which the outflow leaves.
    float outflow_scale = 1.0f;
    Fixed1<float, 8> out_conc;
    // The outlets' flows as the plan of the step set them: the booking
    // moves exactly this water.
    res_outlet_flows outlet_q;
};

struct res_day_type {
    float flowin = 0.0f;   // inflow volume of the day
    float flowout = 0.0f;  // outflow volume of the day
    float emergency_outflow = 0.0f;
    Fixed1<float, 8> load_in;
    Fixed1<float, 8> load_out;
    Fixed1<float, 8> emergency_load;
    // Direct rain and open-water evaporation of the day, cu ft.
    float rain_vol = 0.0f;
    float evap_vol = 0.0f;
    // Water and mass the outlets sent to the outfall (reach 0) less what
    // they drew from it: they leave the basin.
    float outfall_flow = 0.0f;
    Fixed1<float, 8> outfall_load;
    // Mass gained from the aquifer less mass lost to it.
    Fixed1<float, 8> gw_load;
    // What settling and decay (basic runs) or the nutrient conversions
    // (advanced runs) moved, with the mass a drying reservoir leaves on its
    // bed and the oxygen it gives off or takes up.
    kinetic_moves_type kinetics;
};

// One reservoir-cell line.
struct resgrid_type {
    int i = 0;
    int j = 0;
    int res_id = 0;
    float weight = 0.0f;  // read, not used
};

}  // namespace tavo

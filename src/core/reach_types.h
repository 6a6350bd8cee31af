// The channel network: reaches (the nodes, each a prismatic channel stretch
// with its own water level), reach-to-reach links and the lines that tie
// reaches to grid cells.
//
// Lengths in feet, volumes in cubic feet, flows in cubic feet per second;
// concentrations in mass per cubic foot (mg/L x 28.3). Tables of 8 hold the
// WQ variables 1..nwq. Every record starts zeroed.
#pragma once

#include "core/array.h"
#include "core/wq_par.h"

namespace tavo {

// A reach is held as parallel arrays indexed 0..nreach (element 0 is the
// outfall), split by role like the cells: parameters, the kinetic block,
// carried state, the step's scratch values and the day integrals.

struct reach_par_type {
    float bottom_elev = 0.0f;  // stage = bottom_elev + depth
    float length = 0.0f;
    float width = 0.0f;   // cross-section = width x depth, perimeter = width + 2 depth
    float area = 0.0f;    // plan area width x length, sq ft (1.0 for the outfall)
    float dx = 0.0f;      // slope length
    float friction = 0.0f;        // Manning n as read, then (n / 1.49)^2
    float bed_leakance = 0.0f;    // toward the aquifer, per day
    float layer_exchange = 0.0f;  // between the two layers of a two-layer reach
    float pump_min_stage = 0.0f;  // lowest stage canals may pump from
    int check_code = 0;           // printed in the network check file
    int icolrf = 0;               // rain gauge
};

// Kinetic parameters and basic decay factors of a reach.
struct reach_wq_type {
    Fixed1<float, 8> decay_factor;  // per-step factors of basic variables 1..5
    wq_par_type wq_par;
};

struct reach_state_type {
    double depth = 0.0;   // water depth above the bed
    double volume = 0.0;
    Fixed1<float, 8> conc;        // upper or only layer
    Fixed1<float, 8> conc_lower;  // lower layer of a two-layer reach
};

struct reach_step_type {
    double new_depth = 0.0;  // depth being built during a routing sub-step
    double old_depth = 0.0;  // depth at the start of the 1,800-s step
    double old_volume = 0.0;
    double dvolume = 0.0;
    float lateral_in = 0.0f;   // external inflow volume of the step
    float lateral_out = 0.0f;  // external outflow volume of the step
    // Volume that reservoir intakes (a diversion, an exchange running
    // towards the reservoir) take from the reach in the step, committed
    // when the reservoirs plan their outflows; booked in lateral_in too, as
    // a negative inflow.
    float intake = 0.0f;
    Fixed1<float, 8> mass_in;        // external mass entering in the step
    Fixed1<float, 8> mass_in_lower;
    // Water that takers draw out of the reach in the step with its mass
    // (the aquifer, canals pumping back, reservoir intakes, withdrawals),
    // cu ft, and the mass of each layer it takes at the concentration the
    // layer held when it was drawn. The takers act on the reach as it
    // stood at the start of the step, so the transport takes this water out
    // first, before the step's flows move between the reaches.
    double drawn = 0.0;
    Fixed1<float, 8> mass_out;
    Fixed1<float, 8> mass_out_lower;
    Fixed1<float, 8> dmass;          // mass-change rate of the transport sub-step
    Fixed1<float, 8> dmass_lower;    // lower-layer mass-change rate
};

struct reach_day_type {
    float stage_sum = 0.0f;           // day integral of stage, ft-s
    Fixed1<double, 8> conc_sum;       // day integral of conc (conc x s)
    Fixed1<float, 8> conc_sum_lower;  // day integral of conc_lower
    float rain_vol = 0.0f;            // direct rain of the day, cu ft
    float evap_vol = 0.0f;            // open-water evaporation of the day, cu ft
    // Mass gained from the aquifer less mass lost to it, and what the
    // kinetics moved, of the day.
    Fixed1<float, 8> gw_load;
    kinetic_moves_type kinetics;
};

// One reach-to-reach link; positive flow runs from from_reach to to_reach.
// The flows the routing sub-steps work on are held apart, in link_flow_type.
struct reachcon_type {
    int from_reach = 0;
    int to_reach = 0;  // 0 is the outfall
    // The structures hung on the link (any number of each kind), by their
    // numbers in the structure tables, in the order they were found; count
    // n of a kind goes with its list 1..n.
    int weir_count = 0;
    int gate_count = 0;
    int culvert_count = 0;
    int pump_count = 0;
    Array1<int> weir_list;
    Array1<int> culvert_list;
    Array1<int> pump_list;
    Array1<int> gate_list;
    bool has_structures = false;
    double flow_sum = 0.0;  // day volume through the link, cu ft
    Fixed1<double, 8> load_sum;  // day mass through the link
    int table_line = 0;     // line of reachcon.csv the link was read from
};

// The flows of a link (parallel to reachcon, 1..nreachcon), cfs.
struct link_flow_type {
    float flow = 0.0f;            // at the end of the latest routing sub-step
    float new_flow = 0.0f;        // computed in a sub-step
    double step_flow = 0.0;       // volume of the step, summed in double, then its mean flow
    float structure_flow = 0.0f;  // summed flow of the link's structures
};

// One reach-cell line.
struct reachgrid_type {
    int i = 0;
    int j = 0;
    int reach_no = 0;
    float weight = 0.0f;  // echoed to the check file only
};

// Scratch arrays of the reach routing (update_reach_routing), rebuilt at the
// start of every 1,800-s step from the records above and the boundaries.
// The routing sub-steps read nothing else: per-link geometry, per-reach
// depths and inflow rates side by side, and for every reach the list of the
// link ends and boundaries that touch it, so that each reach gathers its own
// changes (in link order, then boundary order) instead of links scattering
// into reaches.

// A link as the sub-steps see it: means of its two reaches, and the slope
// length and friction of its from-reach.
struct link_geom_type {
    int from = 0;
    int to = 0;
    float width = 0.0f;        // mean width
    float mean_length = 0.0f;  // mean length
    float half_length = 0.0f;     // half the mean length, the travel of the sub-step's limits
    double half_length_sq = 0.0;  // its square, exact
    float dx = 0.0f;           // slope length of the from-reach
    float friction = 0.0f;     // 1.68 g (n / 1.49)^2 of the from-reach
    float area_from = 0.0f;
    float area_to = 0.0f;
    float bottom_from = 0.0f;
    float bottom_to = 0.0f;
    bool structures = false;  // moves the summed flow of its structures
};

// A water-level boundary as the sub-steps see it: the reach's own geometry
// against the level of the step.
struct bc_geom_type {
    int seg = 0;
    float level = 0.0f;
    float width = 0.0f;
    float length = 0.0f;
    float half_length = 0.0f;
    double half_length_sq = 0.0;
    float dx = 0.0f;
    float friction = 0.0f;  // 1.68 g (n / 1.49)^2 of the reach
    float area = 0.0f;
    float bottom = 0.0f;
};

// The limits of a routing sub-step over a run of links or boundaries: the
// shortest wave and water travel times and the link (positive) or boundary
// (negative) that set each, with bounds that let a link whose times are
// plainly longer pass without a root or a division: wave^2 and the velocity
// time, each raised by a margin far above the rounding of the times. One
// record a thread, each on its own cache line, merged in thread order.
struct alignas(64) routing_limits_type {
    float wave = 0.0f;
    float velocity = 0.0f;
    int wave_who = 0;
    int velocity_who = 0;
    double wave_sq_bound = 0.0;
    double velocity_bound = 0.0;
};

// The terms of a link's momentum balance in a routing sub-step.
struct momentum_terms_type {
    float radius = 1.0f;  // hydraulic radius
    float push = 0.0f;    // friction v |v|: the friction brake times R^0.333
    float slope = 0.0f;   // g h times the stage slope
};

struct routing_work_type {
    // Reaches 0..nreach.
    Array1<double> depth{0, -1};
    Array1<float> lateral{0, -1};  // net external inflow rate, cfs
    Array1<float> area{0, -1};
    // The minimum-depth limiter cuts only withdrawals: their volume of the
    // step, cu ft; the net rate below which it may not cut (the other
    // takers' water has already gone where it goes); the net rate at the
    // start of the step; and the withdrawn volume it has cut so far.
    Array1<float> withdrawn{0, -1};
    Array1<float> floor{0, -1};
    Array1<float> lateral0{0, -1};
    Array1<double> cut{0, -1};
    // The net external inflow as a depth change, as the sub-steps add it:
    // over dt_max, to the mean depth of the links the reach leads (the
    // sub-step's limits), and over the trial length rise_dt (the trial
    // depth); kept until the limiter cuts the inflow or the length changes.
    Array1<float> rise_max{0, -1};
    Array1<float> rise{0, -1};
    Array1<float> rise_dt{0, -1};
    // Ends of reach r: slot numbers first(r)..first(r + 1) - 1 of `ends`.
    // Link l owns slots 2l - 1 (its from-reach) and 2l (its to-reach),
    // boundary b slot 2 nreachcon + b.
    Array1<int> first{0, -1};
    Array1<int> ends;
    Array1<link_geom_type> link;
    Array1<bc_geom_type> bc;
    Array1<int> structure_links;        // links that move the flow of their structures, increasing
    // The other links, increasing, and by their place in that list the
    // momentum balance's parts of the sub-step: wet (a mean depth above
    // 0), the hydraulic radius, friction term and stage slope, and the
    // power of the radius.
    Array1<int> plain_links;
    Array1<unsigned char> wet;
    Array1<momentum_terms_type> terms;
    Array1<float> power;
    Array1<float> dz;                   // by slot: depth change of the sub-step, ft
    Array1<routing_limits_type> limits{0, -1};  // by thread, then the boundaries
    Array1<Fixed1<float, 8>> flux;      // by slot: mass rate of the transport sub-step
    Array1<Fixed1<float, 8>> flux_lower;
    // Reaches 0..nreach: the volume the transport starts from (the volume
    // at the start of the step less the water the takers drew), and the
    // outflow rate of the step through the reach's links and boundaries,
    // carried at the reach's own concentration, cfs.
    Array1<double> transport_volume{0, -1};
    Array1<double> outflow{0, -1};
    // The mass each layer starts the transport with, by reach.
    Array1<Fixed1<double, 8>> start_mass{0, -1};
    Array1<Fixed1<double, 8>> start_mass_lower{0, -1};
    float elapsed = 0.0f;  // routed time of the step, s
    int substeps = 0;      // routing sub-steps of the step
    long long run_substeps = 0;  // routing sub-steps since the run began
};

}  // namespace tavo

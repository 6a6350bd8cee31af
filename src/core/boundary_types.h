// Water-level boundaries of the reach network and the point sources of
// reaches and cells. Every record starts zeroed.
#pragma once

#include <string>

#include "core/array.h"

namespace tavo {

struct trans_type {
    int seg = 0;             // reach that carries the boundary
    int unit = 0;            // level series
    std::string file_name;   // level series, 120 characters
    std::string file2;       // stored, not used
    std::string level_kind;  // "F": level from the series, else fixed
    std::string kind2;       // stored, not used
    bool level_from_file = false;
    Fixed1<float, 2> win_hour;   // the two series records around the time
    Fixed1<float, 2> win_level;  // ft
    // Julian days: day number of the date + hour / 24. In double precision,
    // as single precision resolves only a quarter day at present-day dates.
    Fixed1<double, 2> win_time;
    float bc_level = 0.0f;       // current level, ft
    Fixed1<int, 2> win_year;
    Fixed1<int, 2> win_month;
    Fixed1<int, 2> win_day;
    float fixed_level = 0.0f;
    float bc_flow = 0.0f;       // from the reach into the boundary, cfs
    float new_bc_flow = 0.0f;
    // Volume of the step, then its mean flow, and the day volume: summed in
    // double, as the links' are, so that a large boundary flow books what
    // the sub-steps moved.
    double step_bc_flow = 0.0;
    double bc_flow_sum = 0.0;
    // Day mass that left the network through the boundary (water entering
    // through it brings none).
    Fixed1<double, 8> bc_load_sum;
    Fixed1<float, 21> bc_values;  // stored, not used
};

struct reachps_type {
    int reach_no = 0;
    std::string file_name;  // 120 characters, used as read
    int unit = 0;           // its series: Model::input_series
    float ps_flow = 0.0f;       // flow of the day, cfs
    Fixed1<float, 8> ps_conc;   // concentrations of the day, mass per cu ft
    // A withdrawal's volume as booked at the start of the step, before the
    // routing's minimum-depth limiter, cu ft.
    float step_take = 0.0f;
    // Water the source moved, cu ft: into the reach, out of it (the water
    // leaves the basin), and what a withdrawal wanted and its reach could
    // not give above the minimum depth; of the day and of the run.
    double ps_added = 0.0, ps_withdrawn = 0.0, ps_short = 0.0;
    double tot_ps_added = 0.0, tot_ps_withdrawn = 0.0, tot_ps_short = 0.0;
    // Mass the source brought into the reach, and the mass the water it
    // withdrew took out, of the day.
    Fixed1<double, 8> ps_load_added, ps_load_withdrawn;
};

struct cellps_type {
    int i = 0;
    int j = 0;
    std::string file_name;  // 120 characters, relative to the project
    int unit = 0;           // its series: Model::input_series
    // The cell's canal takes the water (an active canal cell); set at
    // start-up. Otherwise the water is only recorded in the cell.
    bool into_canal = false;
    // Water and mass the source moved into the canal and out of it, of the
    // day, cu ft (none when the cell has no canal to take it).
    double ps_added = 0.0, ps_withdrawn = 0.0;
    Fixed1<double, 8> ps_load_added, ps_load_withdrawn;
};

}  // namespace tavo

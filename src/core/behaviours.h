// The two builds of the program differ in a listed set of behaviours. Each
// difference is one named flag here; the code tests the flag at the one place
// where the builds part ways.
#pragma once

namespace tavo {

struct Behaviours {
    const char* program_name = "tavo";

    // ---- run driver and forcing series ----
    // Advanced runs apply the single-layer reach kinetics first in every
    // sub-step, then the canal kinetics, then the two-layer kinetics.
    bool reach_kinetics_before_canals = false;
    // The daily solar and temperature series are left just after their
    // first record on or after the start date, so the first day reads the
    // record after it. (The evaporation series, which sets the clock, stays
    // at the start date in both builds.)
    bool solar_temp_one_record_late = false;

    // ---- input tables ----
    // reaches.csv: bed leakance and twelve kinetic parameters of every reach
    // take fixed values instead of their columns.
    bool fixed_reach_parameters = false;
    // The first cell table's overland-table switch (its value 13) is read
    // and not used.
    bool cell1_table_switch_ignored = false;
    // The canal's inorganic-phosphorus settling takes no value from the
    // first cell table: it is 0.
    bool cell1_no_ip_settling = false;
    // After the first cell table's records, fixed land, canal and runoff
    // values by land-use code overwrite the table's (cell1_hardwires).
    bool cell1_fixed_by_land_use = false;
    // The second cell table's monthly evapotranspiration coefficients are
    // read and not used.
    bool cell2_pet_coef_ignored = false;
    // Cells of land-use code 221 take fixed irrigation values instead of the
    // second cell table's.
    bool cell2_fixed_irrigation_221 = false;
    // After the second cell table's records, the monthly coefficients are
    // fixed by land-use code (cell2_hardwires).
    bool cell2_fixed_pet_by_land_use = false;
    // Reach point-source series hold list records (year, month, day, the
    // flow, then the concentrations with no spare value before them)
    // instead of dated lines month/day/year with a spare value after the
    // flow. The concentrations are mg/l in both layouts.
    bool reach_point_source_list_records = false;

    // ---- water movement ----
    // The lateral-outflow limiter judges the trial depth in double
    // precision instead of rounded to single (the depth a reach keeps is
    // the double sum in both builds).
    bool reach_trial_depth_double = false;
    // Reach transport carries the upper layer only: two-layer runs get no
    // lower-layer inflows, transport or day integral.
    bool reach_upper_layer_transport_only = false;

    // ---- water quality ----
    // Phytoplankton carbon of the advanced kinetics is lost at the death
    // rate alone: respiration still draws oxygen but takes no carbon.
    bool phyt_loss_death_only = false;
    // The advanced kinetics keep no floor under phytoplankton carbon.
    bool phyt_without_floor = false;
    // The two-layer kinetics take no light (phytoplankton of either layer
    // do not grow) and the month's default air temperature as the water's.
    bool two_layer_unlit_monthly_temperature = false;
    // The layer exchange divides the exchange coefficient by the mean layer
    // depth once, not twice.
    bool two_layer_exchange_single_division = false;
    // The two-layer kinetics take the settling velocities per day, and
    // inorganic phosphorus does not settle.
    bool two_layer_settling_per_day = false;
    // The canal kinetics take as light the month's default solar radiation
    // times the light curve (no factor 3), and as water temperature the
    // month's default air temperature plus the temperature curve.
    bool canal_monthly_climate = false;
    // The canal kinetics take as water depth the depth of the reach whose
    // number is the cell's first grid index, not the canal's.
    bool canal_depth_from_reach_of_row = false;
    // The canal kinetics take the settling velocities of phytoplankton,
    // CBOD and organic nitrogen and phosphorus per day.
    bool canal_organic_settling_per_day = false;
    // Canal phytoplankton grow under the light integrated through the
    // column with a fixed extinction, with no half-saturation term of the
    // surface light.
    bool canal_integrated_light_growth = false;

    // ---- output ----
    // Opening a two-layer reach output file prints no console line.
    bool reach_output_two_layer_open_silent = false;
};

// Every flag of Behaviours by name. The earlier build is the current one
// with each of them switched on; a flag missing here fails the build
// (behaviours.cpp counts the members of the struct).
struct BehaviourFlag {
    const char* name;
    bool Behaviours::*flag;
};

inline constexpr BehaviourFlag kBehaviourFlags[] = {
    {"reach_kinetics_before_canals", &Behaviours::reach_kinetics_before_canals},
    {"solar_temp_one_record_late", &Behaviours::solar_temp_one_record_late},
    {"fixed_reach_parameters", &Behaviours::fixed_reach_parameters},
    {"cell1_table_switch_ignored", &Behaviours::cell1_table_switch_ignored},
    {"cell1_no_ip_settling", &Behaviours::cell1_no_ip_settling},
    {"cell1_fixed_by_land_use", &Behaviours::cell1_fixed_by_land_use},
    {"cell2_pet_coef_ignored", &Behaviours::cell2_pet_coef_ignored},
    {"cell2_fixed_irrigation_221", &Behaviours::cell2_fixed_irrigation_221},
    {"cell2_fixed_pet_by_land_use", &Behaviours::cell2_fixed_pet_by_land_use},
    {"reach_point_source_list_records", &Behaviours::reach_point_source_list_records},
    {"reach_trial_depth_double", &Behaviours::reach_trial_depth_double},
    {"reach_upper_layer_transport_only", &Behaviours::reach_upper_layer_transport_only},
    {"phyt_loss_death_only", &Behaviours::phyt_loss_death_only},
    {"phyt_without_floor", &Behaviours::phyt_without_floor},
    {"two_layer_unlit_monthly_temperature", &Behaviours::two_layer_unlit_monthly_temperature},
    {"two_layer_exchange_single_division", &Behaviours::two_layer_exchange_single_division},
    {"two_layer_settling_per_day", &Behaviours::two_layer_settling_per_day},
    {"canal_monthly_climate", &Behaviours::canal_monthly_climate},
    {"canal_depth_from_reach_of_row", &Behaviours::canal_depth_from_reach_of_row},
    {"canal_organic_settling_per_day", &Behaviours::canal_organic_settling_per_day},
    {"canal_integrated_light_growth", &Behaviours::canal_integrated_light_growth},
    {"reach_output_two_layer_open_silent", &Behaviours::reach_output_two_layer_open_silent},
};

// The current build.
Behaviours tavo_behaviours();
// The earlier build, tavo-beta.
Behaviours beta_behaviours();

}  // namespace tavo

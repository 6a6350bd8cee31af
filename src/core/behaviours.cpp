// The behaviours of the two builds: the current one with every flag off,
// the earlier one with each of its differences switched on.
#include "core/behaviours.h"

namespace tavo {

Behaviours tavo_behaviours() { return Behaviours{}; }

Behaviours beta_behaviours() {
    Behaviours b;
    b.program_name = "tavo-beta";
    b.reach_kinetics_before_canals = true;
    b.solar_temp_one_record_late = true;
    b.fixed_reach_parameters = true;
    b.cell1_table_switch_ignored = true;
    b.cell1_no_ip_settling = true;
    b.cell1_fixed_by_land_use = true;
    b.cell1_fixed_settling_lowered = true;
    b.cell2_pet_coef_ignored = true;
    b.cell2_fixed_irrigation_221 = true;
    b.cell2_fixed_pet_by_land_use = true;
    b.reach_point_source_list_records = true;
    b.reach_withdrawals_suspended_below_min_depth = true;
    b.reach_point_source_conc_mg_per_l = true;
    b.reach_trial_depth_double = true;
    b.reach_upper_layer_transport_only = true;
    b.phyt_loss_death_only = true;
    b.phyt_without_floor = true;
    b.two_layer_unlit_monthly_temperature = true;
    b.two_layer_exchange_single_division = true;
    b.two_layer_settling_per_day = true;
    b.canal_monthly_climate = true;
    b.canal_depth_from_reach_of_row = true;
    b.canal_organic_settling_per_day = true;
    b.canal_integrated_light_growth = true;
    b.reach_output_two_layer_open_silent = true;
    return b;
}

}  // namespace tavo

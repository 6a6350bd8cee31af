#include "core/behaviours.h"

namespace tavo {

Behaviours tavo_behaviours() { return Behaviours{}; }

Behaviours beta_behaviours() {
    Behaviours b;
    b.program_name = "tavo-beta";
    b.reach_kinetics_before_canals = true;
    b.solar_temp_step_back_evaporation = true;
    b.fixed_reach_parameters = true;
    b.cell1_table_switch_ignored = true;
    b.cell1_no_ip_settling = true;
    b.cell1_fixed_by_land_use = true;
    b.cell1_fixed_settling_lowered = true;
    b.cell2_pet_coef_ignored = true;
    b.cell2_fixed_irrigation_221 = true;
    b.cell2_fixed_pet_by_land_use = true;
    b.reach_output_two_layer_open_silent = true;
    return b;
}

}  // namespace tavo

#include "core/behaviours.h"

namespace tavo {

Behaviours tavo_behaviours() { return Behaviours{}; }

Behaviours beta_behaviours() {
    Behaviours b;
    b.program_name = "tavo-beta";
    b.reach_kinetics_before_canals = true;
    b.solar_temp_step_back_evaporation = true;
    b.fixed_reach_parameters = true;
    return b;
}

}  // namespace tavo

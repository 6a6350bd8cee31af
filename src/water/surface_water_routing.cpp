#include "water/water.h"

namespace tavo {

void surface_water_routing(Model&) {}
void calc_daily_wq_loads(Model&) {}

}  // namespace tavo

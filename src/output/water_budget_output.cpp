#include "output/output.h"

namespace tavo {

void water_budget_output(Model&) {}
void polygon_water_budget_output(Model&) {}

}  // namespace tavo

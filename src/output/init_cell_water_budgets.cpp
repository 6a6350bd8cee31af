#include "output/output.h"

namespace tavo {

void init_cell_water_budgets(Model&) {}

}  // namespace tavo

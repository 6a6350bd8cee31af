#include "water/water.h"

namespace tavo {

void cell_to_reach(Model&) {}
void cell_to_res(Model&) {}

}  // namespace tavo

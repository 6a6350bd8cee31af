#include "water/water.h"

namespace tavo {

void irrigation(Model&) {}
void get_irr_surfacewater_canals(Model&) {}

}  // namespace tavo

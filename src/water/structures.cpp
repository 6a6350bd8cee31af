#include "water/water.h"

namespace tavo {

void structure_weir(Model&) {}
void structure_pump(Model&) {}
void structure_culvert(Model&) {}
void structure_gate(Model&) {}

}  // namespace tavo

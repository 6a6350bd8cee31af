#include "water/water.h"

namespace tavo {

void reach_routing(Model&) {}

}  // namespace tavo

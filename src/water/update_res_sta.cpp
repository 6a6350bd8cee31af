#include "water/water.h"

namespace tavo {

void res_sta_exchanges(Model&) {}
void res_sta_routing(Model&) {}

}  // namespace tavo

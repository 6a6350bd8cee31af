#include "water/water.h"

namespace tavo {

void get_tide_elev(Model&) {}

}  // namespace tavo

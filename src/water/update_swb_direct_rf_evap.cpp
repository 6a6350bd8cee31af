#include "water/water.h"

namespace tavo {

void swb_evapandrain(Model&, float, int) {}

}  // namespace tavo

#include "water/water.h"

namespace tavo {

void rpsadd(Model&) {}

}  // namespace tavo

#include "water/water.h"

namespace tavo {

void imperv(Model&) {}

}  // namespace tavo

#include "water/water.h"

namespace tavo {

void highwatertable(Model&) {}

}  // namespace tavo

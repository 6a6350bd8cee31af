#include "water/water.h"

namespace tavo {

void init_pw(Model&) {}
void pw_v3(Model&) {}

}  // namespace tavo

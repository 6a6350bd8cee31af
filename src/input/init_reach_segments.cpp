#include "input/input.h"

namespace tavo {

void init_reach_segments(Model&) {}

}  // namespace tavo

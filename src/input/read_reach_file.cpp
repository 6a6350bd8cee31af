#include "input/input.h"

namespace tavo {

void read_reach_file(Model&) {}

}  // namespace tavo

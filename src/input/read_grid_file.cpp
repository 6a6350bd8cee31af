#include "input/input.h"

namespace tavo {

void read_grid_file(Model&) {}

}  // namespace tavo

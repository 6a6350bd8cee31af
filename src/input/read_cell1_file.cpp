#include "input/input.h"

namespace tavo {

void read_cell1_file(Model&) {}

}  // namespace tavo

#include "input/input.h"

namespace tavo {

void read_cell2_file(Model&) {}

}  // namespace tavo

#include "input/input.h"

namespace tavo {

void read_structure_file(Model&) {}

}  // namespace tavo

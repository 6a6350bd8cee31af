#include "input/input.h"

namespace tavo {

void read_reservoir_file(Model&) {}

}  // namespace tavo

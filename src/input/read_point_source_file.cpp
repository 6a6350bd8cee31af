#include "input/input.h"

namespace tavo {

void read_point_source_file(Model&) {}

}  // namespace tavo

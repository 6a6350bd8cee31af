#include "input/input.h"

namespace tavo {

void read_rainmap_file(Model&) {}

}  // namespace tavo

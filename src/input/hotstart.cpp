#include "input/input.h"

namespace tavo {

void read_hotstart(Model&) {}
void write_hotstart(Model&) {}

}  // namespace tavo

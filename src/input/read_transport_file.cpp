#include "input/input.h"

namespace tavo {

void read_transport_file(Model&) {}

}  // namespace tavo

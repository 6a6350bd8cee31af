#include "input/input.h"

namespace tavo {

void derive_cell_links(Model&) {}

}  // namespace tavo

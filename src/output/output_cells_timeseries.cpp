#include "output/output.h"

namespace tavo {

void init_cell_output(Model&) {}
void cell_output(Model&) {}

}  // namespace tavo

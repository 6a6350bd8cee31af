#include "output/output.h"

namespace tavo {

void init_rch_output(Model&) {}
void rch_output(Model&) {}

}  // namespace tavo

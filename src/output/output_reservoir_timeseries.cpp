#include "output/output.h"

namespace tavo {

void init_res_output(Model&) {}
void res_output(Model&) {}

}  // namespace tavo

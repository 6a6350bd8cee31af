#include "output/output.h"

namespace tavo {

void init_polygon_output(Model&) {}

}  // namespace tavo

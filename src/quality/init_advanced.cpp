#include "quality/quality.h"

namespace tavo {

void init_advanced(Model&) {}

}  // namespace tavo

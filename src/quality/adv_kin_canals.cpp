#include "quality/quality.h"

namespace tavo {

void advancedwq_canals(Model&) {}

}  // namespace tavo

#include "quality/quality.h"

namespace tavo {

void advancedwq(Model&) {}

}  // namespace tavo

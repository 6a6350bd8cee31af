#include "quality/quality.h"

namespace tavo {

void advancedllwq(Model&) {}

}  // namespace tavo

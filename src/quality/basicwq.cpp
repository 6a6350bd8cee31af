#include "quality/quality.h"

namespace tavo {

void decaybasic(Model&) {}

}  // namespace tavo

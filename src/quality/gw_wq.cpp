#include "quality/quality.h"

namespace tavo {

void grndwaterconc(Model&) {}

}  // namespace tavo

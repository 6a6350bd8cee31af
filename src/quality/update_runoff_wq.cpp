#include "quality/quality.h"

namespace tavo {

void runoff_wqual(Model&) {}
void runoff_adv_wqual(Model&, float, float, float) {}
void runoff_wqual_buwo(Model&) {}
void runoff_adv_wqual_buwo(Model&, float, float, float) {}

}  // namespace tavo

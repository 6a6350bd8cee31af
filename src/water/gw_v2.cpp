#include "water/water.h"

namespace tavo {

void grndwater(Model&) {}
void grndwaterdis_cancell(Model&) {}
void grndwaterdis_reaches(Model&) {}
void grndwaterdis_ressta(Model&) {}

}  // namespace tavo

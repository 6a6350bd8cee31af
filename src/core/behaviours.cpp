#include "core/behaviours.h"

namespace tavo {

Behaviours tavo_behaviours() { return Behaviours{}; }

Behaviours beta_behaviours() {
    Behaviours b;
    b.program_name = "tavo-beta";
    b.fixed_reach_parameters = true;
    return b;
}

}  // namespace tavo

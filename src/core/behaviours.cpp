#include "core/behaviours.h"

namespace tavo {

Behaviours tavo_behaviours() { return Behaviours{}; }

Behaviours beta_behaviours() {
    Behaviours b;
    b.program_name = "tavo-beta";
    return b;
}

}  // namespace tavo

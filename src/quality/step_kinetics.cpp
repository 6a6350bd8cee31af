// The kinetics of a sub-step: basic decay, or the advanced kinetics of the
// canals and of one-layer or two-layer reaches, in the order of the build.
#include "core/model.h"
#include "quality/quality.h"

namespace tavo {

void step_kinetics(Model& m) {
    if (m.basic_wq) {
        decaybasic(m);
    } else if (m.advanced_wq) {
        if (m.behaviours.reach_kinetics_before_canals) {
            // The earlier build applies the single-layer reach kinetics in
            // every advanced run, two-layer runs included.
            advancedwq(m);
            advancedwq_canals(m);
            if (m.multiple_layers) advancedllwq(m);
        } else {
            advancedwq_canals(m);
            if (m.multiple_layers)
                advancedllwq(m);
            else
                advancedwq(m);
        }
    }
}

}  // namespace tavo

#include "core/model.h"
#include "quality/quality.h"

namespace tavo {

void draw_runoff_factors(Model& m) {
    // Drawn every day whatever the mode, so that the sequence of a run does
    // not depend on its water-quality option.
    const float u1 = m.random.next();
    const float u2 = m.random.next();
    const float u3 = m.random.next();
    m.mult_n = (u1 - 0.5f) * 0.6f + 1.0f;
    m.mult_p = (u2 - 0.5f) * 0.6f + 1.0f;
    m.mult_c = (u3 - 0.5f) * 0.6f + 1.0f;
}

void runoff_quality(Model& m) {
    if (m.buwo_runoff) {
        if (m.basic_wq) runoff_wqual_buwo(m);
        if (m.advanced_wq) runoff_adv_wqual_buwo(m, m.mult_n, m.mult_p, m.mult_c);
    } else {
        if (m.basic_wq) runoff_wqual(m);
        if (m.advanced_wq) runoff_adv_wqual(m, m.mult_n, m.mult_p, m.mult_c);
    }
}

void runoff_wqual(Model&) {}
void runoff_adv_wqual(Model&, float, float, float) {}
void runoff_wqual_buwo(Model&) {}
void runoff_adv_wqual_buwo(Model&, float, float, float) {}

}  // namespace tavo

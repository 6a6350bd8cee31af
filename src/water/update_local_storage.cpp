// Local detention of surface runoff: a cell with a storage capacity (a pond,
// a swale) first captures its surface outflow of the step up to the room
// left, then lets a fixed share of what it holds go on as surface outflow.
// The held water mixes by volume; the step's runoff concentrations and loads
// follow what leaves. No input enables it: the run does not call it.
#include <algorithm>

#include "core/model.h"
#include "water/water.h"

namespace tavo {

namespace {

// Calls f(par, step, state) for every active cell with a store, in storage
// order.
template <class F>
void each_store(Model& m, F f) {
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            if (p.active && p.ls_cap > 0.0f) f(p, m.cell_step(i, j), m.cell_state(i, j));
        }
    }
}

}  // namespace

void localstorage(Model& m) {
    const int nwq = m.nwq;
    // Capture. The tiny volume keeps the mixing defined in an empty store
    // on a dry step.
    each_store(m, [nwq](const cell_par_type& p, cell_step_type& st, cell_state_type& s) {
        const float r = st.surf_out * p.area + 1.0e-30f;
        const float t = std::min(r, p.ls_cap - s.ls_vol);
        const float held = s.ls_vol + t;
        for (int k = 1; k <= nwq; ++k) {
            if (held > 0.0f) s.ls_conc(k) = (s.ls_conc(k) * s.ls_vol + st.runoff_conc(k) * t) / held;
            st.step_load(k) -= st.runoff_conc(k) * t / p.area;
        }
        s.ls_vol += t;
        st.surf_out = (r - t) / p.area;
    });
    // Release, mixed with the surface outflow that passed the store.
    each_store(m, [nwq](const cell_par_type& p, cell_step_type& st, cell_state_type& s) {
        const float e = s.ls_vol * p.ls_rel;
        const float w = st.surf_out * p.area;  // passed the store
        s.ls_vol -= e;
        st.surf_out += e / p.area;
        for (int k = 1; k <= nwq; ++k) {
            if (w + e > 0.0f) st.runoff_conc(k) = (w * st.runoff_conc(k) + s.ls_conc(k) * e) / (w + e);
            st.step_load(k) = st.surf_out * st.runoff_conc(k);
        }
    });
}

}  // namespace tavo

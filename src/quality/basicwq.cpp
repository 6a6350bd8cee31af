// First-order losses of the basic water-quality variables in canal water and
// in reaches, once per sub-step after the reach routing.
//
// Each loss is a fixed factor per sub-step from the canal's or reach's
// record. Particulate nitrogen (1) is conservative; particulate phosphorus
// (2) and soluble nitrogen (3) are multiplied by their factor; soluble
// phosphorus (4) and solids (5) decay toward a background floor, so a value
// below its floor rises to it in one step.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/cell_lists.h"
#include "core/model.h"
#include "core/parallel.h"
#include "quality/quality.h"

namespace tavo {

namespace {

// Decays the concentrations c of water of volume v (cu ft) and books what
// decays as removed, and what a floor lifts a lower concentration by as
// floored.
template <class Conc>
void decay_toward_floors(Conc& c, const Fixed1<float, 8>& f, int nwq, const Fixed1<float, 2>& floors, double v,
                         kinetic_moves_type& day) {
    for (int k = 2; k <= nwq; ++k) {
        const double start = c(k);
        double decayed = 0.0;
        if (k == 4 || k == 5) {
            const float base = floors(k - 3);
            const float excess = std::max(c(k) - base, 0.0f);
            c(k) = excess * f(k) + base;
            decayed = excess * (1.0 - static_cast<double>(f(k)));
            // Below its floor, the concentration rises to it.
            if (start < base) day.floored(k) += v * (static_cast<double>(base) - start);
        } else {
            c(k) = c(k) * f(k);
            decayed = start * (1.0 - static_cast<double>(f(k)));
        }
        day.removed(k) += v * decayed;
    }
}

}  // namespace

void decaybasic(Model& m) {
    const int nwq = m.nwq;
    if (nwq < 2) return;

    // Every cell and every reach decays on its own: the listed cells, then
    // the reaches, run on the model's threads. A cell's local storage and
    // canal water are separate waters, taken in one visit.
    const std::vector<listed_cell>& cells = ready_cell_lists(m).decaying;
    parallel_for(m.threads, kListWork, 0, static_cast<int>(cells.size()) - 1, [&](int n) {
        const int i = cells[static_cast<std::size_t>(n)].i;
        const int j = cells[static_cast<std::size_t>(n)].j;
        const cell_par_type& p = m.cell_par(i, j);
        const cell_wq_type& cq = m.cell_wq(i, j);
        cell_state_type& s = m.cell_state(i, j);
        // Local storage; nothing sets its release, so this never acts in a
        // run.
        if (p.ls_rel > 0.0f)
            for (int k = 2; k <= nwq; ++k) s.ls_conc(k) = s.ls_conc(k) * std::exp(-cq.ls_decay(k));
        // Canal water of canal and reach-canal cells.
        if (p.feature == 'C' || p.feature == 'R')
            decay_toward_floors(s.canal_conc, cq.decay_factor, nwq, m.decay_floor,
                                s.SW_depth * static_cast<double>(p.can_wid * p.can_len),
                                m.cell_day(i, j).can_kinetics);
    });

    parallel_for(m.threads, kListWork, 1, m.nreach, [&](int n) {
        reach_state_type& rs = m.reach_state(n);
        decay_toward_floors(rs.conc, m.reach_wq(n).decay_factor, nwq, m.decay_floor,
                            rs.depth * static_cast<double>(m.reach_par(n).area), m.reach_day(n).kinetics);
    });
}

}  // namespace tavo

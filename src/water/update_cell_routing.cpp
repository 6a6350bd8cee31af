#include "core/model.h"
#include "water/water.h"

namespace tavo {

void record_max_canal_depth(Model& m) {
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            if (!m.cell_par(i, j).active) continue;
            cell_state_type& s = m.cell_state(i, j);
            if (static_cast<double>(s.max_can_depth) < s.SW_depth) s.max_can_depth = static_cast<float>(s.SW_depth);
        }
    }
}

void cell_to_reach(Model&) {}
void cell_to_res(Model&) {}

}  // namespace tavo

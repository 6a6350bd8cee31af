// The start state of the water bodies and the aquifer: the fixed minimum
// depths, every reach's water surface at 8 ft, reservoirs at their minimum
// depth, canals half full, the water table 5 ft below the land, no
// constituents anywhere. A hot start then overwrites what its file holds.
#include "core/model.h"
#include "water/water.h"

namespace tavo {

void init_waterelevations(Model& m) {
    m.grav = 32.2f;
    m.can_min_depth = 0.25f;
    m.reach_min_depth = 4.0f;
    m.res_min_depth = 0.1f;

    // Every reach starts with its water surface at 8 ft, whatever its bed.
    for (int r = 1; r <= m.nreach; ++r) {
        const reach_par_type& rp = m.reach_par(r);
        reach_state_type& rs = m.reach_state(r);
        rs.depth = 8.0f - rp.bottom_elev;
        rs.volume = rs.depth * rp.width * rp.length;
    }
    for (int r = 1; r <= m.nres; ++r) m.res_state(r).depth = m.res_min_depth;

    // Canals start half full; the water table starts 5 ft below the land.
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_par_type& cp = m.cell_par(i, j);
            if (!cp.active) continue;
            cell_state_type& cs = m.cell_state(i, j);
            if (holds_canal(cp)) cs.SW_depth = 0.5f * (cp.elev - cp.Bot_elev);
            cs.max_can_depth = 0.0f;
            cs.gwhgt = cp.elev - kStartWaterTableDepth;
        }
    }
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j) m.cell_irr(i, j).irr_gw_vol = 0.0f;

    m.decay_floor(1) = 0.1f;
    m.decay_floor(2) = 0.01f;
    for (int k = 1; k <= 3; ++k) m.runoff_rating(k) = 1.0f;

    if (m.nwq > 0) {
        for (int r = 1; r <= m.nreach; ++r) {
            for (int k = 1; k <= m.nwq; ++k) {
                m.reach_state(r).conc(k) = 0.0f;
                m.reach_step(r).mass_in(k) = 0.0f;
            }
        }
    }
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            if (!m.cell_par(i, j).active) continue;
            cell_state_type& cs = m.cell_state(i, j);
            for (int k = 1; k <= m.nwq; ++k) {
                cs.canal_conc(k) = 0.0f;
                cs.ps_mass(k) = 0.0f;
            }
        }
    }
}

}  // namespace tavo

// The fixed step constants of the run: the half-hour sub-step, the
// groundwater day of ten steps, the routing sub-step's upper bound, and the
// grid spacing of every cell.
#include "core/init_numerics.h"

#include "core/model.h"
#include "core/units.h"

namespace tavo {

void init_timesteps(Model& m) {
    m.gw_day = 1.0f;
    m.dt_seconds = 1800.0f;
    m.gw_dt = m.gw_day / 10.0f;
    m.dt_days = m.dt_seconds / kSecondsPerDay;

    m.steps_per_hour = 2.0f;
    m.steps_per_day = static_cast<int>(24.0f * m.steps_per_hour);

    m.dt_hours = 0.5f;
    m.dt_hours2 = 0.5f;

    m.gw_steps = 10;
    m.gw_conc_option = 0;
    m.dt_max = 40.0f;
    m.dt_sub = 40.0f;

    // Every cell, listed or not, is one grid spacing square.
    for (int j = 1; j <= m.cell_par.n2(); ++j)
        for (int i = 1; i <= m.cell_par.n1(); ++i) {
            m.cell_par(i, j).dxi = m.cell_size;
            m.cell_par(i, j).dxj = m.cell_size;
        }

    m.canal_flood_relief = true;
}

}  // namespace tavo

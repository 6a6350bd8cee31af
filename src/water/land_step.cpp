// The cell work of a sub-step around the two land balances: each cell's
// rain, potential evaporation and irrigation before them; the blending of
// the pervious and impervious results, the day totals and the recharge
// after them; and the basin's land totals of the step.
//
// Each cell is treated on its own, so these passes visit the cells in
// storage order (j outer, i inner) and touch only the arrays they need.
// They run 48 times a day: no allocation, I/O or string work in here.
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "core/units.h"
#include "water/water.h"

namespace tavo {

void cell_rain_and_pet(Model& m, int h) {
    const float steps_per_day = static_cast<float>(m.steps_per_day);
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            cell_step_type& st = m.cell_step(i, j);
            st.runoff_conc.fill(0.0f);
            st.step_load.fill(0.0f);
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active) continue;

            // The cell's gauge gives both parts the same rain and demand.
            const float rain = m.rain_hourly(p.icolrf, h) / m.steps_per_hour;
            const float pet = m.evap * m.cell_land(i, j).pet_coef(m.month) / steps_per_day;
            cell_day_type& d = m.cell_day(i, j);
            st.supply = rain;
            st.pet_step = pet;
            d.rain += rain;
            if (p.fimp > 0.0f) {
                st.supply_imp = rain;
                st.pet_imp = pet;
            }

            // Irrigation reaches the stores in the first irr_nsteps
            // sub-steps of the day. The amounts are per unit of pervious
            // area; the day total is over the whole cell.
            const cell_irr_type& ir = m.cell_irr(i, j);
            if (ir.irr_nsteps >= m.step_of_day) {
                cell_state_type& s = m.cell_state(i, j);
                st.supply += ir.app_step_spr;
                s.surs += ir.app_step_surf;
                s.uzs += ir.app_step_uz;
                s.lzs += ir.app_step_lz;
                d.irrigation +=
                    (1.0f - p.fimp) * (ir.app_step_spr + ir.app_step_surf + ir.app_step_uz + ir.app_step_lz);
            }
        }
    }
}

void blend_land_fluxes(Model& m) {
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active) continue;
            cell_step_type& c = m.cell_step(i, j);
            cell_day_type& d = m.cell_day(i, j);
            // Blend the pervious and impervious parts by the impervious fraction.
            const float f = p.fimp;
            c.surf_out = c.surf_out * (1.0f - f) + c.surf_out_imp * f;
            c.perc_step = c.perc_step * (1.0f - f);
            c.ifw_out = c.ifw_out * (1.0f - f);
            c.et_step = c.et_step * (1.0f - f) + c.evap_imp * f;
            c.supply = c.supply * (1.0f - f) + c.supply_imp * f;
            // Day totals in inches.
            d.surf_runoff += c.surf_out;
            d.interflow += c.ifw_out;
            d.percolation += c.perc_step;
            d.ET += c.et_step;
            d.PET += c.pet_step;
            // Inches to feet; percolation recharges the aquifer.
            c.surf_out = c.surf_out / kInchesPerFoot;
            c.perc_step = c.perc_step / kInchesPerFoot;
            c.ifw_out = c.ifw_out / kInchesPerFoot;
            c.et_step = c.et_step / kInchesPerFoot;
            d.rech += c.perc_step;
        }
    }
}

void add_land_basin_flux(Model& m) {
    // Single-precision sums, i outer and j inner: the check file's basin
    // totals depend on this order.
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active) continue;
            const cell_step_type& c = m.cell_step(i, j);
            m.basin_flux(6) += (c.surf_out + c.ifw_out) * p.area;
            m.basin_flux(7) += c.perc_step * p.area;
        }
    }
}

void check_land_storages(Model& m) {
    struct Storage {
        float cell_state_type::*field;
        const char* name;
    };
    static constexpr Storage storages[] = {
        {&cell_state_type::icept, "interception storage icept"},
        {&cell_state_type::surs, "surface detention storage surs"},
        {&cell_state_type::ifws, "interflow storage ifws"},
        {&cell_state_type::uzs, "upper-zone storage uzs"},
        {&cell_state_type::lzs, "lower-zone storage lzs"},
        {&cell_state_type::ret_store, "impervious retention storage ret_store"},
        {&cell_state_type::surs_imp, "impervious surface detention storage surs_imp"},
    };
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            if (!m.cell_par(i, j).active) continue;
            const cell_state_type& s = m.cell_state(i, j);
            for (const Storage& st : storages) {
                const float v = s.*st.field;
                if (std::isfinite(v)) continue;
                const std::string text = "cell (" + std::to_string(i) + ", " + std::to_string(j) + "): the " +
                                         st.name + " is " + shortest(v) + " at the end of " +
                                         std::string(rtrim(m.date_text)) + ", not a finite number";
                say(m, text);
                throw StopRun(text);
            }
        }
    }
}

}  // namespace tavo

// The cell work of a sub-step around the two land balances: each cell's
// rain, potential evaporation and irrigation before them; the blending of
// the pervious and impervious results, the day totals and the recharge
// after them; and the basin's land totals of the step.
//
// Each cell is treated on its own, so these passes visit the cells in
// storage order (j outer, i inner) and touch only the arrays they need.
// They run 48 times a day: no allocation, I/O or string work in here.
#include <cmath>
#include <cstddef>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "core/parallel.h"
#include "core/units.h"
#include "water/land_cells.h"
#include "water/water.h"

namespace tavo {

namespace {

// Rain, potential ET and the day's irrigation reach an active cell's stores
// at the start of a step. The gauge gives both parts the same rain and
// demand. Irrigation reaches the stores in the first irr_nsteps sub-steps of
// the day; the amounts are per unit of pervious area, the day total is over
// the whole cell.
void supply_cell(const cell_lstep_type& v, float rain, float pet, const cell_irr_type* ir, cell_state_type& s,
                 cell_step_type& st, cell_lday_type& d) {
    st.supply = rain;
    st.pet_step = pet;
    d.rain += rain;
    if (v.fimp > 0.0f) {
        st.supply_imp = rain;
        st.pet_imp = pet;
    }
    if (ir) {
        st.supply += ir->app_step_spr;
        s.surs += ir->app_step_surf;
        s.uzs += ir->app_step_uz;
        s.lzs += ir->app_step_lz;
        d.irrigation += (1.0f - v.fimp) * (ir->app_step_spr + ir->app_step_surf + ir->app_step_uz + ir->app_step_lz);
    }
}

// The land pass's day totals of a cell become those of its day record.
void hand_over_day(const cell_lday_type& t, cell_day_type& d) {
    d.rain = t.rain;
    d.irrigation = t.irrigation;
    d.surf_runoff = t.surf_runoff;
    d.interflow = t.interflow;
    d.percolation = t.percolation;
    d.ET = t.ET;
    d.PET = t.PET;
    d.rech = t.rech;
}

// The land volumes of an active cell's step, cu ft, for the basin totals.
void set_basin_slots(Model& m, int i, int j, float area, const cell_step_type& c) {
    const std::size_t t = land_slot(m, i, j);
    m.land_runoff_vol.data()[t] = step_runoff_volume(c, area);
    m.land_perc_vol.data()[t] = c.perc_step * area;
}

void clear_basin_slots(Model& m, int i, int j) {
    const std::size_t t = land_slot(m, i, j);
    m.land_runoff_vol.data()[t] = 0.0f;
    m.land_perc_vol.data()[t] = 0.0f;
}

// The cells' compact views for the day: parameters, interflow fractions
// (also left in the land records, as the pervious balance leaves them), the
// day's potential ET per sub-step and irrigated sub-steps.
void gather_land_day(Model& m) {
    const float steps_per_day = static_cast<float>(m.steps_per_day);
    const float evap = m.evap;
    const int month = m.month;
    parallel_for_columns(m.threads, kCellWork, m.num_i, m.num_j, [&](int j) {
        InterflowFractionCache fractions(m.dt_hours);
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& cp = m.cell_par(i, j);
            cell_land_type& cl = m.cell_land(i, j);
            cell_lstep_type& v = m.cell_lstep(i, j);
            if (cp.active) {
                const InterflowFractions& f = fractions.get(cl.ifw_recess);
                cl.ifw_store_frac = f.store;
                cl.ifw_inflow_frac = f.inflow;
            }
            gather_land_step_params(cp, cl, v);
            v.pet = evap * cl.pet_coef(month) / steps_per_day;
            v.irr_nsteps = m.cell_irr(i, j).irr_nsteps;
        }
    });
}

}  // namespace

void blend_land_cell(float f, cell_step_type& c, cell_lday_type& d) {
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

void gather_land_step_params(const cell_par_type& cp, const cell_land_type& cl, cell_lstep_type& v) {
    v.active = cp.active;
    v.ovl_opt = cl.ovl_opt;
    v.icolrf = cp.icolrf;
    v.fimp = cp.fimp;
    v.area = cp.area;
    v.icept_cap = cl.icept_cap;
    v.uz_nominal = cl.uz_nominal;
    v.lz_nominal = cl.lz_nominal;
    v.infil_index = cl.infil_index;
    v.infil_ratio = cl.infil_ratio;
    v.infil_exp = cl.infil_exp;
    v.ifw_index = cl.ifw_index;
    v.lz_et_par = cl.lz_et_par;
    v.ovl_det_coef = cl.ovl_det_coef;
    v.ovl_out_coef = cl.ovl_out_coef;
    v.ifw_store_frac = cl.ifw_store_frac;
    v.ifw_inflow_frac = cl.ifw_inflow_frac;
    v.ret_cap = cl.ret_cap;
    v.ovl_det_coef_imp = cl.ovl_det_coef_imp;
    v.ovl_out_coef_imp = cl.ovl_out_coef_imp;
}

void land_step(Model& m, int h) {
    if (m.step_of_day == 1) gather_land_day(m);
    const double dt_hours = m.dt_hours;
    const float steps_per_hour = m.steps_per_hour;
    const int step = m.step_of_day;
    const int last_step = m.steps_per_day;
    parallel_for_cells(m.threads, kCellWork, m.num_i, m.num_j, [&](int i, int j) {
        const cell_lstep_type& v = m.cell_lstep(i, j);
        cell_step_type& st = m.cell_step(i, j);
        st.runoff_conc.fill(0.0f);
        st.step_load.fill(0.0f);
        cell_state_type& s = m.cell_state(i, j);
        if (!v.active) {
            // Not simulated, but an impervious share is still balanced
            // (on whatever inputs the cell holds).
            if (v.fimp > 0.0f) impervious_cell(v, s, st);
            clear_basin_slots(m, i, j);
            return;
        }
        // The day's totals start from nothing, as the day records do.
        cell_lday_type& d = m.cell_lday(i, j);
        if (step == 1) d = cell_lday_type{};
        const float rain = m.rain_hourly(v.icolrf, h) / steps_per_hour;
        supply_cell(v, rain, v.pet, v.irr_nsteps >= step ? &m.cell_irr(i, j) : nullptr, s, st, d);
        pervious_cell(v, m.cell_land(i, j), s, st, dt_hours);
        if (v.fimp > 0.0f) impervious_cell(v, s, st);
        blend_land_cell(v.fimp, st, d);
        set_basin_slots(m, i, j, v.area, st);
        if (step == last_step) hand_over_day(d, m.cell_day(i, j));
    });
}

void add_land_basin_flux(Model& m) {
    // Single-precision sums, i outer and j inner (the order of the slots):
    // the basin's land totals depend on this order. An inactive cell's
    // slots hold +0, which leaves a sum that starts at +0 unchanged.
    const int n = m.land_runoff_vol.size();
    const float* runoff = m.land_runoff_vol.data();
    const float* perc = m.land_perc_vol.data();
    float f6 = m.basin_flux(6);
    float f7 = m.basin_flux(7);
    for (int t = 0; t < n; ++t) {
        f6 += runoff[t];
        f7 += perc[t];
    }
    m.basin_flux(6) = f6;
    m.basin_flux(7) = f7;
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
                                         st.name + " is " + shortest(v) + " at the end of the day " +
                                         std::string(rtrim(m.date_text)) + ", not a finite number";
                say(m, text);
                throw StopRun(text);
            }
        }
    }
}

}  // namespace tavo

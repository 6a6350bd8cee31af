// Advanced kinetics of canal water: the single-layer kinetics of the reaches
// applied to the canal of every canal cell, with the cell's own parameter
// block and canal depth, and a higher floor under phytoplankton.
#include <cmath>
#include <string>
#include <vector>

#include "core/behaviours.h"
#include "core/files.h"
#include "core/model.h"
#include "core/parallel.h"
#include "quality/adv_kin.h"
#include "quality/quality.h"

namespace tavo {

namespace {

// Phytoplankton carbon of a canal never falls below this, mg/L.
constexpr float kCanalPhytFloor = 0.01f;

// The earlier build's growth light: the light integrated over a column of
// optical depth x = 0.25 (1 + phyt) depth, with extinctions fixed at 1 per
// ft and 1 per ft per mg/L of phytoplankton carbon, scaled by 2.7 / x
// (about e):
//   (2.7 / x) (e^(-a e^-x) - e^-a),   a = light / light_half_sat.
// The difference is written as e^-a (e^(a (1 - e^-x)) - 1) so that a thin
// column keeps its digits; its limit at x = 0 is 2.7 a e^-a. A
// half-saturation of 0 (or no light) gives no growth.
constexpr float kIntegratedLightScale = 2.7f;
float integrated_light_term(const wq_par_type& p, float light, float phyt, float depth) {
    const float a = p.light_half_sat() > 0.0f ? light / p.light_half_sat() : 0.0f;
    const float x = kOpticalDepthShare * (1.0f + phyt) * depth;
    if (!(x > 0.0f)) return kIntegratedLightScale * a * std::exp(-a);
    const float rise = -std::expm1(-x);  // 1 - e^-x
    return kIntegratedLightScale / x * (std::exp(-a) * std::expm1(a * rise));
}

}  // namespace

void advancedwq_canals(Model& m) {
    const Behaviours& b = m.behaviours;
    KineticsClimate climate =
        b.canal_monthly_climate
            ? climate_of(m.solar_monthly(m.month) * m.light_curve(m.step_of_day),
                         m.temp_monthly(m.month) + m.temp_curve(m.step_of_day))
            : kinetics_climate(m);
    const bool depth_of_row = b.canal_depth_from_reach_of_row;
    const std::vector<listed_cell>& canals = ready_cell_lists(m).canal_flagged;
    if (depth_of_row && !m.canal_without_reach_warned) {
        // The first canal with water (in storage order) that has no reach
        // of its row number is named once a run.
        for (const listed_cell& at : canals) {
            if (at.i <= m.nreach || !(m.cell_state(at.i, at.j).SW_depth > kDryDepth)) continue;
            say(m, "warning: canal cell (" + std::to_string(at.i) + ", " + std::to_string(at.j) + ") has no reach " +
                       std::to_string(at.i) +
                       " to take the depth of its kinetics from: canals without one keep their concentrations");
            m.canal_without_reach_warned = true;
            break;
        }
    }
    // The temperature factors of the canals' blocks, learnt before the
    // canals react on the threads, which only read them.
    for (const listed_cell& at : canals) climate.factors.learn(m.cell_wq(at.i, at.j).wq_par);
    // Every canal, whether or not its cell is active; each writes only its
    // own concentrations.
    parallel_for(m.threads, kListWork, 0, static_cast<int>(canals.size()) - 1, [&](int place) {
        const int i = canals[static_cast<std::size_t>(place)].i, j = canals[static_cast<std::size_t>(place)].j;
        cell_state_type& cs = m.cell_state(i, j);
        // A canal without water keeps its concentrations.
        if (!(cs.SW_depth > kDryDepth)) return;
        double depth = cs.SW_depth;
        if (depth_of_row) {
            // Canals without a reach of their row keep their
            // concentrations.
            if (i > m.nreach) return;
            depth = m.reach_state(i).depth;
            if (!(depth > kDryDepth)) return;
        }
        const wq_par_type& p = m.cell_wq(i, j).wq_par;
        const float h = static_cast<float>(depth);
        MgConc c = to_mg(cs.canal_conc, m.nwq);
        Settling v = settling_of(p);
        if (b.canal_organic_settling_per_day) v = organic_settling_per_day(v);
        const float light = b.canal_integrated_light_growth
                                ? integrated_light_term(p, climate.light, c(4), h)
                                : surface_light(p, climate.light) * light_factor(column_extinction(p, c(4)) * h);
        // Booked for the canal's own water, whatever depth the rates take.
        const cell_par_type& cp = m.cell_par(i, j);
        ColumnBook book(m.cell_day(i, j).can_kinetics, cs.SW_depth * static_cast<double>(cp.can_wid * cp.can_len));
        column_kinetics(c, p, v, h, light, climate, kCanalPhytFloor, b, book);
        store_mg(cs.canal_conc, c, m.nwq);
    });
}

}  // namespace tavo

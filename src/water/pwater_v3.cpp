// Pervious land: the moisture balance of the pervious part of a cell in one
// sub-step, through five stores (interception, surface detention, interflow,
// upper zone, lower zone), with the surface detention routed by the
// overland-flow equation or by a storage-outflow table (proute); and the
// start values and coefficients of the balance (init_pw). The land pass of
// the sub-step (land_step.cpp) runs the balance on every active cell.
//
// Depths are inches over the pervious part of the cell; rates are per
// sub-step of dt_hours. The balance works in double precision and every cell
// field is stored back as float at the moment it is assigned, so a later
// read of the field sees the rounded value. The interflow recession and its
// two release fractions are formed in float.
//
// This runs for every active cell 48 times a day: no allocation, I/O or
// string work in here.
#include <algorithm>
#include <cmath>

#include "core/model.h"
#include "water/land_cells.h"
#include "water/overland.h"
#include "water/water.h"

namespace tavo {

namespace {

// Enough for any physical input: the iteration converges in a handful of
// steps; the bound only keeps absurd coefficients from looping forever.
constexpr int kMaxRoutingIterations = 100;

// Detention and outflow coefficients of overland flow of roughness n over
// a flow length len (ft) and slope (fraction).
void overland_coefficients(float n, float len, float slope, float& detention, float& outflow) {
    const double root = std::sqrt(static_cast<double>(slope));
    const double nl = static_cast<double>(n) * static_cast<double>(len);
    detention = static_cast<float>(0.00982 * std::pow(nl / root, kDetentionExponent));
    outflow = static_cast<float>(1020.0 * root / nl);
}

// The part of moisture m above a capacity spread linearly between lo and hi.
double excess_above(double m, double lo, double hi) {
    if (m <= lo) return 0.0;
    if (m > hi) return m - (lo + hi) / 2.0;
    return (m - lo) * (m - lo) / (2.0 * (hi - lo));
}

// Overland-flow equation: the outflow q of the step and the storage s left
// satisfy q = dt x coef x phi(s)^1.667 x s^1.667 with s = S - q, where phi
// raises the outflow of a storage below its equilibrium with the supply
// rate. Solved by Newton iteration from q = 0.
void route_by_equation(const cell_lstep_type& cl, double dt_hours, double S, double& storage, double& outflow) {
    const double r = (S - storage) / dt_hours;  // supply rate, in per hour
    const double se = r > 0.0 ? static_cast<double>(cl.ovl_det_coef) * std::pow(r, kDetentionExponent) : 0.0;
    const double dt_coef = dt_hours * static_cast<double>(cl.ovl_out_coef);
    if (std::isinf(dt_coef) && dt_coef > 0.0) {
        // No roughness: the surface drains completely within the step.
        outflow = S;
        storage = 0.0;
        return;
    }
    double s = S;
    double q = 0.0;
    for (int iteration = 1; iteration <= kMaxRoutingIterations; ++iteration) {
        double rho = 1.0e30;
        double phi = 1.6;
        if (r > 0.0) {
            rho = s / se;
            phi = rho <= 1.0 ? 1.0 + 0.6 * (rho * rho * rho) : 1.6;
        }
        const double b = dt_coef * std::pow(phi, kPerviousOutflowExponent);
        const double qs = b * std::pow(s, kPerviousOutflowExponent);
        const double g = qs - q;
        double h = -kPerviousOutflowExponent * qs / s - 1.0;
        if (rho <= 1.0) h += 1.8 * (rho * rho) * (-kPerviousOutflowExponent * qs / (phi * se));
        const double delta = g / h;
        q = q - delta;
        if (q <= 1.0e-10) q = 0.0;
        s = S - q;
        if (s <= 0.0) {
            // Everything runs off; the derivative would divide by the
            // empty storage.
            q = S;
            break;
        }
        const double change = std::fabs(q) > 0.0 ? std::fabs(delta / q) : 0.0;
        if (change < 0.01) break;
    }
    // The outflow lies between nothing and all of the water on the surface.
    if (!(q > 0.0))
        q = 0.0;
    else if (q > S)
        q = S;
    outflow = q;
    storage = S - q;
}

// Storage-outflow table: linear between the breakpoints that strictly
// enclose S. A surface water outside every interval (or exactly at a
// breakpoint) gives no outflow, or the last tabulated outflow when S
// exceeds that outflow.
void route_by_table(const cell_land_type& cl, double S, double& storage, double& outflow) {
    const int n = std::min(cl.ovl_tab_n, cl.ovl_tab_x.size());
    double q = 0.0;
    bool inside = false;
    for (int k = 1; k <= n - 1; ++k) {
        const double x0 = cl.ovl_tab_x(k);
        const double x1 = cl.ovl_tab_x(k + 1);
        if (x0 < S && S < x1) {
            const double y0 = cl.ovl_tab_y(k);
            const double y1 = cl.ovl_tab_y(k + 1);
            q = y0 + (S - x0) / (x1 - x0) * (y1 - y0);
            inside = true;
            break;
        }
    }
    if (!inside && n >= 1 && S > static_cast<double>(cl.ovl_tab_y(n))) q = cl.ovl_tab_y(n);
    q = std::min(q, S);
    outflow = q;
    storage = S - q;
}

// Evapotranspiration from a store that gives up to all it holds.
void evaporate_from(float& store, double& demand, float& et) {
    if (demand > store) {
        et = static_cast<float>(static_cast<double>(et) + store);
        demand -= store;
        store = 0.0f;
    } else {
        store = static_cast<float>(store - demand);
        et = static_cast<float>(et + demand);
        demand = 0.0;
    }
}

}  // namespace

void proute(const cell_lstep_type& cl, const cell_land_type& table, double dt_hours, double S, double& storage,
            double& outflow) {
    if (S <= 0.0002) {
        // A thin film leaves the cell within the step.
        outflow = S;
        storage = 0.0;
        return;
    }
    if (cl.ovl_opt == 3)
        route_by_table(table, S, storage, outflow);
    else
        route_by_equation(cl, dt_hours, S, storage, outflow);
}

InterflowFractions interflow_fractions(float recess, float dt_hours) {
    const float k = std::log(recess) / (-(24.0f / dt_hours));
    InterflowFractions f;
    f.store = 1.0f - std::exp(-k);
    // No recession at all (recess = 1, k = 0): the inflow share is 0, its
    // limit as k goes to 0, rather than 0/0.
    f.inflow = k == 0.0f ? 0.0f : 1.0f - f.store / k;
    return f;
}

void pervious_cell(const cell_lstep_type& cl, const cell_land_type& table, cell_state_type& cs,
                   cell_step_type& cst, double dt_hours) {
    // Interception; what the canopy cannot hold reaches the surface.
    cs.icept = cs.icept + cst.supply;
    double excess = 0.0;
    if (cs.icept > cl.icept_cap) {
        excess = static_cast<double>(cs.icept) - cl.icept_cap;
        cs.icept = cl.icept_cap;
    }
    const double moisture = cs.surs + excess;

    // Infiltration capacity falls as the lower zone fills (ratio kept for
    // the whole step).
    const double r_lz = std::max(0.0001, static_cast<double>(cs.lzs) / cl.lz_nominal);
    const double i_mean = cl.infil_index / std::pow(r_lz, static_cast<double>(cl.infil_exp));
    const double i_max = cl.infil_ratio * i_mean;
    const double i_min = 2.0 * i_mean - i_max;

    // Moisture above the infiltration capacity, which is spread linearly
    // between i_min and i_max over the cell; the rest infiltrates.
    const double above = excess_above(moisture, i_min, i_max);
    double infil = moisture;
    if (moisture > i_max)
        infil = (i_max + i_min) / 2.0;
    else if (moisture > i_min)
        infil = moisture - above;

    double uz_in = 0.0;   // to the upper zone
    double ifw_in = 0.0;  // to the interflow store
    double surface = 0.0;
    double surface_out = 0.0;
    if (above > 0.0) {
        // The upper zone takes a share that falls as it fills.
        const double r_uz = static_cast<double>(cs.uzs) / cl.uz_nominal;
        double share = 0.0;
        if (r_uz < 2.0) {
            const double a = 3.0 - r_uz;
            share = 1.0 - (r_uz / 2.0) * std::pow(1.0 / (1.0 + a), a);
        } else {
            const double a = 2.0 * r_uz - 3.0;
            share = std::pow(1.0 / (1.0 + a), a);
        }
        uz_in = std::min(above, share * above);

        // Of the rest, what exceeds the interflow capacity stays on the surface.
        const double z = std::max(1.0, cl.ifw_index * std::pow(2.0, r_lz));
        const double over = excess_above(moisture, z * i_min, z * i_max);
        const double rest = 1.0 - uz_in / above;
        ifw_in = rest * (above - over);
        const double potential = rest * over;
        if (potential > 0.0) {
            surface = cs.surs;
            proute(cl, table, dt_hours, potential, surface, surface_out);
        }
    }
    cs.surs = static_cast<float>(surface);
    cst.surf_out = static_cast<float>(surface_out);

    // Interflow; a store too small to matter joins the upper zone.
    const double ifw_total = cs.ifws + ifw_in;
    if (ifw_total > 0.00002) {
        cst.ifw_out = static_cast<float>(cl.ifw_store_frac * static_cast<double>(cs.ifws) + cl.ifw_inflow_frac * ifw_in);
        cs.ifws = static_cast<float>(ifw_total - cst.ifw_out);
    } else {
        cst.ifw_out = 0.0f;
        cs.ifws = 0.0f;
        cs.uzs = static_cast<float>(cs.uzs + ifw_total);
    }

    // Upper zone: percolation to the lower zone while it is wetter, in
    // relative terms, than the lower zone; none under a high water table.
    const double r_uz = static_cast<double>(cs.uzs) / cl.uz_nominal;
    cs.uzs = static_cast<float>(cs.uzs + uz_in);
    double uz_perc = 0.0;
    const double wetter = r_uz - r_lz;
    if (wetter > 0.01 && !cs.high_wt)
        uz_perc = 0.1 * cl.infil_index * cl.uz_nominal * (wetter * wetter * wetter);
    if (uz_perc > cs.uzs) {
        uz_perc = cs.uzs;
        cs.uzs = 0.0f;
    } else {
        cs.uzs = static_cast<float>(cs.uzs - uz_perc);
    }

    // Lower zone: it keeps a share of its inflow that falls as it fills; the
    // rest goes on to the aquifer. A high water table sends it nothing.
    const double lz_in = infil + uz_perc;
    double keep = 1.0;
    if (!cs.high_wt) {
        if (r_lz <= 1.0) {
            const double a = 2.5 - 1.5 * r_lz;
            keep = 1.0 - r_lz * std::pow(1.0 / (1.0 + a), a);
        } else {
            const double a = 1.5 * r_lz - 0.5;
            keep = std::pow(1.0 / (1.0 + a), a);
        }
    }
    cs.lzs = static_cast<float>(cs.lzs + keep * lz_in);
    cst.perc_step = static_cast<float>((1.0 - keep) * lz_in);

    // Evapotranspiration, store by store until the demand is met; what the
    // lower zone cannot give is not met.
    cst.et_step = 0.0f;
    double demand = cst.pet_step;
    evaporate_from(cs.icept, demand, cst.et_step);
    evaporate_from(cs.surs, demand, cst.et_step);
    evaporate_from(cs.ifws, demand, cst.et_step);
    if (cs.uzs > 0.001) {
        const double r = static_cast<double>(cs.uzs) / cl.uz_nominal;
        const double want = r > 2.0 ? demand : demand * r / 2.0;
        if (want > cs.uzs) {
            cst.et_step = cst.et_step + cs.uzs;
            demand -= cs.uzs;
            cs.uzs = 0.0f;
        } else {
            cs.uzs = static_cast<float>(cs.uzs - want);
            demand -= want;
            cst.et_step = static_cast<float>(cst.et_step + want);
        }
    }
    if (cs.lzs > 0.02) {
        const double potential = (0.25 / (1.0 - cl.lz_et_par)) * dt_hours * (static_cast<double>(cs.lzs) / cl.lz_nominal) / 24.0;
        double take = demand > potential ? potential / 2.0 : (1.0 - demand / (2.0 * potential)) * demand;
        if (cl.lz_et_par < 0.5) take *= 2.0 * cl.lz_et_par;
        if (take > cs.lzs) {
            cst.et_step = cst.et_step + cs.lzs;
            cs.lzs = 0.0f;
        } else {
            cs.lzs = static_cast<float>(cs.lzs - take);
            cst.et_step = static_cast<float>(cst.et_step + take);
        }
    }
}

void init_pw(Model& m) {
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i) {
            if (!m.cell_par(i, j).active) continue;
            cell_state_type& cs = m.cell_state(i, j);
            cs.icept = 0.0f;
            cs.surs = 0.0f;
            cs.ifws = 0.0f;
            cs.uzs = 0.15f;
            cs.lzs = 1.1f;
            cs.high_wt = false;
        }
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& cp = m.cell_par(i, j);
            if (!cp.active) continue;
            cell_land_type& cl = m.cell_land(i, j);
            const InterflowFractions f = interflow_fractions(cl.ifw_recess, m.dt_hours);
            cl.ifw_store_frac = f.store;
            cl.ifw_inflow_frac = f.inflow;
            overland_coefficients(cl.ovl_n, cl.ovl_len, cl.ovl_slope, cl.ovl_det_coef, cl.ovl_out_coef);
            if (cp.fimp > 0.0f)
                overland_coefficients(cl.ovl_n_imp, cl.ovl_len, cl.ovl_slope, cl.ovl_det_coef_imp,
                                      cl.ovl_out_coef_imp);
        }
}

}  // namespace tavo

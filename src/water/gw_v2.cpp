// The aquifer: one unconfined layer under the grid whose state is the
// groundwater head of every cell. Once a day the head moves by an explicit
// five-point step of gw_dt days, gw_steps times; every sub-step the aquifer
// exchanges water through leaky beds with the canals, reaches and
// reservoirs above it, and those exchanges enter the day's recharge.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/files.h"
#include "core/model.h"
#include "core/parallel.h"
#include "core/units.h"
#include "water/water.h"

namespace tavo {

void assemble_recharge(Model& m) {
    // Each cell writes only its own records.
    parallel_for_cells(m.threads, kCellSums, m.num_i, m.num_j, [&m](int i, int j) {
        const cell_par_type& p = m.cell_par(i, j);
        if (!p.active) return;
        cell_day_type& d = m.cell_day(i, j);
        const cell_irr_type& ir = m.cell_irr(i, j);
        d.gw_pmp += p.rech_pump;
        m.cell_tot(i, j).tot_gw_pmp += p.rech_pump;
        // The day's net vertical inflow to the aquifer, feet over the
        // cell: the groundwater share of the irrigation application
        // raises the head, the irrigation water drawn from the aquifer
        // lowers it.
        const float applied = ir.app_gw / (kInchesPerFoot * m.gw_day);
        const float drawn = ir.irr_gw_vol / (m.gw_day * p.area);
        m.cell_tot(i, j).tot_irr_to_gw += static_cast<double>(applied);
        d.rech = d.rech + d.rech_drain + d.rech_can + d.rech_reach + d.rech_res + p.rech_pump +
                 static_cast<double>(applied) - static_cast<double>(drawn);
    });
}

// ---- the aquifer step ---------------------------------------------------------

namespace {

// Mean saturated thickness of the face between cells a and b, ft, from
// their heads and aquifer bottoms. A side whose head lies under the
// aquifer bottom has no saturated thickness to lend: a negative mean counts
// as 0, so no water crosses a dry face (and none runs uphill through it).
float mean_thickness(double head_a, double head_b, float bot_a, float bot_b) {
    const double t = ((head_a + head_b) - bot_a - bot_b) * 0.5;
    return std::max(static_cast<float>(t), 0.0f);
}
float face_thickness(const Model& m, int ia, int ja, int ib, int jb) {
    return mean_thickness(m.cell_state(ia, ja).gwhgt, m.cell_state(ib, jb).gwhgt, m.cell_par(ia, ja).aq_bot,
                          m.cell_par(ib, jb).aq_bot);
}

// The width of a face and the distance between the centres of its two
// cells, ft: the face between (i - 1, j) and (i, j) is as wide as the
// narrower of their widths along j and as long as the longer of their
// lengths along i; the face between (i, j) and (i, j + 1) the other way
// round.
struct FaceShape {
    float width;
    float distance;
};
FaceShape x_shape(float dxi_a, float dxj_a, float dxi_b, float dxj_b) {
    return {std::min(dxj_b, dxj_a), std::max(dxi_b, dxi_a)};
}
FaceShape y_shape(float dxi_a, float dxj_a, float dxi_b, float dxj_b) {
    return {std::min(dxi_a, dxi_b), std::max(dxj_a, dxj_b)};
}
FaceShape x_face(const Model& m, int i, int j) {
    const cell_par_type& a = m.cell_par(i - 1, j);
    const cell_par_type& b = m.cell_par(i, j);
    return x_shape(a.dxi, a.dxj, b.dxi, b.dxj);
}
FaceShape y_face(const Model& m, int i, int j) {
    const cell_par_type& a = m.cell_par(i, j);
    const cell_par_type& b = m.cell_par(i, j + 1);
    return y_shape(a.dxi, a.dxj, b.dxi, b.dxj);
}

// Flow across a face, ft3/day, positive from the cell of head ha to the cell
// of head hb: transmissivity (thickness x conductance, single precision)
// times the head difference times the face width over the distance between
// the cell centres.
float face_flow(float thickness, float conductance, double ha, double hb, FaceShape f) {
    const float t = thickness * conductance;
    return static_cast<float>(static_cast<double>(t) * (ha - hb) * f.width / f.distance);
}

// Water a face passes per foot of head difference, ft2/day.
double face_conductance(float thickness, float conductance, FaceShape f) {
    return static_cast<double>(thickness * conductance) * f.width / f.distance;
}

using aquifer_work = Model::aquifer_work_type;

// The compact copies of the cells' heads, shapes and totals for a run of
// steps; each column of cells on its own.
void gather_aquifer_work(Model& m, aquifer_work& w) {
    const int ni = m.num_i, nj = m.num_j;
    if (w.head.n1() != ni || w.head.n2() != nj) {
        for (Array2<double>* a : {&w.head, &w.inflow, &w.in_day, &w.out_day, &w.in_tot, &w.out_tot})
            a->allocate(ni, nj);
        for (Array2<float>* a : {&w.bot, &w.dxi, &w.dxj, &w.pore}) a->allocate(ni, nj);
        w.active.allocate(ni, nj);
    }
    parallel_for_cells(m.threads, kCellSums, ni, nj, [&](int i, int j) {
        const cell_par_type& p = m.cell_par(i, j);
        w.head(i, j) = m.cell_state(i, j).gwhgt;
        w.bot(i, j) = p.aq_bot;
        w.dxi(i, j) = p.dxi;
        w.dxj(i, j) = p.dxj;
        w.active(i, j) = p.active ? 1 : 0;
        if (!p.active) {
            w.pore(i, j) = 0.0f;
            return;
        }
        const cell_day_type& d = m.cell_day(i, j);
        const cell_tot_type& t = m.cell_tot(i, j);
        w.pore(i, j) = p.porosity * p.area;
        w.inflow(i, j) = static_cast<double>(p.area) * d.rech;
        w.in_day(i, j) = d.GW_fluxin;
        w.out_day(i, j) = d.GW_fluxout;
        w.in_tot(i, j) = t.tot_GW_fluxin;
        w.out_tot(i, j) = t.tot_GW_fluxout;
    });
}

// The heads and totals back into the records of the active cells.
void scatter_aquifer_work(Model& m, const aquifer_work& w) {
    parallel_for_cells(m.threads, kCellSums, m.num_i, m.num_j, [&](int i, int j) {
        if (!w.active(i, j)) return;
        cell_day_type& d = m.cell_day(i, j);
        cell_tot_type& t = m.cell_tot(i, j);
        m.cell_state(i, j).gwhgt = w.head(i, j);
        d.GW_fluxin = w.in_day(i, j);
        d.GW_fluxout = w.out_day(i, j);
        t.tot_GW_fluxin = w.in_tot(i, j);
        t.tot_GW_fluxout = w.out_tot(i, j);
    });
}

// One step on the compact copies.
void aquifer_step(Model& m, aquifer_work& w) {
    const int ni = m.num_i, nj = m.num_j;

    // Every face inside the grid, once, from the heads at the start of the
    // step: its flow leaves one cell and enters the other, so water is
    // conserved exactly across it. Faces to inactive cells have no
    // conductance and pass nothing; nothing crosses the grid edge. Each
    // cell writes the flows of its own two faces.
    parallel_for_cells(m.threads, kCellWork, ni, nj, [&](int i, int j) {
        if (i > 1) {
            // From (i - 1, j) into (i, j).
            const float k = m.kx_face(i, j);
            m.gw_flow_x(i, j) =
                k == 0.0f ? 0.0f
                          : face_flow(mean_thickness(w.head(i, j), w.head(i - 1, j), w.bot(i, j), w.bot(i - 1, j)),
                                      k, w.head(i - 1, j), w.head(i, j),
                                      x_shape(w.dxi(i - 1, j), w.dxj(i - 1, j), w.dxi(i, j), w.dxj(i, j)));
        }
        if (j < nj) {
            // From (i, j) into (i, j + 1).
            const float k = m.ky_face(i, j);
            m.gw_flow_y(i, j) =
                k == 0.0f ? 0.0f
                          : face_flow(mean_thickness(w.head(i, j), w.head(i, j + 1), w.bot(i, j), w.bot(i, j + 1)),
                                      k, w.head(i, j), w.head(i, j + 1),
                                      y_shape(w.dxi(i, j), w.dxj(i, j), w.dxi(i, j + 1), w.dxj(i, j + 1)));
        }
    });

    // Each active cell: the day's recharge plus the net lateral inflow over
    // the step, spread over the drainable pore space. Each cell writes only
    // its own records.
    const float dt = m.gw_dt;
    parallel_for_cells(m.threads, kCellWork, ni, nj, [&](int i, int j) {
        if (!w.active(i, j)) return;
        const float fxm = i > 1 ? m.gw_flow_x(i, j) : 0.0f;        // inflow
        const float fxp = i < ni ? m.gw_flow_x(i + 1, j) : 0.0f;   // outflow
        const float fym = j > 1 ? m.gw_flow_y(i, j - 1) : 0.0f;    // inflow
        const float fyp = j < nj ? m.gw_flow_y(i, j) : 0.0f;       // outflow
        const float net = static_cast<float>(w.inflow(i, j) + fxm - fxp + fym - fyp);

        const float in =
            (std::max(fxm, 0.0f) - std::min(fxp, 0.0f) + std::max(fym, 0.0f) - std::min(fyp, 0.0f)) * dt;
        const float out =
            (std::max(fxp, 0.0f) - std::min(fxm, 0.0f) - std::min(fym, 0.0f) + std::max(fyp, 0.0f)) * dt;
        w.in_day(i, j) += in;
        w.in_tot(i, j) += in;
        w.out_day(i, j) += out;
        w.out_tot(i, j) += out;

        w.head(i, j) += dt * net / w.pore(i, j);
    });
}

}  // namespace

float havxm(const Model& m, int i, int j) { return face_thickness(m, i, j, i - 1, j); }
float havxp(const Model& m, int i, int j) { return face_thickness(m, i, j, i + 1, j); }
float havym(const Model& m, int i, int j) { return face_thickness(m, i, j, i, j - 1); }
float havyp(const Model& m, int i, int j) { return face_thickness(m, i, j, i, j + 1); }

void grndwater(Model& m, int steps) {
    if (m.gw_flow_x.n1() != m.num_i || m.gw_flow_x.n2() != m.num_j) {
        m.gw_flow_x.allocate(m.num_i, m.num_j);
        m.gw_flow_y.allocate(m.num_i, m.num_j);
    }
    aquifer_work& w = m.gw_work;
    gather_aquifer_work(m, w);
    for (int s = 1; s <= steps; ++s) aquifer_step(m, w);
    scatter_aquifer_work(m, w);
}

void check_aquifer_step(Model& m) {
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active) continue;
            // The cell's own conductance to its neighbours, ft2/day: how
            // fast a head difference drains through its faces.
            double c = 0.0;
            if (i > 1 && m.kx_face(i, j) != 0.0f) c += face_conductance(havxm(m, i, j), m.kx_face(i, j), x_face(m, i, j));
            if (i < m.num_i && m.kx_face(i + 1, j) != 0.0f)
                c += face_conductance(havxp(m, i, j), m.kx_face(i + 1, j), x_face(m, i + 1, j));
            if (j > 1 && m.ky_face(i, j - 1) != 0.0f)
                c += face_conductance(havym(m, i, j), m.ky_face(i, j - 1), y_face(m, i, j - 1));
            if (j < m.num_j && m.ky_face(i, j) != 0.0f)
                c += face_conductance(havyp(m, i, j), m.ky_face(i, j), y_face(m, i, j));
            // Above 1, one step moves the head past the level its
            // neighbours would settle it at: the head swings and may grow.
            const double ratio = m.gw_dt * c / (static_cast<double>(p.porosity) * p.area);
            if (ratio > 1.0)
                say(m, ListLine() << "warning: the groundwater step may overshoot at cell" << i << j
                                  << "step ratio" << static_cast<float>(ratio));
        }
    }
}

// ---- exchanges with surface water ---------------------------------------------

namespace {

// Head difference between the aquifer (its head rounded to single
// precision) and a water surface, ft, formed in double precision.
float head_above(double gwhgt, double stage) {
    return static_cast<float>(static_cast<double>(static_cast<float>(gwhgt)) - stage);
}

// A loss to the aquifer (q < 0, ft3) takes at most the water above the
// body's minimum depth, less what the step has already taken out of it.
float limit_loss(float q, double depth, float min_depth, float plan_area, float already_out) {
    if (!(q < 0.0f)) return q;
    return std::max(q, -water_above(depth, min_depth, plan_area, already_out));
}

// Books an exchange q (ft3, positive from the aquifer) in the cell's day
// and run totals, ft over the cell, one direction each.
void book_cell(double& rech, double& day_to, double& tot_to, double& day_from, double& tot_from, float q,
               float area) {
    const float depth = q / area;
    rech -= depth;
    if (q > 0.0f) {
        day_to += depth;
        tot_to += depth;
    } else {
        day_from += -depth;
        tot_from += -depth;
    }
}

// The mass that a volume v (ft3) carries into a reach in the step, or out
// of it when v is negative: at concentration upper for the upper or only
// layer, lower for the lower layer of a two-layer run. The upper layer's
// mass is added to `booked` too when one is given (water of one
// concentration in both layers).
void add_reach_mass(const Model& m, reach_step_type& st, const Fixed1<float, 8>& upper,
                    const Fixed1<float, 8>& lower, float v, Fixed1<float, 8>* booked = nullptr) {
    for (int k = 1; k <= m.nwq; ++k) st.mass_in(k) += upper(k) * v;
    if (booked)
        for (int k = 1; k <= m.nwq; ++k) (*booked)(k) += upper(k) * v;
    if (m.multiple_layers)
        for (int k = 1; k <= m.nwq; ++k) st.mass_in_lower(k) += lower(k) * v;
}

}  // namespace

void grndwaterdis_cancell(Model& m) {
    m.dt_days = m.dt_seconds / kSecondsPerDay;
    cell_lists_type& l = ready_cell_lists(m);
    // Each canal exchanges with the aquifer under its own cell and writes
    // only its own records and slot; the basin's total is then summed in
    // storage order.
    parallel_for(m.threads, kListWork, 0, static_cast<int>(l.canals.size()) - 1, [&](int c) {
        const listed_cell& at = l.canals[static_cast<std::size_t>(c)];
        float& slot = l.canal_exchange[static_cast<std::size_t>(c)];
        slot = 0.0f;
        const cell_par_type& p = m.cell_par(at.i, at.j);
        const float plan = p.can_wid * p.can_len;
        if (!(plan > 0.0f)) return;  // no canal water to exchange with
        cell_state_type& s = m.cell_state(at.i, at.j);
        cell_day_type& d = m.cell_day(at.i, at.j);
        cell_tot_type& t = m.cell_tot(at.i, at.j);

        float q = head_above(s.gwhgt, static_cast<double>(p.Bot_elev) + s.SW_depth) * m.dt_days * p.can_leak *
                  p.can_len * p.can_wid;
        q = limit_loss(q, s.SW_depth, m.can_min_depth, plan, 0.0f);

        book_cell(d.rech_can, d.gw_to_can, t.tot_gw_to_can, d.gw_frm_can, t.tot_gw_frm_can, q, p.area);
        slot = q;
        if (q > 0.0f) {
            // Groundwater mixes into the canal water.
            for (int k = 1; k <= m.nwq; ++k) d.can_gw_load(k) += s.gw_conc(k) * q;
            d.GW_inputs += add_to_canal(s, plan, q, s.gw_conc, m.nwq);
        } else {
            // Water seeps out at the canal's own concentration.
            for (int k = 1; k <= m.nwq; ++k) d.can_gw_load(k) += s.canal_conc(k) * q;
            const float rise = q / plan;
            s.SW_depth += rise;
            d.Disch_GW -= rise;
        }
    });
    for (const float q : l.canal_exchange) m.basin_flux(5) += q;
}

void grndwaterdis_reaches(Model& m) {
    const bool wq = m.basic_wq || m.advanced_wq;
    cell_lists_type& l = ready_cell_lists(m);
    const reach_groups_type& g = l.reach_aquifer;
    // The cells of one reach draw on its water in storage order, each
    // taking no more than the ones before it left; reaches are independent
    // of each other. Each cell's exchange goes to its slot, and the
    // basin's total is summed in storage order.
    parallel_for(m.threads, kListWork, 1, g.reaches(), [&](int r) {
        const reach_par_type& rp = m.reach_par(r);
        const reach_state_type& rs = m.reach_state(r);
        reach_step_type& st = m.reach_step(r);
        for (int k = g.first(r); k < g.first(r + 1); ++k) {
            const listed_cell& at = g.cells[static_cast<std::size_t>(k)];
            const cell_state_type& s = m.cell_state(at.i, at.j);
            cell_day_type& d = m.cell_day(at.i, at.j);
            cell_tot_type& t = m.cell_tot(at.i, at.j);

            float q = head_above(s.gwhgt, static_cast<double>(rp.bottom_elev) + rs.depth) * m.dt_days *
                      rp.bed_leakance * rp.width * rp.length;
            // Several cells may draw on one reach: together they take no
            // more than its water above the minimum depth.
            q = limit_loss(q, rs.depth, m.reach_min_depth, rp.width * rp.length, st.lateral_out);

            book_cell(d.rech_reach, d.gw_to_R, t.tot_gw_to_R, d.gw_frm_R, t.tot_gw_frm_R, q, at.area);
            l.reach_exchange[static_cast<std::size_t>(g.place[static_cast<std::size_t>(k)])] = q;
            if (q > 0.0f) {
                st.lateral_in += q;
                if (wq) add_reach_mass(m, st, s.gw_conc, s.gw_conc, q, &m.reach_day(r).gw_load);
            } else {
                st.lateral_out += -q;
                // The lost water takes the reach's mass with it, from each
                // layer at its own concentration.
                if (wq && q < 0.0f) {
                    draw_from_reach(m, r, -q);
                    Fixed1<float, 8>& booked = m.reach_day(r).gw_load;
                    for (int c = 1; c <= m.nwq; ++c) booked(c) += reach_water_conc(m, r, c) * q;
                }
            }
        }
    });
    for (const float q : l.reach_exchange) m.basin_flux(3) += q;
}

void grndwaterdis_ressta(Model& m) {
    const bool wq = m.basic_wq || m.advanced_wq;
    // Several cells share a reservoir: they take their turns in storage
    // order.
    for (const listed_cell& at : ready_cell_lists(m).res_aquifer) {
        const int n = at.to;
        const cell_par_type& p = m.cell_par(at.i, at.j);
        const res_par_type& rp = m.res_par(n);
        const res_state_type& rs = m.res_state(n);
        res_step_type& st = m.res_step(n);
        const cell_state_type& s = m.cell_state(at.i, at.j);
        cell_day_type& d = m.cell_day(at.i, at.j);
        cell_tot_type& t = m.cell_tot(at.i, at.j);

        // A lateral exchange through the side of the cell: the face is as
        // high as the mean saturated thickness (none when the mean level
        // lies under the aquifer bottom) and as wide as the ratio of the
        // cell's two widths.
        const float h = static_cast<float>(s.gwhgt);
        const float stage = rs.depth + rp.bottom_elev;
        const float wa = std::sqrt(p.area), wb = std::sqrt(p.alt_area);
        const float wide = std::max(wa, wb);
        const float w = wide > 0.0f ? std::min(wa, wb) / wide : 0.0f;
        const float thickness = std::max((h + stage) * 0.5f - p.aq_bot, 0.0f);
        float q = w * m.dt_days * rp.bed_leakance * (h - stage) * thickness;
        q = limit_loss(q, rs.depth, m.res_min_depth, rp.area, st.qout * m.dt_seconds);

        book_cell(d.rech_res, d.gw_to_Res, t.tot_gw_to_Res, d.gw_frm_Res, t.tot_gw_frm_Res, q, p.area);
        const float rate = q / m.dt_seconds;
        if (q > 0.0f) {
            st.qin += rate;
            st.gw_in += rate;
            // The groundwater's mass enters the five layers in equal
            // shares (a negative loss).
            if (wq)
                for (int l = 1; l <= 5; ++l)
                    for (int k = 1; k <= m.nwq; ++k) st.side_mass_rate(l, k) -= 0.2f * rate * s.gw_conc(k);
        } else {
            st.qout += -rate;
            st.gw_out += -rate;
            if (wq && q < 0.0f)
                for (int l = 1; l <= 5; ++l)
                    for (int k = 1; k <= m.nwq; ++k) st.side_mass_rate(l, k) -= 0.2f * rate * rs.conc(l, k);
        }
    }
}

}  // namespace tavo

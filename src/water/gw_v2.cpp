// The aquifer: one unconfined layer under the grid whose state is the
// groundwater head of every cell. Once a day the head moves by an explicit
// five-point step of gw_dt days, gw_steps times; every sub-step the aquifer
// exchanges water through leaky beds with the canals, reaches and
// reservoirs above it, and those exchanges enter the day's recharge.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/cell_lists.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "core/parallel.h"
#include "core/units.h"
#include "input/check_input_files.h"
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

// The width ratio of a reservoir cell's exchange with the aquifer through
// its side: the narrower of its two widths (the square roots of its two
// areas) over the wider.
float side_width_ratio(const cell_par_type& p) {
    const float wa = std::sqrt(p.area), wb = std::sqrt(p.alt_area);
    const float wide = std::max(wa, wb);
    return wide > 0.0f ? std::min(wa, wb) / wide : 0.0f;
}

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

namespace {

// After step `step` of the day: every active cell's head and face totals of
// the day are finite numbers. One that is not would go into the daily files
// and the hot-start file; the first, in storage order, stops the run with
// what the cell held when the day's steps began (the records are not yet
// written back).
void check_aquifer_work(Model& m, const aquifer_work& w, int step) {
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            if (!w.active(i, j)) continue;
            const double h = w.head(i, j), in = w.in_day(i, j), out = w.out_day(i, j);
            if (std::isfinite(h) && std::isfinite(in) && std::isfinite(out)) continue;
            const cell_par_type& p = m.cell_par(i, j);
            const std::string element = "aquifer of cell (" + std::to_string(i) + ", " + std::to_string(j) + ")";
            const std::string when = "groundwater step " + std::to_string(step) + " of " +
                                     std::to_string(m.gw_steps) + " of " + std::string(rtrim(m.date_text));
            const std::string more = "; when the day's groundwater steps began its head was " +
                                     approx(m.cell_state(i, j).gwhgt) + " ft (elev " + approx(p.elev) + " ft, aq_bot " +
                                     approx(p.aq_bot) + " ft) and its recharge of the day " +
                                     approx(m.cell_day(i, j).rech) + " ft; see docs/aquifer.md";
            if (!std::isfinite(h)) stop_not_finite(m, element, "groundwater head gwhgt", h, when, more);
            if (!std::isfinite(in)) stop_not_finite(m, element, "day's inflow across its faces GW_fluxin", in, when, more);
            stop_not_finite(m, element, "day's outflow across its faces GW_fluxout", out, when, more);
        }
    }
}

}  // namespace

void grndwater(Model& m, int steps) {
    if (m.gw_flow_x.n1() != m.num_i || m.gw_flow_x.n2() != m.num_j) {
        m.gw_flow_x.allocate(m.num_i, m.num_j);
        m.gw_flow_y.allocate(m.num_i, m.num_j);
    }
    aquifer_work& w = m.gw_work;
    gather_aquifer_work(m, w);
    for (int s = 1; s <= steps; ++s) {
        aquifer_step(m, w);
        check_aquifer_work(m, w, s);
    }
    scatter_aquifer_work(m, w);
}

// ---- the step's stability ------------------------------------------------------
//
// The step is explicit: each of the gw_steps steps of gw_dt days moves a
// head by the flows its faces pass at the heads of the step's start. With
// C the water a cell's faces pass per foot of head difference (sq ft/day)
// and P its pore space per foot of head (porosity x area, sq ft), one step
// carries the head a share r = gw_dt x C / P of the way to the level its
// neighbours draw it to. Up to r = 1 it gets there at most; beyond, it
// swings past it, and a swing that alternates from cell to cell (every
// cell past its neighbours, the other way in the next step) grows by
// 2r - 1 each step: it grows without end, to no number at all, once r
// passes 1. The exchanges with canals, reaches and reservoirs enter the
// head once a day, through the day's recharge, computed at the head the
// day started with: with E the water an exchange passes per foot of head
// difference (sq ft/day), the day carries the head a share gw_day x E / P
// of the way to the water body's level, and the same holds. The rule takes
// each face's saturated thickness at the water table reaching the land, or
// at the present heads where they lie higher, so that it holds while the
// heads rise in wet spells.

namespace {

// The saturated thickness of a face for the rule, ft: at the present
// heads, or with both heads at the land, whichever is thicker.
float rule_thickness(const Model& m, float present, int ia, int ja, int ib, int jb) {
    const cell_par_type& a = m.cell_par(ia, ja);
    const cell_par_type& b = m.cell_par(ib, jb);
    return std::max(present, mean_thickness(a.elev, b.elev, a.aq_bot, b.aq_bot));
}

// What the faces of active cell (i, j) pass per foot of head difference,
// sq ft/day, at the rule's thickness; without `heads`, at the land's alone.
double faces_per_foot(const Model& m, int i, int j, bool heads) {
    auto present = [heads](float t) { return heads ? t : 0.0f; };
    double c = 0.0;
    if (i > 1 && m.kx_face(i, j) != 0.0f)
        c += face_conductance(rule_thickness(m, present(havxm(m, i, j)), i, j, i - 1, j), m.kx_face(i, j),
                              x_face(m, i, j));
    if (i < m.num_i && m.kx_face(i + 1, j) != 0.0f)
        c += face_conductance(rule_thickness(m, present(havxp(m, i, j)), i, j, i + 1, j), m.kx_face(i + 1, j),
                              x_face(m, i + 1, j));
    if (j > 1 && m.ky_face(i, j - 1) != 0.0f)
        c += face_conductance(rule_thickness(m, present(havym(m, i, j)), i, j, i, j - 1), m.ky_face(i, j - 1),
                              y_face(m, i, j - 1));
    if (j < m.num_j && m.ky_face(i, j) != 0.0f)
        c += face_conductance(rule_thickness(m, present(havyp(m, i, j)), i, j, i, j + 1), m.ky_face(i, j),
                              y_face(m, i, j));
    return c;
}

// The exchanges of active cell (i, j) with the water bodies above it, sq
// ft/day per foot of head difference: its canal, its reach, its reservoir.
struct CellExchanges {
    double canal = 0.0, reach = 0.0, res = 0.0;
    int r = 0, n = 0;  // the reach, the reservoir's index
    double sum() const { return canal + reach + res; }
};

// The saturated thickness of cell (i, j) for the rule, ft: up to its head,
// or to the land where the head lies lower.
double rule_cell_thickness(const Model& m, int i, int j) {
    const cell_par_type& p = m.cell_par(i, j);
    return std::max(std::max(m.cell_state(i, j).gwhgt, static_cast<double>(p.elev)) - p.aq_bot, 0.0);
}

CellExchanges cell_exchanges(const Model& m, int i, int j) {
    const cell_par_type& p = m.cell_par(i, j);
    CellExchanges e;
    if (holds_canal(p)) e.canal = static_cast<double>(p.can_leak) * p.can_wid * p.can_len;
    if (on_reach(p) && p.to_reach >= 1 && p.to_reach <= m.nreach) {
        const reach_par_type& rp = m.reach_par(p.to_reach);
        e.r = p.to_reach;
        e.reach = static_cast<double>(rp.bed_leakance) * rp.width * rp.length;
    }
    if (on_reservoir(p)) {
        // The exchange through the side grows with the head twice over
        // (head difference times mean thickness): per foot of head it
        // passes the side's width ratio x leakance x the saturated
        // thickness.
        e.n = res_index(m, p.to_res);
        if (e.n > 0)
            e.res = static_cast<double>(side_width_ratio(p)) * m.res_par(e.n).bed_leakance * rule_cell_thickness(m, i, j);
    }
    return e;
}

// "kh 25 ft/day over a saturated thickness of 50 ft, from aq_bot -30 ft to
// elev 20 ft", or "... to its head of 75 ft, above elev 20 ft".
std::string thickness_text(const Model& m, int i, int j) {
    const cell_par_type& p = m.cell_par(i, j);
    const double h = m.cell_state(i, j).gwhgt;
    std::string s = "kh " + approx(p.kh) + " ft/day over a saturated thickness of " +
                    approx(rule_cell_thickness(m, i, j)) + " ft, from aq_bot " + approx(p.aq_bot) + " ft to ";
    if (h > static_cast<double>(p.elev)) return s + "its head of " + approx(h) + " ft, above elev " + approx(p.elev) + " ft";
    return s + "elev " + approx(p.elev) + " ft";
}

// "that is 2.004 times the 250 cu ft its pore space takes up per foot of
// head (porosity 0.001 x area 250000 sq ft after area factors)".
std::string pore_text(const cell_par_type& p, double ratio) {
    return "that is " + approx(ratio) + " times the " + approx(static_cast<double>(p.porosity) * p.area) +
           " cu ft its pore space takes up per foot of head (porosity " + approx(p.porosity) + " x area " +
           approx(p.area) + " sq ft after area factors)";
}

// A limit a cure states, a little beyond the bare limit: the number read
// back into a single-precision value must still lie on the safe side.
std::string at_least(double v) { return approx_up(v * (1.0 + 1.0e-6)); }
std::string at_most(double v) { return approx_down(v * (1.0 - 1.0e-6)); }

// What else lets the cell run: a larger pore space.
std::string pore_cure(const cell_par_type& p, double ratio) {
    std::string s;
    const double porosity = p.porosity * ratio;
    if (porosity <= 1.0) s = "a porosity of at least " + at_least(porosity) + " or ";
    return s + "an area of at least " + at_least(static_cast<double>(p.area) * ratio) + " sq ft";
}

// "./CellData_1.csv, cell (1, 2)": the table of the cell's aquifer values,
// or the hot-start file where its head breaks the rule.
std::string cell_name(const Model& m, int i, int j, bool by_head = false) {
    return (by_head ? hotstart_input_file(m) : project_file(m, "CellData_1.csv")) + ", cell (" + std::to_string(i) +
           ", " + std::to_string(j) + ")";
}

// `by_head`: the rule holds with the water table at the land, and only the
// hot-start file's head, above the land, breaks it.
[[noreturn]] void refuse_faces(const Model& m, int i, int j, double c, double ratio, bool by_head) {
    const cell_par_type& p = m.cell_par(i, j);
    throw InputError(cell_name(m, i, j, by_head) + ": the groundwater step is unstable: its faces pass " + approx(c) +
                     " cu ft a day per foot of head (" + thickness_text(m, i, j) + ", and cell_size " +
                     approx(p.dxi) + " ft), and in a step of " + approx(m.gw_dt) + " day " + pore_text(p, ratio) +
                     ", so its head would swing past its neighbours' further every step; to let it run, give the "
                     "cell " + (by_head ? "a head nearer the land, " : "") + pore_cure(p, ratio) +
                     ", or faces that pass " + at_least(ratio) +
                     " times less (a smaller kh of the cell or its neighbours, or aq_bot nearer the land); see "
                     "docs/aquifer.md");
}

[[noreturn]] void refuse_exchanges(const Model& m, int i, int j, const CellExchanges& e, double ratio) {
    const cell_par_type& p = m.cell_par(i, j);
    std::string terms, cures;
    auto add = [&](const std::string& term, const std::string& cure) {
        terms += (terms.empty() ? "" : "; ") + term;
        cures += (cures.empty() ? "" : " and ") + cure;
    };
    const double cut = 1.0 / ratio;  // the share of its leakance each exchange may keep
    if (e.canal > 0.0)
        add("its canal: can_leak " + approx(p.can_leak) + " per day x can_wid " + approx(p.can_wid) +
                " ft x can_len " + approx(p.can_len) + " ft = " + approx(e.canal),
            "the canal a can_leak of at most " + at_most(p.can_leak * cut) + " per day");
    if (e.reach > 0.0) {
        const reach_par_type& rp = m.reach_par(e.r);
        const std::string reach = "reach " + std::to_string(e.r);
        add(reach + ": bed_leakance " + approx(rp.bed_leakance) + " per day x width " + approx(rp.width) +
                " ft x length " + approx(rp.length) + " ft = " + approx(e.reach),
            reach + " a bed_leakance of at most " + at_most(rp.bed_leakance * cut) + " per day");
    }
    if (e.res > 0.0) {
        const res_par_type& rp = m.res_par(e.n);
        const std::string res = "reservoir " + std::string(rtrim(rp.name));
        add(res + ": width ratio " + approx(side_width_ratio(p)) + " x bed_leakance " + approx(rp.bed_leakance) +
                " x a saturated thickness of " + approx(rule_cell_thickness(m, i, j)) + " ft = " + approx(e.res),
            res + " a bed_leakance of at most " + at_most(rp.bed_leakance * cut));
    }
    throw InputError(cell_name(m, i, j) + ": the groundwater exchange is unstable: its exchanges with the water "
                     "above it pass " + approx(e.sum()) + " cu ft a day per foot of head (" + terms + "), and in a day " +
                     pore_text(p, ratio) + ", so its head would swing past the water's level further every day; to "
                     "let it run, give " + cures + ", or the cell " + pore_cure(p, ratio) + "; see docs/aquifer.md");
}

}  // namespace

void check_aquifer_step(Model& m) {
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active) continue;
            const double pore = static_cast<double>(p.porosity) * p.area;
            const double c = faces_per_foot(m, i, j, true);
            const double faces = m.gw_dt * c / pore;
            if (!(faces <= 1.0))
                refuse_faces(m, i, j, c, faces,
                             m.hotstart && m.cell_state(i, j).gwhgt > p.elev &&
                                 m.gw_dt * faces_per_foot(m, i, j, false) / pore <= 1.0);
            const CellExchanges e = cell_exchanges(m, i, j);
            const double day = m.gw_day * e.sum() / pore;
            if (!(day <= 1.0)) refuse_exchanges(m, i, j, e, day);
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
        const float w = side_width_ratio(p);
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

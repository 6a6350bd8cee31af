// Concentrations of the water-quality variables in the runoff (surface
// outflow plus interflow) of each active cell in the current sub-step.
//
// Basic runs raise monthly event-mean values of nitrogen, phosphorus and
// solids with the runoff depth through a rating curve and split nitrogen and
// phosphorus into particulate and soluble shares. Advanced runs scale the
// monthly nitrogen, phosphorus and CBOD values by the day's random factors
// and split them into the eight advanced variables. The build-up and removal
// variants keep a store per group instead; the run never selects them.
//
// These passes run 48 times a day: cells are independent and are visited in
// storage order, with no allocation in the cell loops.
#include <algorithm>
#include <cmath>

#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "core/parallel.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "quality/quality.h"

namespace tavo {

namespace {

// Calls f(cell_wq, cell_state, cell_step) for every active cell, in storage
// order within a column, the columns on the model's threads: f writes only
// the cell's own records.
template <class F>
void each_active_cell(Model& m, F&& f) {
    parallel_for_cells(m.threads, kCellWork, m.num_i, m.num_j, [&](int i, int j) {
        if (m.cell_par(i, j).active) f(m.cell_wq(i, j), m.cell_state(i, j), m.cell_step(i, j));
    });
}

// Basic variables: particulate and soluble nitrogen and phosphorus, solids.
enum BasicVar { kPN = 1, kPP = 2, kSN = 3, kSP = 4, kTSS = 5 };
// Advanced variables.
enum AdvVar { kNH3 = 1, kNO3 = 2, kIP = 3, kPhyt = 4, kCBOD = 5, kDO = 6, kON = 7, kOP = 8 };

// Runoff is oxygenated to this share of saturation at the month's default
// air temperature.
constexpr float kRunoffDoShare = 0.8f;

float runoff_depth(const cell_step_type& st) { return st.surf_out + st.ifw_out; }

// A cell's basic values of the month mo: rating curve, event-mean values,
// particulate and soluble shares.
void gather_basic(const cell_wq_type& cq, int mo, cell_rq_type& q) {
    q.rating_div = cq.rating_div;
    q.rating_exp = cq.rating_exp;
    q.emc_n = cq.emc(1, mo);
    q.emc_p = cq.emc(2, mo);
    q.emc_s = cq.emc(3, mo);
    q.sol_n = cq.sol_frac(1);
    q.sol_p = cq.sol_frac(2);
    q.part_n = 1.0f - q.sol_n;
    q.part_p = 1.0f - q.sol_p;
}

// The basic split of a nitrogen, a phosphorus and a solids value.
void split_basic(const cell_rq_type& q, float n, float p, float solids, cell_step_type& st) {
    st.runoff_conc(kPN) = q.part_n * n;
    st.runoff_conc(kPP) = q.part_p * p;
    st.runoff_conc(kSN) = q.sol_n * n;
    st.runoff_conc(kSP) = q.sol_p * p;
    st.runoff_conc(kTSS) = solids;
}

// Basic concentrations of a step's runoff. Phosphorus follows the basin's
// fixed rating (p_div, p_exp); nitrogen and solids follow the cell's own
// curve.
void basic_conc(const cell_rq_type& q, float p_div, float p_exp, int nwq, cell_step_type& st) {
    const float v = runoff_depth(st);
    // No runoff carries no mass. (A negative depth would have no rating;
    // it is treated as none.)
    if (!(v > 0.0f)) {
        for (int k = 1; k <= nwq; ++k) st.runoff_conc(k) = 0.0f;
        return;
    }
    const float rise = 1.0f + std::pow(v / q.rating_div, q.rating_exp);
    const float n = q.emc_n * rise;
    const float p = q.emc_p * (1.0f + std::pow(v / p_div, p_exp));
    const float solids = q.emc_s * rise;
    split_basic(q, n, p, solids, st);
}

// The advanced split of a nitrogen, a phosphorus and a CBOD value.
void split_advanced(const cell_wq_type& cq, float tn, float tp, float bod, float dissolved_oxygen,
                    Fixed1<float, 8>& conc) {
    conc(kNH3) = cq.frac_nh3 * tn;
    conc(kNO3) = cq.frac_no3 * tn;
    conc(kIP) = cq.frac_ip * tp;
    conc(kPhyt) = cq.runoff_phyt;
    conc(kCBOD) = bod;
    conc(kDO) = dissolved_oxygen;
    conc(kON) = (1.0f - cq.frac_nh3 - cq.frac_no3) * tn;
    conc(kOP) = (1.0f - cq.frac_ip) * tp;
}

// Dissolved oxygen of runoff: it depends on the calendar month only.
float runoff_oxygen(const Model& m) {
    return kRunoffDoShare * kConcPerMgL * dosat(m.temp_monthly(m.month));
}

// The three stores of the build-up and removal routines, by group.
float& store(cell_state_type& cs, int group) {
    switch (group) {
        case 1: return cs.runoff_tn;
        case 2: return cs.runoff_tp;
        default: return cs.runoff_bod;
    }
}

// One sub-step of the three build-up and removal stores, groups in the
// order 1, 2, 3, with the five coefficients (c1..c5) of each group's line:
// removal with the runoff, c3 (V / c4)^c5, and build-up toward c1 times the
// event-mean value at the rate c2, both from the store's old value. In
// advanced runs the removal is in proportion to the store and takes no more
// than it holds.
void update_stores(const Fixed2<float, 5, 3>& coef, bool advanced, const cell_wq_type& cq, int mo, float v,
                   cell_state_type& cs) {
    for (int e = 1; e <= 3; ++e) {
        float& s = store(cs, e);
        const float rise = std::pow(v / coef(4, e), coef(5, e));
        const float removed = advanced ? std::min(coef(3, e) * s * rise, s) : coef(3, e) * rise;
        s = s - removed + coef(2, e) * (coef(1, e) * cq.emc(e, mo) - s);
    }
}

}  // namespace

void draw_runoff_factors(Model& m) {
    // Drawn every day whatever the mode, so that the sequence of a run does
    // not depend on its water-quality option.
    const float u1 = m.random.next();
    const float u2 = m.random.next();
    const float u3 = m.random.next();
    m.mult_n = (u1 - 0.5f) * 0.6f + 1.0f;
    m.mult_p = (u2 - 0.5f) * 0.6f + 1.0f;
    m.mult_c = (u3 - 0.5f) * 0.6f + 1.0f;
}

namespace {

// The day's basic values of every cell (whether it is active, and the
// month's values of the active ones), and the console line of the day's
// steps.
void gather_basic_day(Model& m) {
    const int mo = m.month;
    m.runoff_quality_line = (ListLine() << "adv wq " << mo).str();
    parallel_for_cells(m.threads, kCellSums, m.num_i, m.num_j, [&](int i, int j) {
        cell_rq_type& q = m.cell_rq(i, j);
        q.active = m.cell_par(i, j).active;
        if (q.active) gather_basic(m.cell_wq(i, j), mo, q);
    });
}

// Basic concentrations of the step of every active cell, from the day's
// values.
void basic_step(Model& m) {
    say_raw(m, m.runoff_quality_line);
    const int nwq = m.nwq;
    const float p_div = m.runoff_rating(1);
    const float p_exp = m.runoff_rating(3);
    parallel_for_cells(m.threads, kCellWork, m.num_i, m.num_j, [&](int i, int j) {
        const cell_rq_type& q = m.cell_rq(i, j);
        if (q.active) basic_conc(q, p_div, p_exp, nwq, m.cell_step(i, j));
    });
}

// The day's advanced values of every cell: its nitrogen, phosphorus and
// CBOD totals (scaled by the day's factors) and their split, which stand
// for every sub-step of the day.
void gather_advanced_day(Model& m, float mult_n, float mult_p, float mult_c) {
    const int mo = m.month;
    const float dissolved_oxygen = runoff_oxygen(m);
    parallel_for_cells(m.threads, kCellWork, m.num_i, m.num_j, [&](int i, int j) {
        cell_rq_type& q = m.cell_rq(i, j);
        q.active = m.cell_par(i, j).active;
        if (!q.active) return;
        const cell_wq_type& cq = m.cell_wq(i, j);
        cell_state_type& cs = m.cell_state(i, j);
        cs.runoff_tn = mult_n * cq.emc(1, mo);
        cs.runoff_tp = mult_p * cq.emc(2, mo);
        cs.runoff_bod = mult_c * cq.emc(3, mo);
        split_advanced(cq, cs.runoff_tn, cs.runoff_tp, cs.runoff_bod, dissolved_oxygen, q.conc);
    });
}

// Advanced concentrations of the step of every active cell: the day's.
void advanced_step(Model& m) {
    parallel_for_cells(m.threads, kCellSums, m.num_i, m.num_j, [&](int i, int j) {
        const cell_rq_type& q = m.cell_rq(i, j);
        if (q.active) m.cell_step(i, j).runoff_conc = q.conc;
    });
}

}  // namespace

void runoff_quality(Model& m) {
    if (m.buwo_runoff) {
        if (m.basic_wq) runoff_wqual_buwo(m);
        if (m.advanced_wq) runoff_adv_wqual_buwo(m, m.mult_n, m.mult_p, m.mult_c);
        return;
    }
    if (m.basic_wq) runoff_wqual(m);
    if (m.advanced_wq) runoff_adv_wqual(m, m.mult_n, m.mult_p, m.mult_c);
}

// What does not change within a day (the month's values, the day's random
// factors) is gathered on its first sub-step.
void runoff_wqual(Model& m) {
    if (m.step_of_day <= 1) gather_basic_day(m);
    basic_step(m);
}

void runoff_adv_wqual(Model& m, float mult_n, float mult_p, float mult_c) {
    if (m.step_of_day <= 1) gather_advanced_day(m, mult_n, mult_p, mult_c);
    advanced_step(m);
}

void runoff_wqual_buwo(Model& m) {
    const int mo = m.month;
    each_active_cell(m, [&](const cell_wq_type& cq, cell_state_type& cs, cell_step_type& st) {
        update_stores(m.buwo_basic, false, cq, mo, runoff_depth(st), cs);
        cell_rq_type q;
        gather_basic(cq, mo, q);
        split_basic(q, store(cs, 1), store(cs, 2), store(cs, 3), st);
    });
}

void runoff_adv_wqual_buwo(Model& m, float, float, float) {
    const int mo = m.month;
    const float dissolved_oxygen = runoff_oxygen(m);
    each_active_cell(m, [&](const cell_wq_type& cq, cell_state_type& cs, cell_step_type& st) {
        update_stores(m.buwo_adv, true, cq, mo, runoff_depth(st), cs);
        split_advanced(cq, cs.runoff_tn, cs.runoff_tp, cs.runoff_bod, dissolved_oxygen, st.runoff_conc);
    });
}

}  // namespace tavo

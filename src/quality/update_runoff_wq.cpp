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
    parallel_for(m.threads, 1, m.num_j, [&](int j) {
        for (int i = 1; i <= m.num_i; ++i)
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

// The basic split of a nitrogen, a phosphorus and a solids value.
void split_basic(const cell_wq_type& cq, float n, float p, float solids, cell_step_type& st) {
    st.runoff_conc(kPN) = (1.0f - cq.sol_frac(1)) * n;
    st.runoff_conc(kPP) = (1.0f - cq.sol_frac(2)) * p;
    st.runoff_conc(kSN) = cq.sol_frac(1) * n;
    st.runoff_conc(kSP) = cq.sol_frac(2) * p;
    st.runoff_conc(kTSS) = solids;
}

// The advanced split of a nitrogen, a phosphorus and a CBOD value.
void split_advanced(const cell_wq_type& cq, float tn, float tp, float bod, float dissolved_oxygen,
                    cell_step_type& st) {
    st.runoff_conc(kNH3) = cq.frac_nh3 * tn;
    st.runoff_conc(kNO3) = cq.frac_no3 * tn;
    st.runoff_conc(kIP) = cq.frac_ip * tp;
    st.runoff_conc(kPhyt) = cq.runoff_phyt;
    st.runoff_conc(kCBOD) = bod;
    st.runoff_conc(kDO) = dissolved_oxygen;
    st.runoff_conc(kON) = (1.0f - cq.frac_nh3 - cq.frac_no3) * tn;
    st.runoff_conc(kOP) = (1.0f - cq.frac_ip) * tp;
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

void runoff_quality(Model& m) {
    if (m.buwo_runoff) {
        if (m.basic_wq) runoff_wqual_buwo(m);
        if (m.advanced_wq) runoff_adv_wqual_buwo(m, m.mult_n, m.mult_p, m.mult_c);
    } else {
        if (m.basic_wq) runoff_wqual(m);
        if (m.advanced_wq) runoff_adv_wqual(m, m.mult_n, m.mult_p, m.mult_c);
    }
}

void runoff_wqual(Model& m) {
    say(m, ListLine() << "adv wq " << m.month);
    const int mo = m.month;
    const int nwq = m.nwq;
    // Phosphorus follows the basin's fixed rating (1 ft divisor, exponent
    // 1); nitrogen and solids follow the cell's own curve.
    const float p_div = m.runoff_rating(1);
    const float p_exp = m.runoff_rating(3);
    each_active_cell(m, [&](const cell_wq_type& cq, cell_state_type&, cell_step_type& st) {
        const float v = runoff_depth(st);
        // No runoff carries no mass. (A negative depth would have no rating;
        // it is treated as none.)
        if (!(v > 0.0f)) {
            for (int k = 1; k <= nwq; ++k) st.runoff_conc(k) = 0.0f;
            return;
        }
        const float rise = 1.0f + std::pow(v / cq.rating_div, cq.rating_exp);
        const float n = cq.emc(1, mo) * rise;
        const float p = cq.emc(2, mo) * (1.0f + std::pow(v / p_div, p_exp));
        const float solids = cq.emc(3, mo) * rise;
        split_basic(cq, n, p, solids, st);
    });
}

void runoff_adv_wqual(Model& m, float mult_n, float mult_p, float mult_c) {
    const int mo = m.month;
    const float dissolved_oxygen = runoff_oxygen(m);
    each_active_cell(m, [&](const cell_wq_type& cq, cell_state_type& cs, cell_step_type& st) {
        cs.runoff_tn = mult_n * cq.emc(1, mo);
        cs.runoff_tp = mult_p * cq.emc(2, mo);
        cs.runoff_bod = mult_c * cq.emc(3, mo);
        split_advanced(cq, cs.runoff_tn, cs.runoff_tp, cs.runoff_bod, dissolved_oxygen, st);
    });
}

void runoff_wqual_buwo(Model& m) {
    const int mo = m.month;
    each_active_cell(m, [&](const cell_wq_type& cq, cell_state_type& cs, cell_step_type& st) {
        update_stores(m.buwo_basic, false, cq, mo, runoff_depth(st), cs);
        split_basic(cq, store(cs, 1), store(cs, 2), store(cs, 3), st);
    });
}

void runoff_adv_wqual_buwo(Model& m, float, float, float) {
    const int mo = m.month;
    const float dissolved_oxygen = runoff_oxygen(m);
    each_active_cell(m, [&](const cell_wq_type& cq, cell_state_type& cs, cell_step_type& st) {
        update_stores(m.buwo_adv, true, cq, mo, runoff_depth(st), cs);
        split_advanced(cq, cs.runoff_tn, cs.runoff_tp, cs.runoff_bod, dissolved_oxygen, st);
    });
}

}  // namespace tavo

// The day's groundwater concentrations of every active cell, which the
// aquifer exchanges carry into canals, reaches and reservoirs.
//
// Basic runs split the month's groundwater nitrogen and phosphorus into
// particulate and soluble shares; groundwater carries no solids. Advanced
// runs take the runoff concentrations of the latest sub-step times a ratio
// per variable, or (a variant no input selects) monthly values split like
// the runoff.
#include "core/model.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "quality/quality.h"

namespace tavo {

namespace {

// Groundwater oxygen of the monthly variant: a third of saturation at the
// month's default air temperature.
constexpr float kGwDoDivisor = 3.0f;

void monthly_advanced(const cell_wq_type& cq, int mo, float dissolved_oxygen, cell_state_type& cs) {
    const float n = cq.gw_n_monthly(mo);
    const float p = cq.gw_p_monthly(mo);
    cs.gw_conc(1) = cq.gw_frac(1) * n;  // NH3-N
    cs.gw_conc(2) = cq.gw_frac(2) * n;  // Nitr-N
    cs.gw_conc(3) = cq.gw_frac(3) * p;  // IORG-P
    cs.gw_conc(4) = 0.0f;               // Phyt-C
    cs.gw_conc(5) = cq.gw_cbod_monthly(mo);
    cs.gw_conc(6) = dissolved_oxygen;
    cs.gw_conc(7) = (1.0f - cq.gw_frac(1) - cq.gw_frac(2)) * n;  // ON-N
    cs.gw_conc(8) = (1.0f - cq.gw_frac(3)) * p;                  // OP-P
}

void monthly_basic(const cell_wq_type& cq, int mo, cell_state_type& cs) {
    const float n = cq.gw_n_monthly(mo);
    const float p = cq.gw_p_monthly(mo);
    cs.gw_conc(1) = (1.0f - cq.gw_sol_frac(1)) * n;  // PN
    cs.gw_conc(2) = (1.0f - cq.gw_sol_frac(2)) * p;  // PP
    cs.gw_conc(3) = cq.gw_sol_frac(1) * n;           // SN
    cs.gw_conc(4) = cq.gw_sol_frac(2) * p;           // SP
    cs.gw_conc(5) = 0.0f;                            // TSS
}

}  // namespace

void grndwaterconc(Model& m) {
    if (!m.basic_wq && !m.advanced_wq) return;
    const int mo = m.month;
    const bool monthly = m.gw_conc_option == 1;
    const float dissolved_oxygen = kConcPerMgL * dosat(m.temp_monthly(mo)) / kGwDoDivisor;
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            if (!m.cell_par(i, j).active) continue;
            const cell_wq_type& cq = m.cell_wq(i, j);
            cell_state_type& cs = m.cell_state(i, j);
            if (!m.advanced_wq) {
                monthly_basic(cq, mo, cs);
            } else if (monthly) {
                monthly_advanced(cq, mo, dissolved_oxygen, cs);
            } else {
                // The runoff of the last sub-step of the day before (zero
                // before the first sub-step of the run).
                const cell_step_type& st = m.cell_step(i, j);
                for (int k = 1; k <= 8; ++k) cs.gw_conc(k) = st.runoff_conc(k) * cq.gw_ratio(k);
            }
        }
    }
}

}  // namespace tavo

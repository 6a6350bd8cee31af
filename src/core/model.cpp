// The shared model state (core/model.h): allocating the per-cell,
// per-reach and per-reservoir arrays at their counts, and the day's and the
// step's resets of the accumulators.
#include "core/model.h"

#include <unistd.h>

#include <cstdint>

namespace tavo {

void allocate_grid(Model& m, int num_i, int num_j) {
    m.num_i = num_i;
    m.num_j = num_j;
    m.cell_par.allocate(num_i, num_j);
    m.cell_land.allocate(num_i, num_j);
    m.cell_lstep.allocate(num_i, num_j);
    m.cell_lday.allocate(num_i, num_j);
    m.cell_rq.allocate(num_i, num_j);
    m.cell_wq.allocate(num_i, num_j);
    m.cell_state.allocate(num_i, num_j);
    m.cell_step.allocate(num_i, num_j);
    m.cell_day.allocate(num_i, num_j);
    m.cell_irr.allocate(num_i, num_j);
    m.cell_tot.allocate(num_i, num_j);
    m.land_runoff_vol.allocate(num_i * num_j);
    m.land_perc_vol.allocate(num_i * num_j);
    m.cell_lists.built = false;  // a new grid needs its lists made anew
}

std::size_t grid_bytes_per_cell() {
    return sizeof(cell_par_type) + sizeof(cell_land_type) + sizeof(cell_lstep_type) + sizeof(cell_lday_type) + sizeof(cell_rq_type) + sizeof(cell_wq_type) + sizeof(cell_state_type) +
           sizeof(cell_step_type) + sizeof(cell_day_type) + sizeof(cell_irr_type) + sizeof(cell_tot_type) +
           sizeof(int) +            // cell_listed
           2 * sizeof(float) +      // land_runoff_vol, land_perc_vol
           4 * sizeof(float) +      // kx_face, ky_face, gw_flow_x, gw_flow_y
           6 * sizeof(double) + 4 * sizeof(float) + sizeof(char) +  // the aquifer steps' compact copies
           2 * sizeof(long) + sizeof(float);  // the first cell table's record lines and upstream areas
}

std::uint64_t machine_memory_bytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

void allocate_reaches(Model& m, int nreach) {
    m.reach_par.allocate(0, nreach);
    m.reach_wq.allocate(0, nreach);
    m.reach_state.allocate(0, nreach);
    m.reach_step.allocate(0, nreach);
    m.reach_day.allocate(0, nreach);
    // The outfall is never routed; its unit area keeps divisions by the
    // receiving reach's area finite.
    m.reach_par(0).area = 1.0f;
    m.cell_lists.built = false;
}

void allocate_links(Model& m, int nreachcon) {
    m.reachcon.allocate(nreachcon);
    m.link_flow.allocate(nreachcon);
}

void allocate_reservoirs(Model& m, int nres) {
    m.res_par.allocate(nres);
    m.res_state.allocate(nres);
    m.res_step.allocate(nres);
    m.res_day.allocate(nres);
    m.cell_lists.built = false;
}

void reset_day_totals(Model& m) {
    m.irr_ext = 0.0;
    m.irr_int = 0.0;
    m.irr_res = 0.0;
    m.irr_pcan = 0.0;
    m.basin_flux.fill(0.0f);
    // The most transport sub-steps that a routing sub-step of the day took.
    m.max_wq_substeps = 1;
    m.cell_day.fill(cell_day_type{});
    for (int k = 1; k <= m.nreachcon; ++k) {
        m.reachcon(k).flow_sum = 0.0;
        m.reachcon(k).load_sum.fill(0.0);
    }
    for (int k = 1; k <= m.ntrans; ++k) {
        m.trans(k).bc_flow_sum = 0.0;
        m.trans(k).bc_load_sum.fill(0.0);
    }
    for (int k = 1; k <= m.nreachps; ++k) {
        reachps_type& ps = m.reachps(k);
        ps.ps_added = ps.ps_withdrawn = ps.ps_short = 0.0;
        ps.ps_load_added.fill(0.0);
        ps.ps_load_withdrawn.fill(0.0);
    }
    for (int k = 1; k <= m.ncellps; ++k) {
        cellps_type& ps = m.cellps(k);
        ps.ps_added = ps.ps_withdrawn = 0.0;
        ps.ps_load_added.fill(0.0);
        ps.ps_load_withdrawn.fill(0.0);
    }
    m.reach_day.fill(reach_day_type{});
    m.res_day.fill(res_day_type{});
}

void reset_step_inflows(Model& m) {
    for (int r = 1; r <= m.nreach; ++r) {
        reach_step_type& rs = m.reach_step(r);
        rs.lateral_in = 0.0f;
        rs.lateral_out = 0.0f;
        rs.intake = 0.0f;
        rs.drawn = 0.0;
        for (int k = 1; k <= m.nwq; ++k) {
            rs.mass_in(k) = 0.0f;
            rs.mass_in_lower(k) = 0.0f;
            rs.mass_out(k) = 0.0f;
            rs.mass_out_lower(k) = 0.0f;
        }
    }
    for (int n = 1; n <= m.nres; ++n) {
        m.res_step(n) = res_step_type{};
    }
}

const char* constituent_name(const Model& m, int k) {
    static const char* const basic[] = {"PN", "PP", "SN", "SP", "TSS"};
    static const char* const advanced[] = {"NH3-N", "Nitr-N", "IORG-P", "Phyt-C", "CBOD", "DissOx", "ON-N", "OP-P"};
    if (m.advanced_wq) return k >= 1 && k <= 8 ? advanced[k - 1] : "";
    return k >= 1 && k <= 5 ? basic[k - 1] : "";
}

}  // namespace tavo

// Surface routing: every sub-step the runoff of each active cell (surface
// outflow plus interflow, already in feet over the whole cell) goes to the
// receiver that its flow path resolved at start-up, with the runoff
// concentrations of the step:
//   - a reservoir (to_res), as an inflow rate of the step;
//   - a reach (to_reach), as lateral inflow volume and mass of the step,
//     entering both layers of a two-layer reach;
//   - a canal cell (to_row, to_col), whose depth it raises and whose
//     concentrations it mixes by volume.
// Canal cells take their own runoff into their own canal after the runoff
// of every other cell of the step. In runs with water quality the same
// visit adds each active cell's runoff load of the step to its day totals.
// The runoff volumes are the ones the land pass of the step has just left
// in its slots (land_runoff_vol), so the routing reads no cell record for
// them.
//
// Reach inflows, canal depths and concentrations and the basin's totals are
// single-precision sums whose results depend on the order of the cells:
// each canal and each reach takes the runoff of its cells in storage order
// (j outer, i inner), a canal its own runoff last, and the basin's totals
// and reservoir inflows are formed in storage order over all cells. Canals
// and reaches are independent of each other, so they run on the threads,
// each cell's volume going to its slot for the ordered sums.
#include "core/model.h"
#include "core/parallel.h"
#include "water/water.h"

namespace tavo {

namespace {

// Runoff volume of the step, cu ft, from the slot where the land pass has
// just left it: a few bytes a cell instead of two records.
float runoff_volume(const Model& m, const listed_cell& c, const float* land) { return land[land_slot(m, c.i, c.j)]; }

// The step's runoff load of a cell whose runoff volume is v, added to its
// day totals (double precision: a day's loads are large).
void add_runoff_load(cell_day_type& d, const cell_step_type& s, float v, int nwq) {
    for (int k = 1; k <= nwq; ++k) d.runoff_load(k) += s.runoff_conc(k) * v;
}

// Runoff of volume v from cell `from` into the canal of cell `to`.
void runoff_to_canal(Model& m, const listed_cell& to, const listed_cell& from, float v) {
    const cell_par_type& c = m.cell_par(to.i, to.j);
    const float rise =
        add_to_canal(m.cell_state(to.i, to.j), c.can_wid * c.can_len, v, m.cell_step(from.i, from.j).runoff_conc, m.nwq);
    m.cell_day(to.i, to.j).SW_inputs += rise;
}

// The canal at place c of the canal list takes the runoff of the cells
// that drain to it, then its own.
void fill_canal(Model& m, cell_lists_type& l, int c, bool loads, const float* land) {
    const listed_cell& canal = l.canals[static_cast<std::size_t>(c)];
    for (int f = l.canal_first(c); f < l.canal_first(c + 1); ++f) {
        const auto k = static_cast<std::size_t>(l.canal_feeders[static_cast<std::size_t>(f)]);
        const float v = l.drainer_volume[k];
        if (v != 0.0f) runoff_to_canal(m, canal, l.drainers[k], v);  // a dry cell mixes nothing
    }
    const float v = runoff_volume(m, canal, land);
    l.canal_volume[static_cast<std::size_t>(c)] = v;
    if (v == 0.0f) return;
    runoff_to_canal(m, canal, canal, v);
    if (loads) add_runoff_load(m.cell_day(canal.i, canal.j), m.cell_step(canal.i, canal.j), v, m.nwq);
}

// Reach r takes the runoff of the cells that drain to it, entering both
// layers of a two-layer reach.
void fill_reach(Model& m, cell_lists_type& l, int r) {
    reach_step_type& rs = m.reach_step(r);
    const int nwq = m.nwq;
    for (int f = l.reach_first(r); f < l.reach_first(r + 1); ++f) {
        const auto k = static_cast<std::size_t>(l.reach_feeders[static_cast<std::size_t>(f)]);
        const float v = l.drainer_volume[k];
        if (v == 0.0f) continue;
        const listed_cell& from = l.drainers[k];
        const Fixed1<float, 8>& c = m.cell_step(from.i, from.j).runoff_conc;
        rs.lateral_in += v;
        for (int q = 1; q <= nwq; ++q) rs.mass_in(q) += c(q) * v;
        if (m.multiple_layers)
            for (int q = 1; q <= nwq; ++q) rs.mass_in_lower(q) += c(q) * v;
    }
}

// The runoff of every active cell to its receiver; with `loads`, each
// active cell's runoff load of the step is added to its day totals in the
// same visit. `land`: the land pass's runoff slots.
void route_runoff(Model& m, bool loads, const float* land) {
    cell_lists_type& l = ready_cell_lists(m);
    const int ncanals = static_cast<int>(l.canals.size());
    const int nreach = l.reach_first.hi() - 1;

    // The runoff of every draining cell, read once in storage order.
    parallel_for(m.threads, kListWork, 0, static_cast<int>(l.drainers.size()) - 1, [&](int k) {
        const listed_cell& c = l.drainers[static_cast<std::size_t>(k)];
        const float v = runoff_volume(m, c, land);
        l.drainer_volume[static_cast<std::size_t>(k)] = v;
        if (loads && v != 0.0f) add_runoff_load(m.cell_day(c.i, c.j), m.cell_step(c.i, c.j), v, m.nwq);
    });
    // Active cells of no known feature route nothing but keep their loads.
    if (loads)
        for (const listed_cell& c : l.featureless) {
            const float v = runoff_volume(m, c, land);
            if (v != 0.0f) add_runoff_load(m.cell_day(c.i, c.j), m.cell_step(c.i, c.j), v, m.nwq);
        }

    // Canals, then reaches, one receiver at a time.
    parallel_for(m.threads, kListWork, 0, ncanals + nreach - 1, [&](int k) {
        if (k < ncanals)
            fill_canal(m, l, k, loads, land);
        else
            fill_reach(m, l, k - ncanals + 1);
    });

    // In storage order: the basin's totals and the reservoirs' inflows.
    const float dt = m.dt_seconds;
    for (std::size_t k = 0; k < l.drainers.size(); ++k) {
        switch (l.drainer_kind[k]) {
            case runoff_to::reach:
                if (l.drainer_volume[k] != 0.0f) m.basin_flux(1) += l.drainer_volume[k];
                break;
            case runoff_to::canal:
                if (l.drainer_volume[k] != 0.0f) m.basin_flux(4) += l.drainer_volume[k];
                break;
            case runoff_to::reservoir:
            case runoff_to::unknown_reservoir: {
                const listed_cell& c = l.drainers[k];
                const float v = l.drainer_volume[k];
                if (v == 0.0f) break;
                // A reservoir id that names no reservoir stops the run here.
                const int n = c.to > 0 ? c.to : m.resmap.at(m.cell_par(c.i, c.j).to_res);
                add_res_inflow(m.res_step(n), v / dt, m.cell_step(c.i, c.j).runoff_conc, m.nwq);
                break;
            }
            case runoff_to::nowhere:
                // The path ends nowhere: start-up warned that this cell's
                // runoff leaves the basin.
                break;
        }
    }
    for (const float v : l.canal_volume)
        if (v != 0.0f) m.basin_flux(4) += v;
}

}  // namespace

void surface_water_routing(Model& m) {
    route_runoff(m, m.basic_wq || m.advanced_wq, m.land_runoff_vol.data());
}

}  // namespace tavo

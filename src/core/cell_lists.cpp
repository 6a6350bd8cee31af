// The compact cell lists of the sub-step passes over canals, reaches and
// reservoirs (core/cell_lists.h), built once the flow paths are resolved.
#include "core/cell_lists.h"

#include <algorithm>

#include "core/model.h"

namespace tavo {

namespace {

// Groups items 0..n-1 by their keys (lo..hi; items of other keys are left
// out), keeping the items' order within each key: the items of key x are
// members[first(x) .. first(x + 1) - 1].
void group_by_key(const std::vector<int>& key, int lo, int hi, Array1<int>& first, std::vector<int>& members) {
    first.allocate(lo, hi + 1);
    for (int x : key)
        if (x >= lo && x <= hi) ++first(x);
    int start = 0;
    for (int x = lo; x <= hi + 1; ++x) {
        const int count = x <= hi ? first(x) : 0;
        first(x) = start;
        start += count;
    }
    members.assign(static_cast<std::size_t>(start), 0);
    Array1<int> next = first;
    for (std::size_t k = 0; k < key.size(); ++k) {
        const int x = key[k];
        if (x >= lo && x <= hi) members[static_cast<std::size_t>(next(x)++)] = static_cast<int>(k);
    }
}

// The cells of a list (in storage order, `to` the reach of each) grouped
// by reach; cells whose reach lies outside 1..nreach are left out.
reach_groups_type group_by_reach(const std::vector<listed_cell>& all, int nreach) {
    // Places count only the cells that serve a reach, so that the slots
    // indexed by place hold exactly the grouped cells.
    std::vector<listed_cell> list;
    for (const listed_cell& c : all)
        if (c.to >= 1 && c.to <= nreach) list.push_back(c);
    std::vector<int> reach(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) reach[k] = list[k].to;
    reach_groups_type g;
    group_by_key(reach, 1, nreach, g.first, g.place);
    g.cells.reserve(g.place.size());
    for (int k : g.place) g.cells.push_back(list[static_cast<std::size_t>(k)]);
    return g;
}

}  // namespace

int res_index(const Model& m, int id) {
    const auto found = m.resmap.find(id);
    return found == m.resmap.end() ? 0 : found->second;
}

void build_cell_lists(Model& m) {
    cell_lists_type& l = m.cell_lists;
    l = cell_lists_type{};
    // The aquifer exchanges serve the reaches the reach table numbers; the
    // runoff and the canal outlets go to any reach the arrays hold.
    const int nreach = std::max(m.nreach, 0);
    const int nheld = std::max(m.reach_step.hi(), 0);

    // The place of every canal cell in `canals`, -1 elsewhere, for the
    // drainers that feed canals.
    Array2<int> canal_place(m.num_i, m.num_j);
    canal_place.fill(-1);

    std::vector<listed_cell> reach_aquifer, reach_outlets;
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            if (p.canal_flag) l.canal_flagged.push_back({i, j, 0, p.area});
            if (drains_to_reach(p)) reach_outlets.push_back({i, j, p.to_reach, p.area});
            if (drains_to_res(p)) l.res_outlets.push_back({i, j, res_index(m, p.to_res), p.area});
            if (p.feature == 'C' || p.feature == 'R' || p.ls_rel > 0.0f) l.decaying.push_back({i, j, 0, p.area});
            if (!p.active) continue;
            if (holds_canal(p)) {
                canal_place(i, j) = static_cast<int>(l.canals.size());
                l.canals.push_back({i, j, 0, p.area});
                if (p.irrigated) l.irrigated_canals.push_back({i, j, 0, p.area});
            }
            if (on_reach(p)) reach_aquifer.push_back({i, j, p.to_reach, p.area});
            if (on_reservoir(p))
                if (const int n = res_index(m, p.to_res); n > 0) l.res_aquifer.push_back({i, j, n, p.area});
        }
    }
    l.reach_aquifer = group_by_reach(reach_aquifer, nreach);
    l.reach_outlets = group_by_reach(reach_outlets, nheld);

    // Surface routing: the receiver of every cell without a canal, and the
    // feeders of each canal and reach in storage order.
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active) continue;
            if (!drains_over_land(p)) {
                if (!holds_canal(p)) l.featureless.push_back({i, j, 0, p.area});
                continue;
            }
            listed_cell c{i, j, 0, p.area};
            runoff_to kind = runoff_to::nowhere;
            if (p.to_res > 0) {
                c.to = res_index(m, p.to_res);
                kind = c.to > 0 ? runoff_to::reservoir : runoff_to::unknown_reservoir;
            } else if (p.to_reach != 0) {
                if (p.to_reach >= 1 && p.to_reach <= nheld) {
                    c.to = p.to_reach;
                    kind = runoff_to::reach;
                }
            } else if (p.to_row > 0 && p.to_col > 0 && p.to_row <= m.num_i && p.to_col <= m.num_j &&
                       canal_place(p.to_row, p.to_col) >= 0) {
                c.to = canal_place(p.to_row, p.to_col);
                kind = runoff_to::canal;
            }
            l.drainers.push_back(c);
            l.drainer_kind.push_back(kind);
        }
    }
    std::vector<int> canal_of(l.drainers.size(), -1), reach_of(l.drainers.size(), 0);
    for (std::size_t k = 0; k < l.drainers.size(); ++k) {
        if (l.drainer_kind[k] == runoff_to::canal) canal_of[k] = l.drainers[k].to;
        if (l.drainer_kind[k] == runoff_to::reach) reach_of[k] = l.drainers[k].to;
    }
    group_by_key(canal_of, 0, static_cast<int>(l.canals.size()) - 1, l.canal_first, l.canal_feeders);
    group_by_key(reach_of, 1, nheld, l.reach_first, l.reach_feeders);

    l.drainer_volume.assign(l.drainers.size(), 0.0f);
    l.canal_volume.assign(l.canals.size(), 0.0f);
    l.canal_exchange.assign(l.canals.size(), 0.0f);
    l.reach_exchange.assign(l.reach_aquifer.cells.size(), 0.0f);
    l.outlet_flow.assign(l.reach_outlets.cells.size(), 0.0f);
    l.outlet_pumped.assign(l.reach_outlets.cells.size(), 0);
    l.built = true;
}

cell_lists_type& ready_cell_lists(Model& m) {
    if (!m.cell_lists.built) build_cell_lists(m);
    return m.cell_lists;
}

}  // namespace tavo

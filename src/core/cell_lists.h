// Compact lists of the cells that the passes over canals, reaches and
// reservoirs serve, so that a sub-step pass walks the few cells it needs
// instead of the whole grid and finds each cell's receiver without a
// lookup.
//
// The lists hold only what the tables and the start-up fix: a cell's
// feature, its receivers (after the flow paths are resolved) and its
// reservoir's index; never a value the run changes. Every list keeps the
// cells in storage order (j outer, i inner), the order of the whole-grid
// walks they replace, so a sum whose result depends on the order of the
// cells is formed as before. Lists whose cells feed reaches are also
// grouped by reach: each reach's cells in storage order, so that one
// thread can take all of a reach's cells in their order while other
// threads take other reaches.
//
// Slots are the work arrays of the passes that run on threads: each cell
// writes its own slot, and one ordered pass sums the slots afterwards.
#pragma once

#include <vector>

#include "core/array.h"

namespace tavo {

struct Model;

// A cell of a list and what it serves: a reach number, a reservoir's index
// in the reservoir arrays or a place in another list, as the list says.
struct listed_cell {
    int i = 0;
    int j = 0;
    int to = 0;
    float area = 0.0f;  // the cell's area, sq ft
};

// The cells of a list, each with the reach it serves (`to`), grouped by
// reach: the cells of reach r are cells[first(r) .. first(r + 1) - 1], in
// storage order, and place[k] is the place of cells[k] in storage order
// among all the list's cells.
struct reach_groups_type {
    std::vector<listed_cell> cells;
    std::vector<int> place;
    Array1<int> first;  // 1..nreach + 1

    // The reaches the groups cover, 1..reaches().
    int reaches() const { return first.hi() - 1; }
};

// Where the runoff of a cell without a canal goes.
enum class runoff_to : char {
    nowhere,    // its path ends without a receiver: the water leaves the basin
    reach,      // `to` is the reach
    canal,      // `to` is the place of the receiving canal cell in `canals`
    reservoir,  // `to` is the reservoir's index
    unknown_reservoir,  // a reservoir id that names no reservoir
};

struct cell_lists_type {
    // Set once the lists are built (a model assembled by hand gets them at
    // the first pass that needs them).
    bool built = false;

    // Active cells that hold a canal (features C, R and S).
    std::vector<listed_cell> canals;
    // Every cell with a canal flag, active or not: the canal kinetics.
    std::vector<listed_cell> canal_flagged;
    // Active irrigated cells that hold a canal.
    std::vector<listed_cell> irrigated_canals;
    // Active cells of features R and G, each with its reach.
    reach_groups_type reach_aquifer;
    // Active cells of features S and T whose reservoir exists, with its index.
    std::vector<listed_cell> res_aquifer;
    // Canal cells with an outlet to a reach, each with its reach.
    reach_groups_type reach_outlets;
    // Canal cells with an outlet to a reservoir, with the reservoir's index
    // (0 for a reservoir id that names no reservoir).
    std::vector<listed_cell> res_outlets;
    // Cells whose waters decay in basic runs: the canal water of features C
    // and R (active or not) and local storage with a release.
    std::vector<listed_cell> decaying;

    // Active cells of no known feature: they route nothing but book their
    // runoff loads.
    std::vector<listed_cell> featureless;

    // Surface routing. Cells of features F, G and T with the receiver of
    // their runoff (kind and `to`), in storage order.
    std::vector<listed_cell> drainers;
    std::vector<runoff_to> drainer_kind;
    // The drainers that feed each canal of `canals`, by their places in
    // `drainers`: those of the canal at place c are canal_feeders[
    // canal_first(c) .. canal_first(c + 1) - 1], in storage order.
    Array1<int> canal_first{0, -1};  // 0..number of canals
    std::vector<int> canal_feeders;
    // The same by reach: reach r's feeders start at reach_first(r).
    Array1<int> reach_first;  // 1..nreach + 1
    std::vector<int> reach_feeders;

    // Slots of the passes on threads.
    std::vector<float> drainer_volume;  // runoff of each drainer, cu ft
    std::vector<float> canal_volume;    // own runoff of each canal cell, cu ft
    std::vector<float> canal_exchange;  // aquifer exchange of each canal, cu ft
    std::vector<float> reach_exchange;  // aquifer exchange of each reach cell, by place, cu ft
    std::vector<float> outlet_flow;     // canal outlet flow of each outlet cell, by place, cfs
    std::vector<char> outlet_pumped;    // the outlet cell pumped back, by place
};

// Builds the model's cell lists from the features, the resolved flow paths
// and the reservoir ids: once at start-up.
void build_cell_lists(Model&);
// The index in the reservoir arrays of the reservoir of id `id`, 0 when no
// reservoir has that id.
int res_index(const Model& m, int id);
// The model's cell lists, built first if they are not yet (a model
// assembled by hand).
cell_lists_type& ready_cell_lists(Model&);

}  // namespace tavo

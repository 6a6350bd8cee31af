// Structures on links, and the reach geometry that routing works with.
#include <string>

#include "core/errors.h"
#include "core/model.h"
#include "input/input.h"

namespace tavo {

namespace {

// A link leaving the outfall has no slope length of its own to drive a flow:
// only structures can move water out of the outfall.
void check_outfall_links(const Model& m) {
    for (int l = 1; l <= m.nreachcon; ++l) {
        const reachcon_type& c = m.reachcon(l);
        if (c.from_reach == 0 && !c.has_structures)
            throw InputError("reachcon.csv line " + std::to_string(c.table_line) + ": link " + std::to_string(l) +
                             " runs from the outfall (reach 0) to reach " + std::to_string(c.to_reach) +
                             " and carries no structure; a link from the outfall needs a weir, pump, culvert " +
                             "or gate in the structure tables");
    }
}

// Plan area, slope length and the friction factor (n / 1.49)^2 of every
// reach; the outfall's unit area keeps divisions by it finite.
void complete_reach_geometry(Model& m) {
    m.reach_par(0).area = 1.0f;
    for (int r = 1; r <= m.nreach; ++r) {
        reach_par_type& p = m.reach_par(r);
        const float n = p.friction / 1.49f;
        p.friction = n * n;
        p.area = p.width * p.length;
        p.dx = (p.length + p.length) * 0.5f;
    }
}

}  // namespace

void init_reach_segments(Model& m) {
    check_outfall_links(m);
    complete_reach_geometry(m);
}

}  // namespace tavo

// Structures on links, and the reach geometry that routing works with.
//
// A structure hangs on every link that joins its two reaches, in either
// orientation: its direction (+1 along the link, -1 against it) turns its
// own flow, which runs from its from-reach to its to-reach, into the link's
// orientation. Routing then moves through each such link exactly the summed
// flow of its structures.
#include <fstream>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "input/input.h"

namespace tavo {

namespace {

// Calls on(l, dir) for every link l that structure s joins, in link order:
// dir +1 where the link runs from the structure's from-reach to its
// to-reach, then -1 where it runs the other way (a structure and a link
// both from a reach to itself match twice).
template <class S, class OnMatch>
void each_link_of(const Model& m, const S& s, OnMatch on) {
    for (int l = 1; l <= m.nreachcon; ++l) {
        const reachcon_type& c = m.reachcon(l);
        if (c.from_reach == s.from_reach && c.to_reach == s.to_reach) on(l, 1);
        if (c.from_reach == s.to_reach && c.to_reach == s.from_reach) on(l, -1);
    }
}

// Hangs the structures of one kind on their links: the links' count and
// list of the kind, in structure order, and each structure's direction
// (the last link that matches decides; 0 when none does). A structure on
// no link passes no water, which the console says.
template <class S>
void hang_kind(Model& m, Array1<S>& structures, int n, const char* kind, const char* table,
               int reachcon_type::*count, Array1<int> reachcon_type::*list) {
    for (int s = 1; s <= n; ++s) {
        S& st = structures(s);
        st.direction = 0;
        each_link_of(m, st, [&](int l, int dir) {
            reachcon_type& c = m.reachcon(l);
            c.*count += 1;
            c.has_structures = true;
            st.direction = dir;
        });
    }
    for (int l = 1; l <= m.nreachcon; ++l) {
        reachcon_type& c = m.reachcon(l);
        (c.*list).allocate(c.*count);
        c.*count = 0;
    }
    for (int s = 1; s <= n; ++s) {
        each_link_of(m, structures(s), [&](int l, int) {
            reachcon_type& c = m.reachcon(l);
            c.*count += 1;
            (c.*list)(c.*count) = s;
        });
        const S& st = structures(s);
        if (st.direction == 0)
            say(m, "warning: " + std::string(kind) + " " + std::to_string(s) + " of " + table + ", from reach " +
                       std::to_string(st.from_reach) + " to reach " + std::to_string(st.to_reach) +
                       ", lies on no link of reachcon.csv; it passes no water");
    }
}

void hang_structures(Model& m) {
    for (int l = 1; l <= m.nreachcon; ++l) {
        reachcon_type& c = m.reachcon(l);
        c.weir_count = c.gate_count = c.culvert_count = c.pump_count = 0;
        c.has_structures = false;
    }
    hang_kind(m, m.weir, m.nweirs, "weir", "structures_Weirs.csv", &reachcon_type::weir_count,
              &reachcon_type::weir_list);
    hang_kind(m, m.culvert, m.nculverts, "culvert", "structures_Culverts.csv", &reachcon_type::culvert_count,
              &reachcon_type::culvert_list);
    hang_kind(m, m.gate, m.ngates, "gate", "structures_Gates.csv", &reachcon_type::gate_count,
              &reachcon_type::gate_list);
    hang_kind(m, m.pump, m.npumps, "pump", "structures_Pumps.csv", &reachcon_type::pump_count,
              &reachcon_type::pump_list);
}

// The links that carry structures, in increasing order.
void list_structure_links(Model& m) {
    m.ncws = 0;
    for (int l = 1; l <= m.nreachcon; ++l)
        if (m.reachcon(l).has_structures) m.ncws += 1;
    m.cws.allocate(m.ncws);
    int k = 0;
    for (int l = 1; l <= m.nreachcon; ++l)
        if (m.reachcon(l).has_structures) m.cws(++k) = l;
}

ListLine structure_line(int l, const char* kind, int count, const Array1<int>& list) {
    ListLine line;
    line << l << kind << count;
    for (int s = 1; s <= count; ++s) line << list(s);
    return line;
}

// output/CHK_cws.txt: the links with structures and their ends, then the
// structures of each kind on every such link.
void write_structure_check_file(Model& m) {
    next_unit(m);
    OutputFile f = create_output(project_file(m, "output/CHK_cws.txt"));
    for (int k = 1; k <= m.ncws; ++k) {
        const reachcon_type& c = m.reachcon(m.cws(k));
        f << (ListLine() << k << m.cws(k) << c.from_reach << c.to_reach).str() << '\n';
    }
    f << (ListLine() << "------------------------").str() << '\n';
    for (int l = 1; l <= m.nreachcon; ++l) {
        const reachcon_type& c = m.reachcon(l);
        if (!c.has_structures) continue;
        f << structure_line(l, "W", c.weir_count, c.weir_list).str() << '\n';
        f << structure_line(l, "G", c.gate_count, c.gate_list).str() << '\n';
        f << structure_line(l, "C", c.culvert_count, c.culvert_list).str() << '\n';
        f << structure_line(l, "P", c.pump_count, c.pump_list).str() << '\n';
    }
    f.close();
}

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
    hang_structures(m);
    check_outfall_links(m);
    for (int l = 1; l <= m.nreachcon; ++l)
        if (m.reachcon(l).has_structures) say(m, ListLine() << l << true);
    list_structure_links(m);
    write_structure_check_file(m);
    complete_reach_geometry(m);
}

}  // namespace tavo

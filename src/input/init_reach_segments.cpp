// Structures on links, and the reach geometry that routing works with.
//
// A structure hangs on the first link, in link order, that joins its two
// reaches, in either orientation: its direction (+1 along the link, -1
// against it) turns its own flow, which runs from its from-reach to its
// to-reach, into the link's orientation. Routing then moves through each
// link with structures exactly the summed flow of its structures. A
// structure hung on every link joining its reaches would move its flow once
// per link: twice through two parallel links, and not at all through two
// opposite ones, whose flows cancel. Further links between the same reaches
// stay open channels, and a warning names them.
#include <fstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "input/input.h"

namespace tavo {

namespace {

// How link c joins the reaches of structure s: +1 when it runs from the
// structure's from-reach to its to-reach, -1 the other way, 0 not at all
// (the tables join two different reaches in every link and structure).
template <class S>
int orientation(const reachcon_type& c, const S& s) {
    if (c.from_reach == s.from_reach && c.to_reach == s.to_reach) return 1;
    if (c.from_reach == s.to_reach && c.to_reach == s.from_reach) return -1;
    return 0;
}

// "links 3, 5 and 8" (or "link 3").
std::string links_text(const std::vector<int>& links) {
    std::string t = links.size() == 1 ? "link " : "links ";
    for (std::size_t k = 0; k < links.size(); ++k) {
        if (k > 0) t += k + 1 == links.size() ? " and " : ", ";
        t += std::to_string(links[k]);
    }
    return t;
}

// Hangs the structures of one kind on their links: each on the first link
// that joins its reaches, with its direction there (0 on no link); the
// links' count and list of the kind, in structure order. The console warns
// of a structure on no link, which passes no water, and of the further
// links that join a structure's reaches, which carry none of its flow.
template <class S>
void hang_kind(Model& m, Array1<S>& structures, int n, const char* kind, const char* table,
               int reachcon_type::*count, Array1<int> reachcon_type::*list) {
    std::vector<int> link_of(static_cast<std::size_t>(n) + 1, 0);
    std::vector<int> others;
    for (int s = 1; s <= n; ++s) {
        S& st = structures(s);
        st.direction = 0;
        others.clear();
        int& hung = link_of[static_cast<std::size_t>(s)];
        for (int l = 1; l <= m.nreachcon; ++l) {
            const int dir = orientation(m.reachcon(l), st);
            if (dir == 0) continue;
            if (hung == 0) {
                hung = l;
                st.direction = dir;
            } else {
                others.push_back(l);
            }
        }
        const std::string name = std::string(kind) + " " + std::to_string(s) + " of " + table + ", from reach " +
                                 std::to_string(st.from_reach) + " to reach " + std::to_string(st.to_reach);
        if (hung == 0) {
            say(m, "warning: " + name + ", lies on no link of reachcon.csv; it passes no water");
            continue;
        }
        reachcon_type& c = m.reachcon(hung);
        c.*count += 1;
        c.has_structures = true;
        if (!others.empty())
            say(m, "warning: " + name + ", hangs on link " + std::to_string(hung) +
                       " of reachcon.csv, the first that joins its reaches; " + links_text(others) +
                       (others.size() == 1 ? ", which joins them too, carries" : ", which join them too, carry") +
                       " none of its flow");
    }
    for (int l = 1; l <= m.nreachcon; ++l) {
        reachcon_type& c = m.reachcon(l);
        (c.*list).allocate(c.*count);
        c.*count = 0;
    }
    for (int s = 1; s <= n; ++s) {
        const int l = link_of[static_cast<std::size_t>(s)];
        if (l == 0) continue;
        reachcon_type& c = m.reachcon(l);
        c.*count += 1;
        (c.*list)(c.*count) = s;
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

void init_reach_segments(Model& m) {
    hang_structures(m);
    check_outfall_links(m);
    for (int l = 1; l <= m.nreachcon; ++l)
        if (m.reachcon(l).has_structures) say(m, ListLine() << l << true);
    list_structure_links(m);
    complete_reach_geometry(m);
}

}  // namespace tavo

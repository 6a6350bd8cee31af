// The state of the water bodies at the end of every step: a depth, flow,
// volume or concentration that is no longer a finite number (an overflow,
// a division by an empty volume) would spread through the network and into
// every file the run writes, and a concentration below zero is mass a
// water body never held. The first one found stops the run, naming the
// element, the quantity, the date and the step with its time of day; the
// aquifer's own check (after each of its steps) stops the same way.
//
// One pass over reaches, links, boundaries, reservoirs and canals per step:
// no allocation or string work unless a value fails.
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "water/water.h"

namespace tavo {

namespace {

bool finite(double v) { return std::isfinite(v); }

// The nwq concentrations c(1..nwq) are all finite and not below zero;
// otherwise the first constituent that is not.
template <class Conc>
int first_not_physical(const Conc& c, int nwq) {
    for (int k = 1; k <= nwq; ++k)
        if (!std::isfinite(c(k)) || c(k) < 0.0f) return k;
    return 0;
}

[[noreturn]] void stop(Model& m, const std::string& element, const std::string& quantity, double v) {
    stop_not_finite(m, element, quantity, v, step_text(m));
}

// A concentration c of constituent k that is not a finite number, or lies
// below zero, stops the run; `what` names the layer ("concentration",
// "lower-layer concentration") and `where` adds to it (" in layer 3").
[[noreturn]] void stop_conc(Model& m, const std::string& element, const char* what, int k, float c,
                            const std::string& where = "") {
    const std::string quantity = std::string(what) + " of constituent " + std::to_string(k) + " (" +
                                 constituent_name(m, k) + ")" + where;
    if (!std::isfinite(c)) stop(m, element, quantity, c);
    const std::string text = element + ": the " + quantity + " is " + shortest(c / kConcPerMgL) +
                             " mg/l at the end of " + step_text(m) +
                             ", below zero: more of it left the water than the water held";
    say(m, text);
    throw StopRun(text);
}

void check_reaches(Model& m) {
    const bool lower = m.multiple_layers;
    for (int r = 1; r <= m.nreach; ++r) {
        const reach_state_type& rs = m.reach_state(r);
        const auto name = [r] { return "reach " + std::to_string(r); };
        if (!finite(rs.depth)) stop(m, name(), "depth", rs.depth);
        if (!finite(rs.volume)) stop(m, name(), "volume", rs.volume);
        if (const int k = first_not_physical(rs.conc, m.nwq)) stop_conc(m, name(), "concentration", k, rs.conc(k));
        if (!lower) continue;
        if (const int k = first_not_physical(rs.conc_lower, m.nwq))
            stop_conc(m, name(), "lower-layer concentration", k, rs.conc_lower(k));
    }
}

void check_links(Model& m) {
    for (int l = 1; l <= m.nreachcon; ++l) {
        const link_flow_type& f = m.link_flow(l);
        if (finite(f.flow) && finite(f.step_flow)) continue;
        const reachcon_type& c = m.reachcon(l);
        const std::string name = "link " + std::to_string(l) + " (reach " + std::to_string(c.from_reach) +
                                 " to reach " + std::to_string(c.to_reach) + ")";
        if (!finite(f.flow)) stop(m, name, "flow", f.flow);
        stop(m, name, "mean flow of the step", f.step_flow);
    }
    for (int b = 1; b <= m.ntrans; ++b) {
        const trans_type& t = m.trans(b);
        if (!finite(t.bc_flow))
            stop(m, "water-level boundary " + std::to_string(b) + " (reach " + std::to_string(t.seg) + ")", "flow",
                 t.bc_flow);
    }
}

void check_reservoirs(Model& m) {
    for (int n = 1; n <= m.nres; ++n) {
        const res_state_type& rs = m.res_state(n);
        const auto name = [&] {
            return "reservoir " + std::to_string(n) + " (" + std::string(rtrim(m.res_par(n).name)) + ")";
        };
        if (!finite(rs.depth)) stop(m, name(), "depth", rs.depth);
        for (int l = 1; l <= 5; ++l)
            for (int k = 1; k <= m.nwq; ++k)
                if (!std::isfinite(rs.conc(l, k)) || rs.conc(l, k) < 0.0f)
                    stop_conc(m, name(), "concentration", k, rs.conc(l, k), " in layer " + std::to_string(l));
    }
}

void check_canals(Model& m) {
    for (const listed_cell& at : ready_cell_lists(m).canals) {
        const cell_state_type& s = m.cell_state(at.i, at.j);
        const int k = first_not_physical(s.canal_conc, m.nwq);
        if (finite(s.SW_depth) && k == 0) continue;
        const std::string name = "canal of cell (" + std::to_string(at.i) + ", " + std::to_string(at.j) + ")";
        if (!finite(s.SW_depth)) stop(m, name, "depth", s.SW_depth);
        stop_conc(m, name, "concentration", k, s.canal_conc(k));
    }
}

}  // namespace

void stop_not_finite(Model& m, const std::string& element, const std::string& quantity, double v,
                     const std::string& when, const std::string& more) {
    const std::string text =
        element + ": the " + quantity + " is " + shortest(v) + " at the end of " + when + ", not a finite number" + more;
    say(m, text);
    throw StopRun(text);
}

void check_network_state(Model& m) {
    check_reaches(m);
    check_links(m);
    check_reservoirs(m);
    check_canals(m);
}

}  // namespace tavo

/*
 * Measures the whole basin's water and constituent mass from the model's state, for balance
 * checks. basin_stores snapshots the cubic feet or mass held on land, in canals, in the aquifer,
 * in reaches and in reservoirs. basin_day_flows reads the day totals the model booked for the day
 * just run and sorts them into positive in and out paths. BasinBalance keeps a start snapshot and
 * the latest one, adds each day's flows to a running total, and reports entered - left - change of
 * stores. Its add_day must be called once after each simulated day, because the day totals are
 * overwritten by the next day.
 */
#include "water/basin_balance.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/model.h"
#include "core/units.h"
#include "water/water.h"

namespace tavo::test {

namespace {

// Each reservoir layer holds an equal fifth of the volume when its mass is summed.
constexpr double kLayers = 5.0;

// Inches of depth over a plan area in square feet give cubic feet. For example, with 12 inches to
// the foot, 0.6 in over 250,000 sq ft is 12,500 cu ft.
double inches_over(double inches, float area) { return inches / kInchesPerFoot * area; }

// Plan area of a cell's canal, as the model forms it.
double canal_plan(const cell_par_type& p) { return static_cast<double>(p.can_wid * p.can_len); }

// A cell whose runoff has no receiver: its flow path ended nowhere.
bool runoff_goes_nowhere(const Model& m, const cell_par_type& p) {
    // Only cells that drain over land can lose runoff this way.
    if (!drains_over_land(p)) return false;
    // A reservoir or reach receiver always takes the runoff.
    if (p.to_res > 0 || p.to_reach != 0) return false;
    // Otherwise the runoff is lost unless a cell at a positive row and column exists and takes
    // runoff.
    return !(p.to_row > 0 && p.to_col > 0 && takes_runoff(m.cell_par(p.to_row, p.to_col)));
}

void add_kinetics(const kinetic_moves_type& d, int k, BasinFlows& f) {
    // Formed and floored amounts count as mass in; settled and removed amounts count as mass out.
    f.load_formed += d.added(k);
    f.load_floored += d.floored(k);
    f.load_settled += d.settled(k);
    f.load_removed += d.removed(k);
}

void add_signed(double v, double& in, double& out) {
    // Positive means out and negative means in, with its sign flipped; zero adds nothing. For
    // example, -3 adds 3 to in.
    if (v > 0.0)
        out += v;
    else
        in -= v;
}

}  // namespace

BasinStores basin_stores(const Model& m) {
    BasinStores s;
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            // Inactive cells hold nothing in the balance.
            if (!p.active) continue;
            const cell_state_type& c = m.cell_state(i, j);
            const double f = p.fimp;
            const double pervious = static_cast<double>(c.icept) + c.surs + c.ifws + c.uzs + c.lzs;
            const double impervious = static_cast<double>(c.ret_store) + c.surs_imp;
            // Storages are in inches, weighted by area share. With fimp 0.25, a quarter of the
            // cell counts the impervious stores and three quarters the pervious ones.
            s.land += inches_over(pervious * (1.0 - f) + impervious * f, p.area);
            // Negative when the water table lies below the aquifer bottom.
            s.aquifer += static_cast<double>(p.porosity * p.area) * (c.gwhgt - static_cast<double>(p.aq_bot));
            if (holds_canal(p)) {
                const double v = c.SW_depth * canal_plan(p);
                s.canals += v;
                // Mass is volume times concentration, per constituent.
                for (int k = 1; k <= m.nwq; ++k) s.canal_mass(k) += v * c.canal_conc(k);
            }
        }
    }
    for (int r = 1; r <= m.nreach; ++r) {
        const double v = m.reach_state(r).depth * static_cast<double>(m.reach_par(r).area);
        s.reaches += v;
        for (int k = 1; k <= m.nwq; ++k) s.reach_mass(k) += v * reach_water_conc(m, r, k);
    }
    for (int n = 1; n <= m.nres; ++n) {
        const double v = static_cast<double>(m.res_state(n).depth) * m.res_par(n).area;
        s.reservoirs += v;
        for (int k = 1; k <= m.nwq; ++k)
            for (int l = 1; l <= 5; ++l) s.res_mass(k) += v / kLayers * m.res_state(n).conc(l, k);
    }
    return s;
}

BasinFlows& BasinFlows::operator+=(const BasinFlows& o) {
    rain += o.rain;
    point_sources += o.point_sources;
    boundary_in += o.boundary_in;
    irrigation_outside += o.irrigation_outside;
    evaporation += o.evaporation;
    outfall += o.outfall;
    boundary_out += o.boundary_out;
    withdrawals += o.withdrawals;
    irrigation_lost += o.irrigation_lost;
    runoff_lost += o.runoff_lost;
    load_runoff += o.load_runoff;
    load_aquifer_in += o.load_aquifer_in;
    load_sources += o.load_sources;
    load_outfall += o.load_outfall;
    load_boundary += o.load_boundary;
    load_withdrawals += o.load_withdrawals;
    load_irrigation += o.load_irrigation;
    load_aquifer_out += o.load_aquifer_out;
    load_formed += o.load_formed;
    load_floored += o.load_floored;
    load_settled += o.load_settled;
    load_removed += o.load_removed;
    // Sums every field, so a field added to BasinFlows must be added here too, or the run totals
    // drop it.
    return *this;
}

BasinFlows basin_day_flows(const Model& m, int k) {
    BasinFlows f;
    if (k == 0) {
        // Land and canals.
        for (int j = 1; j <= m.num_j; ++j) {
            for (int i = 1; i <= m.num_i; ++i) {
                const cell_par_type& p = m.cell_par(i, j);
                if (!p.active) continue;
                const cell_day_type& d = m.cell_day(i, j);
                const cell_irr_type& ir = m.cell_irr(i, j);
                f.rain += inches_over(d.rain, p.area);
                f.evaporation += inches_over(d.ET, p.area);
                if (holds_canal(p)) {
                    // Canal rain and evaporation are depths over the canal's plan area, booked on
                    // top of the land depths.
                    f.rain += d.Can_rain / kInchesPerFoot * canal_plan(p);
                    f.evaporation += d.Can_evap / kInchesPerFoot * canal_plan(p);
                }
                if (p.irrigated) {
                    f.irrigation_outside += ir.irr_ext_all;
                    f.irrigation_lost += ir.irr_lost;
                }
                // Runoff whose flow path ends nowhere leaves the basin and is booked as water out.
                if (runoff_goes_nowhere(m, p)) f.runoff_lost += inches_over(d.surf_runoff + d.interflow, p.area);
            }
        }
        for (int n = 1; n <= m.ncellps; ++n) {
            f.point_sources += m.cellps(n).ps_added;
            f.withdrawals += m.cellps(n).ps_withdrawn;
        }
        // Reaches, their links to the outfall and their boundaries.
        for (int r = 1; r <= m.nreach; ++r) {
            f.rain += m.reach_day(r).rain_vol;
            f.evaporation += m.reach_day(r).evap_vol;
        }
        double outfall = 0.0;
        for (int l = 1; l <= m.nreachcon; ++l) {
            const reachcon_type& c = m.reachcon(l);
            // A link into reach 0 carries water to the outfall; a link out of reach 0 draws from
            // it. Only the net over all links counts.
            if (c.to_reach == 0) outfall += c.flow_sum;
            if (c.from_reach == 0) outfall -= c.flow_sum;
        }
        for (int n = 1; n <= m.nres; ++n) {
            const res_day_type& d = m.res_day(n);
            f.rain += d.rain_vol;
            f.evaporation += d.evap_vol;
            outfall += d.outfall_flow;
            // Spillway outflow always counts as out, not netted.
            f.outfall += d.emergency_outflow;
        }
        // A net draw from the outfall counts as boundary water in.
        add_signed(outfall, f.boundary_in, f.outfall);
        // Each boundary's summed flow counts as out when positive and as in when negative.
        for (int b = 1; b <= m.ntrans; ++b) add_signed(m.trans(b).bc_flow_sum, f.boundary_in, f.boundary_out);
        for (int n = 1; n <= m.nreachps; ++n) {
            f.point_sources += m.reachps(n).ps_added;
            f.withdrawals += m.reachps(n).ps_withdrawn;
        }
        return f;
    }

    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            if (!p.active) continue;
            const cell_day_type& d = m.cell_day(i, j);
            // Land holds no constituents: the runoff brings them.
            if (!runoff_goes_nowhere(m, p)) f.load_runoff += d.runoff_load(k);
            if (holds_canal(p)) {
                // A positive aquifer load counts as mass in, and a negative one as mass out.
                add_signed(-static_cast<double>(d.can_gw_load(k)), f.load_aquifer_in, f.load_aquifer_out);
                f.load_irrigation += d.can_irr_load(k);
                add_kinetics(d.can_kinetics, k, f);
            }
        }
    }
    for (int n = 1; n <= m.ncellps; ++n) {
        f.load_sources += m.cellps(n).ps_load_added(k);
        f.load_withdrawals += m.cellps(n).ps_load_withdrawn(k);
    }
    for (int r = 1; r <= m.nreach; ++r) {
        const reach_day_type& d = m.reach_day(r);
        add_signed(-static_cast<double>(d.gw_load(k)), f.load_aquifer_in, f.load_aquifer_out);
        add_kinetics(d.kinetics, k, f);
    }
    double outfall = 0.0;
    for (int l = 1; l <= m.nreachcon; ++l) {
        const reachcon_type& c = m.reachcon(l);
        if (c.to_reach == 0) outfall += c.load_sum(k);
        if (c.from_reach == 0) outfall -= c.load_sum(k);
    }
    for (int n = 1; n <= m.nres; ++n) {
        const res_day_type& d = m.res_day(n);
        // Reservoir outlet loads join the net outfall load; spillway loads go straight to
        // load_outfall.
        outfall += d.outfall_load(k);
        f.load_outfall += d.emergency_load(k);
        add_signed(-static_cast<double>(d.gw_load(k)), f.load_aquifer_in, f.load_aquifer_out);
        add_kinetics(d.kinetics, k, f);
    }
    // Water drawn from the outfall brings no mass.
    f.load_outfall += outfall;
    // Boundary loads are added as signed sums, so an inflowing boundary lowers load_outfall's
    // partner total load_boundary.
    for (int b = 1; b <= m.ntrans; ++b) f.load_boundary += m.trans(b).bc_load_sum(k);
    for (int n = 1; n <= m.nreachps; ++n) {
        f.load_sources += m.reachps(n).ps_load_added(k);
        f.load_withdrawals += m.reachps(n).ps_load_withdrawn(k);
    }
    return f;
}

// last_ is initialised from start_, which relies on start_ being declared first. Construct the
// balance before the first day runs.
BasinBalance::BasinBalance(const Model& m, int k) : k_(k), start_(basin_stores(m)), last_(start_) {}

double BasinBalance::add_day(const Model& m) {
    // The stores before this day are the snapshot taken after the previous day, or at
    // construction.
    const BasinStores before = last_;
    const BasinFlows day = basin_day_flows(m, k_);
    total_ += day;
    last_ = basin_stores(m);
    const double in = k_ == 0 ? day.water_in() : day.load_in();
    const double out = k_ == 0 ? day.water_out() : day.load_out();
    // For example, 100 in, 40 out and stores rising from 500 to 560 give a residual of 0.
    return in - out - (amount(last_) - amount(before));
}

std::string BasinBalance::summary() const {
    std::ostringstream s;
    s.precision(9);
    s << (k_ == 0 ? "water" : "constituent " + std::to_string(k_)) << ": entered " << entered() << ", left "
      << left() << ", change of stores " << change() << ", residual " << residual() << ", relative "
      << residual() / entered();
    return s.str();
}

std::string BasinBalance::paths() const {
    const BasinFlows& f = total_;
    std::ostringstream s;
    s.precision(6);
    if (k_ == 0)
        s << "in: rain " << f.rain << ", point sources " << f.point_sources << ", boundaries " << f.boundary_in
          << ", irrigation from outside " << f.irrigation_outside << "; out: evaporation " << f.evaporation
          << ", outfall " << f.outfall << ", boundaries " << f.boundary_out << ", withdrawals " << f.withdrawals
          << ", irrigation unapplied " << f.irrigation_lost << ", runoff to nowhere " << f.runoff_lost;
    else
        s << "in: runoff " << f.load_runoff << ", aquifer " << f.load_aquifer_in << ", point sources "
          << f.load_sources << ", formed " << f.load_formed << ", floors " << f.load_floored << "; out: outfall "
          << f.load_outfall << ", boundaries " << f.load_boundary << ", withdrawals " << f.load_withdrawals
          << ", canal irrigation " << f.load_irrigation << ", aquifer " << f.load_aquifer_out << ", settled "
          << f.load_settled << ", removed " << f.load_removed;
    return s.str();
}

}  // namespace tavo::test

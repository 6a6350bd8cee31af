// The whole basin's water and constituent balance, read from the model
// state: what the basin's stores hold, and what crossed the basin's
// boundary in the day as the model booked it. A run that creates or loses
// nothing has, day by day and over the run, entered - left = change of the
// stores.
#pragma once

#include <algorithm>
#include <string>

#include "core/array.h"

namespace tavo {
struct Model;
}

namespace tavo::test {

// Water (cu ft) and constituent mass (concentration x cu ft) that the
// basin holds, by store.
struct BasinStores {
    double land = 0.0;        // land storages of every active cell, pervious and impervious
    double canals = 0.0;      // canal water of every active canal cell
    double aquifer = 0.0;     // drainable water above the aquifer bottom
    double reaches = 0.0;     // reach water (of a two-layer reach, both layers in their shares)
    double reservoirs = 0.0;  // reservoir water
    Fixed1<double, 8> canal_mass;
    Fixed1<double, 8> reach_mass;
    Fixed1<double, 8> res_mass;

    double water() const { return land + canals + aquifer + reaches + reservoirs; }
    double mass(int k) const { return canal_mass(k) + reach_mass(k) + res_mass(k); }
};

BasinStores basin_stores(const Model& m);

// Water (cu ft) or mass of one constituent that crossed the basin's
// boundary in a day, by path; every amount is positive, in or out.
struct BasinFlows {
    // Water in.
    double rain = 0.0;            // on land, canals, reaches and reservoirs
    double point_sources = 0.0;   // added by reach and cell point sources
    double boundary_in = 0.0;     // through water-level boundaries and from the outfall
    double irrigation_outside = 0.0;
    // Water out.
    double evaporation = 0.0;     // ET of land, evaporation of canals, reaches and reservoirs
    double outfall = 0.0;         // links, structures and reservoir outlets to the outfall, spillways
    double boundary_out = 0.0;    // through water-level boundaries
    double withdrawals = 0.0;     // taken by reach and cell point sources
    double irrigation_lost = 0.0; // withdrawn for irrigation and never applied
    double runoff_lost = 0.0;     // runoff of cells whose flow path ends nowhere

    // Mass of one constituent in: runoff, the aquifer, point sources, what
    // the kinetics form (from other constituents, by growth, from the air)
    // and what their floors add; out: the outfall, boundaries, withdrawals,
    // canal irrigation water, the aquifer, what settles to the bed and what
    // the kinetics remove (decay, conversion into other constituents, to the
    // air). The kinetics book each process's amount on its own, never the
    // change of a concentration: a process that creates or destroys mass
    // leaves a residual.
    double load_runoff = 0.0;
    double load_aquifer_in = 0.0;
    double load_sources = 0.0;
    double load_formed = 0.0;
    double load_floored = 0.0;
    double load_outfall = 0.0;
    double load_boundary = 0.0;
    double load_withdrawals = 0.0;
    double load_irrigation = 0.0;
    double load_aquifer_out = 0.0;
    double load_settled = 0.0;
    double load_removed = 0.0;

    double water_in() const { return rain + point_sources + boundary_in + irrigation_outside; }
    double water_out() const {
        return evaporation + outfall + boundary_out + withdrawals + irrigation_lost + runoff_lost;
    }
    double load_in() const { return load_runoff + load_aquifer_in + load_sources + load_formed + load_floored; }
    double load_out() const {
        return load_outfall + load_boundary + load_withdrawals + load_irrigation + load_aquifer_out + load_settled +
               load_removed;
    }
    BasinFlows& operator+=(const BasinFlows& o);
};

// The day's flows of water (k = 0) or of constituent k, from the day
// totals of the day the model has just run.
BasinFlows basin_day_flows(const Model& m, int k);

// A running balance of water (k = 0) or of constituent k from a start
// snapshot: add_day after every day, then compare.
class BasinBalance {
public:
    BasinBalance(const Model& m, int k);
    // Books the day just run; returns the day's residual (entered - left -
    // change of the stores).
    double add_day(const Model& m);
    const BasinFlows& flows() const { return total_; }
    double entered() const { return k_ == 0 ? total_.water_in() : total_.load_in(); }
    double left() const { return k_ == 0 ? total_.water_out() : total_.load_out(); }
    double change() const { return amount(last_) - amount(start_); }
    double residual() const { return entered() - left() - change(); }
    // "entered ... left ... change ... residual ... relative" for a report,
    // and the amounts of every path in and out.
    std::string summary() const;
    std::string paths() const;

private:
    double amount(const BasinStores& s) const { return k_ == 0 ? s.water() : s.mass(k_); }
    int k_;
    BasinStores start_;
    BasinStores last_;
    BasinFlows total_;
};

}  // namespace tavo::test

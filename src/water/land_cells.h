// The work of the land pass of a sub-step (land_step) on one cell, which it
// takes through all of it at once: the pervious balance with its surface
// routing, the impervious balance, and the blending of the two.
//
// The balances read their parameters from a cell_lstep_type, the cell's
// compact copy of them; the storage-outflow table of a cell routed by table
// stays in its land record.
#pragma once

#include "core/cell_types.h"

namespace tavo {

struct InterflowFractions {
    float store = 0.0f;   // share of the interflow storage released in a step
    float inflow = 0.0f;  // share of the step's interflow inflow released in the same step
};

// The release fractions of the interflow store from its daily recession
// constant, in float arithmetic.
InterflowFractions interflow_fractions(float recess, float dt_hours);

// Recomputing the fractions for every cell costs a log and an exp; cells
// mostly share a few recession constants, so the last one is kept for the
// duration of one pass over cells. Same inputs, same float results. One
// cache per thread.
class InterflowFractionCache {
public:
    explicit InterflowFractionCache(float dt_hours) : dt_hours_(dt_hours) {}
    const InterflowFractions& get(float recess) {
        if (!valid_ || recess != recess_) {
            fractions_ = interflow_fractions(recess, dt_hours_);
            recess_ = recess;
            valid_ = true;
        }
        return fractions_;
    }

private:
    float dt_hours_;
    bool valid_ = false;
    float recess_ = 0.0f;
    InterflowFractions fractions_;
};

// Copies the parameters of both balances from the cell's records into its
// compact view (the day's values, pet and irr_nsteps, and the interflow
// fractions are set by the caller).
void gather_land_step_params(const cell_par_type& cp, const cell_land_type& cl, cell_lstep_type& v);

// One sub-step of the pervious balance of an active cell: from the supply
// and pet_step of cst, it updates the storages of cs and sets the surface
// outflow, interflow, percolation and ET of cst (inches). table: the cell's
// land record, read only for a storage-outflow table.
void pervious_cell(const cell_lstep_type& cl, const cell_land_type& table, cell_state_type& cs,
                   cell_step_type& cst, double dt_hours);

// Routes potential surface water S (in) of a cell over the sub-step of
// dt_hours: storage holds the cell's surface detention at the start of the
// step on entry and the storage left on return; outflow is the surface
// outflow. cl gives the routing method and the equation's coefficients,
// table the storage-outflow table.
void proute(const cell_lstep_type& cl, const cell_land_type& table, double dt_hours, double S, double& storage,
            double& outflow);

// One sub-step of the impervious balance of a cell with an impervious share,
// from supply_imp and pet_imp of cst: updates ret_store and surs_imp and
// sets surf_out_imp and evap_imp (inches).
void impervious_cell(const cell_lstep_type& cl, cell_state_type& cs, cell_step_type& cst);

// Blends the pervious and impervious results of an active cell's step by its
// impervious fraction f, adds them to the land pass's day totals d (inches)
// and turns them into feet; percolation recharges the aquifer.
void blend_land_cell(float f, cell_step_type& c, cell_lday_type& d);

}  // namespace tavo

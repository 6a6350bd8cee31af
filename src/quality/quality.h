// Water quality: runoff and groundwater concentrations, decay and kinetics.
#pragma once

namespace tavo {

struct Model;

// init_advanced
void init_advanced(Model&);
// gw_wq
void grndwaterconc(Model&);
// update_runoff_wq
// The day's three random runoff-quality factors.
void draw_runoff_factors(Model&);
// The runoff quality routine of the run's mode.
void runoff_quality(Model&);
void runoff_wqual(Model&);
void runoff_adv_wqual(Model&, float, float, float);
void runoff_wqual_buwo(Model&);
void runoff_adv_wqual_buwo(Model&, float, float, float);
// step_kinetics: basic decay, or the advanced kinetics in the build's order
void step_kinetics(Model&);
// basicwq
void decaybasic(Model&);
// adv_kin_canals
void advancedwq_canals(Model&);
// adv_kin
void advancedwq(Model&);
// adv_kin2
void advancedllwq(Model&);

}  // namespace tavo

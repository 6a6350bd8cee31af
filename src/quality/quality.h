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
// The runoff concentrations of the step of every active cell, basic or
// advanced (with the day's random factors of nitrogen, phosphorus and
// CBOD); the month's values and the day's factors are taken on the day's
// first sub-step (step_of_day 0 or 1) and stand for the rest of the day.
void runoff_wqual(Model&);
void runoff_adv_wqual(Model&, float mult_n, float mult_p, float mult_c);
// The build-up and removal forms, which take the place of the two above
// when buwo_runoff is set (the run keeps it off).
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

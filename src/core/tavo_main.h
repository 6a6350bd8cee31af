#pragma once

namespace tavo {
struct Model;

// The whole run: project directory from the command line, start-up, the day
// loop and the end-of-run files. Returns the process exit status: 0 for a
// normal end, non-zero when the run was stopped by an error or a check, or
// when a forcing series ended before the start date.
int tavo_main(Model& m, int argc, const char* const* argv);

// The pieces of the run, in their order.
void start_up(Model& m);
// Reads the day's forcing; false when the run ends (a series ended or the
// day is after the end date).
bool start_of_day(Model& m);
void daily_resets(Model& m);
void once_a_day(Model& m);
// Sub-step s of hour h.
void substep(Model& m, int h, int s);
// Blends the pervious and impervious results of the sub-step by the
// impervious fraction, adds them to the day totals, turns them into feet and
// adds percolation to the recharge.
void blend_land_fluxes(Model& m);
void end_of_day(Model& m);
void day_loop(Model& m);
void end_of_run(Model& m);
}  // namespace tavo

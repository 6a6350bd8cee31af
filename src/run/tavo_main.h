// The run driver: start-up, the day loop with its sub-steps, and the end of
// the run, each a list of calls to the subsystems in their fixed order.
#pragma once

#include <functional>

namespace tavo {
struct Model;

// The whole run: project directory from the command line, start-up, the day
// loop and the end-of-run files. Returns the process exit status (see
// core/errors.h). A first argument --help or -h prints the usage text
// instead, and nothing is read or written.
int tavo_main(Model& m, int argc, const char* const* argv);
// Runs `body` and turns the way it ends into the exit status: its own
// result, or the status of the error that ended it (the message goes to the
// error stream); the run's output files are closed either way, and one
// that could not be written whole turns a normal end into an output error.
int run_guarded(Model& m, const std::function<int()>& body);

// The pieces of the run, in their order.
// Start-up: every input is read and checked first, the first day's forcing
// records included, so that a run that cannot start leaves the previous
// run's outputs as they were; only then are the outputs opened. The
// flow-path check runs with the outputs, since its report goes there: a
// closed path stops the run after the start-up check files and before the
// daily files.
void start_up(Model& m);
void read_start_up_inputs(Model& m);
void open_outputs(Model& m);
// One simulated day; false when the run ends instead (a forcing series
// ended, or the day is after the end date), with nothing of that day done.
bool run_day(Model& m);
// The morning of a day: the once-a-day routines before the sub-steps.
void once_a_day(Model& m);
// Sub-step s of hour h.
void substep(Model& m, int h, int s);
void end_of_day(Model& m);
void day_loop(Model& m);
void end_of_run(Model& m);
}  // namespace tavo

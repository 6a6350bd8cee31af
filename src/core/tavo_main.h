#pragma once

namespace tavo {
struct Model;
// The whole run: project directory from the command line, start-up, the day
// loop and the end-of-run files. Returns the process exit status: 0 for a
// normal end, non-zero when the run was stopped by an error or a check.
int tavo_main(Model& m, int argc, const char* const* argv);
}  // namespace tavo

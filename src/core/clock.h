// The model clock: the current day (year, month, day, its Julian day number
// and date text) and the sub-step within it (step_of_day, hour_of_day), in
// the shared model state. The driver advances it; the daily forcing gives
// each day its date.
#pragma once

namespace tavo {

struct Model;

// Start-up: date_text becomes the day before the start date, the date of
// the start state (the initial lines of the cell files carry it).
void stamp_day_before_start(Model& m);
// A new day whose date year, month and day hold (the evaporation record's):
// its Julian day number jd, and the date text.
void set_day_date(Model& m, int jd);
// The new day stands before its first sub-step while its once-a-day work
// runs.
void start_day_steps(Model& m);
// The clock at the start of sub-step s of hour h (both from 1).
void advance_step_clock(Model& m, int h, int s);
// The hour of the day at which sub-step s of hour h (both from 1) starts.
float step_hour(const Model& m, int h, int s);

}  // namespace tavo

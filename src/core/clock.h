// The model clock: the current day (year, month, day, its Julian day number
// and date text) and the sub-step within it (step_of_day, hour_of_day), in
// the shared model state. Nothing else writes these fields: the driver
// moves the sub-steps on, and the daily forcing hands each new day's date
// to set_day_date once the whole day is read.
#pragma once

namespace tavo {

struct Model;

// Start-up: date_text becomes the day before the start date, the date of
// the start state (the initial lines of the cell files carry it).
void stamp_day_before_start(Model& m);
// A new day, of Julian day number jd (the evaporation record's date):
// year, month, day, julian_day and the date text follow from it.
void set_day_date(Model& m, int jd);
// The new day stands before its first sub-step while its once-a-day work
// runs.
void start_day_steps(Model& m);
// The clock at the start of sub-step s of hour h (both from 1).
void advance_step_clock(Model& m, int h, int s);
// The hour of the day at which sub-step s of hour h (both from 1) starts.
float step_hour(const Model& m, int h, int s);

}  // namespace tavo

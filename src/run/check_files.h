// The driver's own files: the three daily check files and the progress line
// on the console.
#pragma once

namespace tavo {

struct Model;

// check_stage_and_conc.csv in the working folder, without a header.
void open_stage_check_file(Model& m);
// output/CHK_irrigationflows2.csv and output/CHK_irrigationflows.csv with
// their header lines.
void open_irrigation_check_files(Model& m);
// The day's line of each check file.
void write_daily_check_lines(Model& m);
// " finished :" with the date, the last routing sub-step and the largest
// number of transport sub-steps of the day.
void write_progress_line(Model& m);

}  // namespace tavo

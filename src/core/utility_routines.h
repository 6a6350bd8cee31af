// Shared small routines: the banner, calendar dates and Julian day numbers,
// the date text of the daily files, the clock as messages name it, the
// start/end date parser, the end-of-run
// test, the land-use class of a flux code and oxygen saturation.
#pragma once

#include <string>

namespace tavo {

struct Model;
class ListReader;

void write_banner(Model& m);

// Julian day number of a calendar date (1 January 2000 is 2451545).
int cal_to_jd(int year, int month, int day);
void jd_to_cal(int jd, int& year, int& month, int& day);
// The years a date may name: every record a run can meet, and far inside
// the range where the day-number arithmetic holds in 32-bit integers.
inline constexpr int kFirstYear = 1;
inline constexpr int kLastYear = 9999;
// True when (year, month, day) names a day of the calendar of those years
// (31 April and 29 February 2001 do not). The year is tested before any
// arithmetic, so any integers may be passed.
bool is_calendar_date(int year, int month, int day);
// Ends the run, naming the file and line of the record that `r` read last,
// when (year, month, day) is no date of the calendar; `layout` says how the
// record gives its date (as "year, month, day").
void check_record_date(const ListReader& r, int year, int month, int day, const std::string& layout);

// "MM/DD/YYYY " for the date.
std::string date_text_of(int year, int month, int day);
// "MM/DD/YYYY" for messages: the date, and the date of a Julian day number.
std::string date_of(int year, int month, int day);
std::string date_of_jd(int jd);
// Sets m.date_text.
void idatef(Model& m, int year, int month, int day);

// The time of day `seconds` after midnight: "04:30", or "04:30:12.5" off
// the minute (tenths of a second, rounded down).
std::string time_of_day_text(double seconds);
// The half-hour step the clock stands in: "step 10 of 48 (04:30 to 05:00)
// of 01/01/2001".
std::string step_text(const Model& m);
// When the run stands, for the message of a stop: "in " and the step text
// within a step, "at the start of 01/01/2001" while a day is set up before
// its first step, and "at start-up" before the first day.
std::string when_text(const Model& m);

// Parses "m/d/yyyy"-style start and end texts. Month and day keep their old
// values when the slashes are not where a one- or two-digit month and day
// put them.
void initdates(const std::string& start, const std::string& end, int& start_year, int& start_month,
               int& start_day, int& end_year, int& end_month, int& end_day);
int getvalue(char c);

// 1 when (year, month, day) is after the end date, else 0.
int checkfinish(int year, int day, int month, int end_year, int end_day, int end_month);

// Dissolved-oxygen saturation, mg/l, of water at t degrees Celsius.
float dosat(float t);

}  // namespace tavo

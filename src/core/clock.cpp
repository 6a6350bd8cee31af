// The model clock: the day's date and the sub-step within the day.
#include "core/clock.h"

#include "core/model.h"
#include "core/utility_routines.h"

namespace tavo {

void stamp_day_before_start(Model& m) {
    int y = 0, mo = 0, d = 0;
    // Stepping back one Julian day number, not one calendar day field, lets the day before a
    // month's or year's first day come out right.
    jd_to_cal(cal_to_jd(m.start_year, m.start_month, m.start_day) - 1, y, mo, d);
    idatef(m, y, mo, d);
}

void set_day_date(Model& m, int jd) {
    m.jd = jd;
    m.julian_day = static_cast<float>(m.jd);
    jd_to_cal(jd, m.year, m.month, m.day);
    idatef(m, m.year, m.month, m.day);
}

void start_day_steps(Model& m) { m.step_of_day = 0; }

void advance_step_clock(Model& m, int h, int s) {
    // step_of_day was reset to 0 by start_day_steps, so the day's first sub-step makes it 1.
    m.hour_of_day = step_hour(m, h, s);
    m.step_of_day += 1;
}

float step_hour(const Model& m, int h, int s) {
    // For example, h = 3, s = 2 and dt_hours2 = 0.5 give 2 + 0.5 = 2.5.
    return static_cast<float>(h - 1) + static_cast<float>(s - 1) * m.dt_hours2;
}

}  // namespace tavo

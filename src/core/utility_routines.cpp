// Shared small routines (core/utility_routines.h): the banner, calendar
// dates and Julian day numbers, the date texts, the parser of the start and
// end dates, the end-of-run test and the oxygen saturation.
#include "core/utility_routines.h"

#include <cmath>
#include <cstring>

#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"

namespace tavo {

// Prints the fixed banner block between blank console lines.
void write_banner(Model& m) {
    static const char* const lines[] = {
        "*****************************************************",
        "*****************************************************",
        "***    Brenlow                                    ***",
        "***                Tavo Version 7.0               ***",
        "***              Build Date 08/15/15              ***",
        "*****************************************************",
        "*****************************************************",
    };
    say_empty(m);
    for (const char* l : lines) say(m, l);
    say_empty(m);
    say_empty(m);
}

// Fliegel and Van Flandern; every division truncates toward zero.
int cal_to_jd(int year, int month, int day) {
    // Month − 14 over 12 truncates, so a is −1 for January and February and 0 otherwise, which
    // counts those two months as the end of the previous year. Example: 1 January 2000 gives
    // 2451545.
    const int a = (month - 14) / 12;
    return day - 32075 + 1461 * (year + 4800 + a) / 4 + 367 * (month - 2 - 12 * a) / 12 -
           3 * ((year + 4900 + a) / 100) / 4;
}

void jd_to_cal(int jd, int& year, int& month, int& day) {
    // The exact inverse of cal_to_jd on the same truncating arithmetic. For example, 2451544 gives
    // 31 December 1999.
    int l = jd + 68569;
    const int n = 4 * l / 146097;
    l = l - (146097 * n + 3) / 4;
    const int i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const int j = 80 * l / 2447;
    day = l - 2447 * j / 80;
    l = j / 11;
    month = j + 2 - 12 * l;
    year = 100 * (n - 49) + i + l;
}

bool is_calendar_date(int year, int month, int day) {
    // The year range is checked before the arithmetic. A valid-looking but impossible date such as
    // 31 April converts to 1 May, and the round trip then fails to match.
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31) return false;
    int y = 0, mo = 0, d = 0;
    jd_to_cal(cal_to_jd(year, month, day), y, mo, d);
    return y == year && mo == month && d == day;
}

void check_record_date(const ListReader& r, int year, int month, int day, const std::string& layout) {
    if (is_calendar_date(year, month, day)) return;
    const std::string date = "the date " + std::to_string(month) + "/" + std::to_string(day) + "/" +
                             std::to_string(year) + " (" + layout + ")";
    // An out-of-range year is reported with its own message before the general calendar message.
    if (year < kFirstYear || year > kLastYear)
        r.fail(date + " has a year outside " + std::to_string(kFirstYear) + " to " + std::to_string(kLastYear));
    r.fail(date + " is not a calendar date");
}

std::string date_text_of(int year, int month, int day) {
    std::string s;
    s.reserve(11);
    // Pads one-digit months and days with a leading zero. For example, 3, 7, 2001 gives
    // "03/07/2001 ", with a trailing space that date_of removes.
    s += month < 10 ? "0" + fmt_i(month, 1) : fmt_i(month, 2);
    s += '/';
    s += day < 10 ? "0" + fmt_i(day, 1) : fmt_i(day, 2);
    s += '/';
    s += fmt_i(year, 4);
    s += ' ';
    return s;
}

std::string date_of(int year, int month, int day) {
    std::string s = date_text_of(year, month, day);
    s.pop_back();
    return s;
}

std::string date_of_jd(int jd) {
    int y = 0, mo = 0, d = 0;
    jd_to_cal(jd, y, mo, d);
    return date_of(y, mo, d);
}

void idatef(Model& m, int year, int month, int day) { m.date_text = date_text_of(year, month, day); }

std::string time_of_day_text(double seconds) {
    // The small addition keeps a value such as 16212.5 from flooring to one tenth less. 16212.5 s
    // gives 162125 tenths, so 270 minutes with 125 tenths left over, which is "04:30:12.5".
    const long tenths = static_cast<long>(std::floor(seconds * 10.0 + 1.0e-6));
    const long minutes = tenths / 600, rest = tenths % 600;
    auto two = [](long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::string s = two(minutes / 60) + ":" + two(minutes % 60);
    if (rest != 0) s += ":" + two(rest / 10) + (rest % 10 != 0 ? "." + std::to_string(rest % 10) : "");
    return s;
}

std::string step_text(const Model& m) {
    // Example: step 10 with dt_seconds 1800 starts at 16200 s, giving "04:30 to 05:00".
    const double start = static_cast<double>(m.step_of_day - 1) * m.dt_seconds;
    return "step " + std::to_string(m.step_of_day) + " of " + std::to_string(m.steps_per_day) + " (" +
           time_of_day_text(start) + " to " + time_of_day_text(start + m.dt_seconds) + ") of " +
           std::string(rtrim(m.date_text));
}

std::string when_text(const Model& m) {
    // The step takes precedence, then jd, which is 0 until start_of_day sets the first date.
    if (m.step_of_day > 0) return "in " + step_text(m);
    if (m.jd == 0) return "at start-up";
    return "at the start of " + std::string(rtrim(m.date_text));
}

// Any character outside '1' to '9', including blanks, counts as 0. That also gives '0' its value.
int getvalue(char c) { return (c >= '1' && c <= '9') ? c - '0' : 0; }

namespace {

// One date text: month and day by the positions of the first and last slash,
// the year from the four characters after the last slash.
void parse_date(const std::string& text, int& year, int& month, int& day) {
    auto ch = [&](int k) -> char {  // k counts from 1; blank past the end
        return (k >= 1 && k <= static_cast<int>(text.size())) ? text[static_cast<std::size_t>(k - 1)] : ' ';
    };
    auto d = [&](int k) { return getvalue(ch(k)); };
    const std::size_t first = text.find('/');
    const std::size_t last = text.rfind('/');
    const int p1 = first == std::string::npos ? 0 : static_cast<int>(first) + 1;
    const int p2 = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
    // Positions are 1-based. For "1/5/2015" the first slash is at 2 and the last at 4, so month is
    // 1, day is 5, and the year comes from positions 5 to 8. Other slash layouts leave month and
    // day untouched.
    if (p1 == 2) {
        month = d(1);
        if (p2 == 4) day = d(3);
        if (p2 == 5) day = 10 * d(3) + d(4);
    } else if (p1 == 3) {
        month = 10 * d(1) + d(2);
        if (p2 == 5) day = d(4);
        if (p2 == 6) day = 10 * d(4) + d(5);
    }
    year = 1000 * d(p2 + 1) + 100 * d(p2 + 2) + 10 * d(p2 + 3) + d(p2 + 4);
}

}  // namespace

void initdates(const std::string& start, const std::string& end, int& start_year, int& start_month,
               int& start_day, int& end_year, int& end_month, int& end_day) {
    parse_date(start, start_year, start_month, start_day);
    parse_date(end, end_year, end_month, end_day);
}

int checkfinish(int year, int day, int month, int end_year, int end_day, int end_month) {
    // Compares year, then month, then day, so only a date after the end date returns 1; the end
    // date itself returns 0.
    if (year != end_year) return year > end_year ? 1 : 0;
    if (month != end_month) return month > end_month ? 1 : 0;
    return day > end_day ? 1 : 0;
}

// Quadratic fit in t. For example, 20 °C gives 14.38 − 6.508 + 1.28 = 9.152 mg/l.
float dosat(float t) { return 14.38f - 0.3254f * t + 0.0032f * t * t; }

}  // namespace tavo

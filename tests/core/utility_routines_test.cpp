/*
 * Tests the date arithmetic on Julian day numbers, the checks of calendar dates in input records,
 * the date and clock texts used in messages, the parsing of start and end dates, and the
 * end-of-run comparison. It then tests dosat, the console banner and the uniform random generator.
 * Dates are checked at known points and also by walking every day of the years 1 to 9999, so
 * cal_to_jd and jd_to_cal must agree everywhere in that range.
 */
#include "core/utility_routines.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "core/errors.h"
#include "core/init_numerics.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/random.h"
#include "test_support.h"

namespace tavo {
namespace {

TEST(Dates, JulianDayNumbers) {
    EXPECT_EQ(cal_to_jd(2000, 1, 1), 2451545);
    int y, m, d;
    // The day before 1 March is the last day of February: the 29th in 2000, a leap year as a
    // multiple of 400, and the 28th in 1900.
    jd_to_cal(cal_to_jd(2000, 3, 1) - 1, y, m, d);
    EXPECT_EQ(y, 2000);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(d, 29);
    jd_to_cal(cal_to_jd(1900, 3, 1) - 1, y, m, d);  // 1900 is no leap year
    EXPECT_EQ(d, 28);
    jd_to_cal(cal_to_jd(2001, 1, 1) - 1, y, m, d);
    EXPECT_EQ(y, 2000);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(d, 31);
}

TEST(Dates, RoundTripOverEveryDayOfYearsOneTo9999) {
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Starting from the number of 1 January of year 1, each following day must get the next
    // number, so no day is skipped or counted twice.
    int expected_jd = cal_to_jd(1, 1, 1);
    for (int year = 1; year <= 9999; ++year) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        for (int month = 1; month <= 12; ++month) {
            const int n = mdays[month - 1] + (month == 2 && leap ? 1 : 0);
            for (int day = 1; day <= n; ++day) {
                const int jd = cal_to_jd(year, month, day);
                ASSERT_EQ(jd, expected_jd++) << year << "-" << month << "-" << day;
                int y, m, d;
                jd_to_cal(jd, y, m, d);
                ASSERT_TRUE(y == year && m == month && d == day) << year << "-" << month << "-" << day;
            }
        }
    }
}

// Years outside 1 to 9999 are refused before any day-number arithmetic,
// which would overflow for the largest integers; within them the calendar
// decides.
TEST(Dates, CalendarDatesOfTheYearsOneTo9999) {
    const struct {
        int y, mo, d;
        bool date;
    } cases[] = {
        {1, 1, 1, true},           {9999, 12, 31, true},         {2000, 2, 29, true},
        {2001, 2, 29, false},      {2000, 4, 31, false},         {2000, 13, 1, false},
        {2000, 0, 1, false},       {2000, 1, 0, false},          {0, 12, 31, false},
        {-4713, 1, 1, false},      {10000, 1, 1, false},         {2000000000, 1, 1, false},
        {INT_MAX, 12, 31, false},  {INT_MIN, 1, 1, false},       {2000, INT_MAX, INT_MIN, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_calendar_date(c.y, c.mo, c.d), c.date) << c.y << "-" << c.mo << "-" << c.d;
        ListReader r = ListReader::from_text("s.csv", "y,m,d\n1,1,1\n");
        r.skip();
        r.skip();
        const std::string error =
            test::error_of<InputError>([&] { check_record_date(r, c.y, c.mo, c.d, "year, month, day"); });
        // Messages write the date as month/day/year without padding, e.g. 2/29/2001.
        const std::string date = std::to_string(c.mo) + "/" + std::to_string(c.d) + "/" + std::to_string(c.y);
        // A year in range with an impossible month or day is "not a calendar date". A year out of
        // range, INT_MAX and INT_MIN included, gets its own message instead.
        if (c.date)
            EXPECT_EQ(error, "no error");
        else if (c.y >= 1 && c.y <= 9999)
            EXPECT_EQ(error, "s.csv line 2: the date " + date + " (year, month, day) is not a calendar date");
        else
            EXPECT_EQ(error, "s.csv line 2: the date " + date + " (year, month, day) has a year outside 1 to 9999");
    }
}

TEST(Dates, DateText) {
    // Month and day are padded to two digits and a blank follows the year. idatef stores the same
    // text in m.date_text.
    EXPECT_EQ(date_text_of(2000, 7, 4), "07/04/2000 ");
    EXPECT_EQ(date_text_of(1999, 12, 31), "12/31/1999 ");
    Model m;
    idatef(m, 2000, 1, 5);
    EXPECT_EQ(m.date_text, "01/05/2000 ");
}

// The clock as the messages of a stop name it: the time of day of a
// moment, the half-hour step, and where the run stands.
TEST(Dates, ClockTexts) {
    struct Time {
        double seconds;
        const char* text;
    } times[] = {{0.0, "00:00"},       {1800.0, "00:30"},       {86400.0, "24:00"},
                 {17434.56, "04:50:34.5"}, {17460.0, "04:51"}, {3601.0, "01:00:01"}};
    // Whole minutes print as hh:mm and other times add seconds. For example, 17434.56 s is 4 h 50
    // min 34.56 s, shown as 04:50:34.5, and 86400 s prints as 24:00.
    for (const Time& t : times) EXPECT_EQ(time_of_day_text(t.seconds), t.text) << t.seconds;

    Model m;
    init_timesteps(m);
    // Before a date is set the text says start-up; with a date but before a step is set, it names
    // the start of that day.
    EXPECT_EQ(when_text(m), "at start-up");
    m.jd = cal_to_jd(2001, 1, 1);
    idatef(m, 2001, 1, 1);
    EXPECT_EQ(when_text(m), "at the start of 01/01/2001");
    m.step_of_day = 10;
    // Step 10 of the 48 half-hour steps begins after 9 steps, or 270 minutes, so it runs from
    // 04:30 to 05:00.
    EXPECT_EQ(step_text(m), "step 10 of 48 (04:30 to 05:00) of 01/01/2001");
    EXPECT_EQ(when_text(m), "in step 10 of 48 (04:30 to 05:00) of 01/01/2001");
    m.step_of_day = 48;
    EXPECT_EQ(step_text(m), "step 48 of 48 (23:30 to 24:00) of 01/01/2001");
}

TEST(Dates, InitdatesLayouts) {
    struct {
        const char* text;
        int y, m, d;
    } cases[] = {
        {"1/5/2000", 2000, 1, 5},   {"01/05/2000", 2000, 1, 5}, {"1/05/2000", 2000, 1, 5},
        {"01/5/2000", 2000, 1, 5},  {"12/31/1999", 1999, 12, 31}, {"1/5/99", 9900, 1, 5},
        {"2005", 2005, 77, 88},  // no slash: month and day keep their values
    };
    for (const auto& c : cases) {
        // Month and day start at 77 and 88 so that a layout which sets neither shows through. The
        // same text is passed for the start and end dates, so both are checked.
        int sy = 0, sm = 77, sd = 88, ey = 0, em = 77, ed = 88;
        initdates(c.text, c.text, sy, sm, sd, ey, em, ed);
        EXPECT_EQ(sy, c.y) << c.text;
        EXPECT_EQ(sm, c.m) << c.text;
        EXPECT_EQ(sd, c.d) << c.text;
        EXPECT_EQ(ey, c.y) << c.text;
    }
    // getvalue gives the value of a digit character and 0 for a blank or a letter.
    EXPECT_EQ(getvalue('7'), 7);
    EXPECT_EQ(getvalue('0'), 0);
    EXPECT_EQ(getvalue(' '), 0);
    EXPECT_EQ(getvalue('x'), 0);
}

TEST(Dates, Checkfinish) {
    // Arguments: year, day, month of the date, then of the end date.
    EXPECT_EQ(checkfinish(2000, 15, 3, 2000, 15, 3), 0);
    // As these cases show, the result is 1 once the date is past the end date, comparing year,
    // then month, then day, and 0 on or before it.
    EXPECT_EQ(checkfinish(2000, 16, 3, 2000, 15, 3), 1);
    EXPECT_EQ(checkfinish(2000, 1, 4, 2000, 15, 3), 1);   // later month, smaller day
    EXPECT_EQ(checkfinish(2001, 1, 1, 2000, 31, 12), 1);  // later year
    EXPECT_EQ(checkfinish(2000, 31, 1, 2000, 1, 2), 0);
}

TEST(Utilities, Dosat) {
    EXPECT_FLOAT_EQ(dosat(0.0f), 14.38f);
    EXPECT_NEAR(dosat(20.0f), 9.152f, 1e-5f);
}

TEST(Utilities, BannerIsSevenFramedLines) {
    std::ostringstream out;
    Model m(tavo_behaviours(), out);
    write_banner(m);
    const std::string expected = test::kBanner;
    EXPECT_EQ(out.str(), expected);
    std::istringstream lines(out.str());
    std::string line;
    // The first line read is skipped before the seven framed lines.
    std::getline(lines, line);
    for (int k = 0; k < 7; ++k) {
        std::getline(lines, line);
        EXPECT_EQ(line.size(), 54u);  // the list-style blank and 53 characters
    }
}

TEST(Random, FirstDrawsOfTheRun) {
    UniformRandom r;
    // The first four draws of a new generator are fixed values.
    EXPECT_NEAR(r.next(), 3.920868e-7f, 1e-12f);
    EXPECT_NEAR(r.next(), 0.02548044f, 1e-8f);
    EXPECT_NEAR(r.next(), 0.3525161f, 1e-7f);
    EXPECT_NEAR(r.next(), 0.6669145f, 1e-7f);
    // Two generators give the same sequence, and every draw lies strictly between 0 and 1.
    UniformRandom a, b;  // never reseeded: every generator gives the same sequence
    for (int k = 0; k < 1000; ++k) {
        float u = a.next();
        ASSERT_EQ(u, b.next());
        ASSERT_GT(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
}

}  // namespace
}  // namespace tavo

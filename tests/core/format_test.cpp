/*
 * Checks the text formatters against exact expected strings: an exponent field appended to a line,
 * integer and fixed-point fields, float text that reads back unchanged, list-style lines,
 * comma-ended daily lines, and padding and trimming of text.
 */
#include "core/format.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <vector>

namespace tavo {
namespace {

// Every field is 15 characters wide and holds a seven-digit mantissa between 0.1 and 1. When the
// exponent has three digits, as for 1.0e100 giving +101, the exponent takes the place of the E.
// NaN and the infinities are right-aligned words.
TEST(Format, ExponentFieldOfFifteen) {
    struct {
        double v;
        const char* s;
    } cases[] = {
        {1.5, "  0.1500000E+01"},
        {0.0, "  0.0000000E+00"},
        {-0.5, " -0.5000000E+00"},
        {static_cast<float>(0.99999999), "  0.1000000E+01"},  // the float is 1.0
        {0.99999999, "  0.1000000E+01"},                      // rounding carries into the exponent
        {static_cast<float>(123456.78), "  0.1234568E+06"},
        {1.0e-5, "  0.1000000E-04"},
        {-9.87654321e12, " -0.9876543E+13"},
        {static_cast<float>(3.4e38), "  0.3400000E+39"},
        {1.0e100, "  0.1000000+101"},
        {std::numeric_limits<double>::quiet_NaN(), "            NaN"},
        {-std::numeric_limits<double>::infinity(), "      -Infinity"},
    };
    for (const auto& c : cases) {
        // The field goes after what the line holds already.
        std::string line = "01/02/2000 ,";
        append_e(line, c.v);
        EXPECT_EQ(line, "01/02/2000 ," + std::string(c.s)) << c.v;
    }
}

TEST(Format, IntegerAndFixedFields) {
    EXPECT_EQ(fmt_i(5, 2), " 5");
    EXPECT_EQ(fmt_i(2000, 4), "2000");
    // A value too wide for its field fills the whole width with asterisks, so 12345 in 4 gives
    // ****.
    EXPECT_EQ(fmt_i(12345, 4), "****");
    EXPECT_EQ(fmt_i(-3, 3), " -3");
    EXPECT_EQ(fmt_f(40.0, 12, 1), "        40.0");
    EXPECT_EQ(fmt_f(0.04, 6, 1), "   0.0");
    EXPECT_EQ(fmt_f(0.25, 5, 2), " 0.25");
    EXPECT_EQ(fmt_f(123456.0, 5, 1), "*****");
}

TEST(Format, ShortestReadsBackTheSameValue) {
    EXPECT_EQ(shortest(40.0f), "40.0");
    EXPECT_EQ(shortest(0.1f), "0.1");
    EXPECT_EQ(shortest(0.1), "0.1");
    // These values have no short decimal form, so each is checked by reading its text back with
    // stof.
    for (float v : {1.0f / 3.0f, 1.0e-7f, 123456.78f, -2.5e30f}) {
        EXPECT_EQ(std::stof(shortest(v)), v);
    }
}

TEST(Format, ListStyleLine) {
    EXPECT_EQ((ListLine() << "solar_unit = " << 11).str(), " solar_unit =           11");
    EXPECT_EQ((ListLine() << "a" << "b").str(), " ab");
    EXPECT_EQ((ListLine() << 1 << 2 << "x" << true << false).str(),
              "            1           2 x T F");
    EXPECT_EQ((ListLine() << 2.5f).str(), "              2.5");
    EXPECT_EQ((ListLine() << "elev" << 0.1f).str().size(), 1u + 4u + 16u);
}

// Daily time-series line: the date, then every value and a comma after it,
// the last included; single precision decides the digits (0.1f is
// 0.100000001..., printed as 0.1).
TEST(Format, DailyLine) {
    std::ostringstream f;
    const std::vector<float> values = {1.5f, 0.0f, -0.5f, 0.1f};
    write_daily_line(f, "01/02/2000 ", values);
    write_daily_line(f, "01/03/2000 ", {});
    EXPECT_EQ(f.str(),
              "01/02/2000 ,  0.1500000E+01,  0.0000000E+00, -0.5000000E+00,  0.1000000E+00,\n"
              "01/03/2000 ,\n");
}

TEST(Format, FitAndTrim) {
    // fit cuts longer text and pads shorter text with blanks to exactly the width.
    EXPECT_EQ(fit("Surface_Runoff", 11), "Surface_Run");
    EXPECT_EQ(fit("Q", 3), "Q  ");
    EXPECT_EQ(rtrim("abc  \t "), "abc");
    EXPECT_EQ(rtrim("  "), "");
}

}  // namespace
}  // namespace tavo

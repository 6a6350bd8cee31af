// Number and line formatting shared by every writer of the program.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace tavo {

// Appends v in exponent form with a leading "0.", `d` fraction digits and a
// two-digit exponent, right-aligned in `w` characters: 1.5 gives
// "  0.1500000E+01". A three-digit exponent drops the E ("0.1234567+100");
// a value that does not fit gives w asterisks.
void append_e(std::string& out, double v, int w = 15, int d = 7);

// Integer right-aligned in w characters; w asterisks when it does not fit.
std::string fmt_i(long long v, int w);
// Fixed point with d decimals right-aligned in w characters (leading zero
// kept when there is room); w asterisks when it does not fit.
std::string fmt_f(double v, int w, int d);

// Shortest text that reads back as the same value, always with a decimal
// point or an exponent ("40.0", "0.1", "1e-07").
std::string shortest(float v);
std::string shortest(double v);

// A value for a message, to four significant digits without an exponent
// where that reads well: "12346", "4.5", "-0.04262", "1.5e-07".
std::string approx(double v);
// The same, rounded up (or down) at its last digit shown, so that the text
// never lies on the wrong side of a limit it states: "at least 0.002004"
// for 0.0020036, "at most 0.1199" for 0.11996.
std::string approx_up(double v);
std::string approx_down(double v);

// One day's line of a daily time-series file (cell, reach and reservoir
// files): the date text, a comma, then every value in the 15-character
// exponent form followed by a comma, the last included. The values are
// single precision: a writer rounds each one as it builds them.
void write_daily_line(std::ostream& f, std::string_view date_text, std::span<const float> values);
// The header fields of those files are fit(name, 11) followed by a comma.
constexpr std::size_t kDailyNameWidth = 11;
// The header line of a daily time-series file.
void write_daily_header(std::ostream& f, std::span<const std::string_view> names);

// The values of one daily line, each rounded to single precision as it is
// added; N is the most values a line of the writer holds.
template <std::size_t N>
class DailyRow {
public:
    void add(float v) { v_[n_++] = v; }
    void add(double v) { add(static_cast<float>(v)); }
    void zeros(int n) {
        for (int k = 0; k < n; ++k) add(0.0f);
    }
    std::span<const float> span() const { return {v_.data(), n_}; }

private:
    std::array<float, N> v_{};
    std::size_t n_ = 0;
};

// Constituents in the column order of the daily files: the basic layouts
// put suspended solids (index 5) first under their TSS names, the advanced
// ones keep the index order.
inline constexpr int kBasicColumnOrder[] = {5, 1, 2, 3, 4};
inline constexpr int kAdvancedColumnOrder[] = {1, 2, 3, 4, 5, 6, 7, 8};

// Text in single quotes, an inner quote doubled: the list-record reader
// reads it back as the same text, blanks, commas and slashes included.
std::string quoted(std::string_view s);

// Text cut to n characters, or padded with blanks to n.
std::string fit(std::string_view s, std::size_t n);
// Text without trailing blanks.
std::string_view rtrim(std::string_view s);
// Text without leading and trailing blanks.
std::string_view trim(std::string_view s);

// The list-style line of console messages and start-up check files: one
// leading blank, then the items. Texts stand as they are (a text after a
// number is set off by one blank), integers take kListIntWidth characters,
// reals kListRealWidth (shortest round-trip digits), logicals " T" / " F".
constexpr int kListIntWidth = 12;
constexpr int kListRealWidth = 16;
constexpr int kListDoubleWidth = 25;

class ListLine {
public:
    ListLine() : s_(" ") {}
    ListLine& operator<<(std::string_view t);
    ListLine& operator<<(const char* t) { return *this << std::string_view(t); }
    ListLine& operator<<(const std::string& t) { return *this << std::string_view(t); }
    ListLine& operator<<(int v);
    ListLine& operator<<(long v);
    ListLine& operator<<(long long v);
    ListLine& operator<<(float v);
    ListLine& operator<<(double v);
    ListLine& operator<<(bool v);
    ListLine& operator<<(char c);
    const std::string& str() const { return s_; }
    // Starts the line again, keeping the storage it has grown (lines written
    // over and over without allocating).
    void clear() {
        s_.assign(1, ' ');
        after_number_ = false;
    }

private:
    std::string s_;
    bool after_number_ = false;
};

}  // namespace tavo

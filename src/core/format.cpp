// Number and line formatting (core/format.h): the exponent, integer and
// fixed-point fields of the daily and check files, the shortest text of a
// value, and the list-style console lines.
#include "core/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace tavo {

namespace {

// Right-aligns the len characters of s in a field of w by adding blanks in front. Text longer than
// w is replaced by w asterisks, so a column never grows: "-12" in 5 gives "  -12", and "123456" in
// 5 gives "*****".
void pad_left(std::string& out, const char* s, std::size_t len, int w) {
    if (static_cast<int>(len) > w) {
        out.append(static_cast<std::size_t>(w), '*');
        return;
    }
    out.append(static_cast<std::size_t>(w) - len, ' ');
    out.append(s, len);
}

// Non-finite values get fixed words. Otherwise std::to_chars, given no precision, writes the
// shortest digits that read back as v. ".0" is added only when there is neither a point nor an
// exponent, so 40 becomes "40.0" while "1e-07" stays as it is.
template <class T>
std::string shortest_impl(T v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

}  // namespace

void append_e(std::string& out, double v, int w, int d) {
    if (std::isnan(v)) {
        pad_left(out, "NaN", 3, w);
        return;
    }
    if (std::isinf(v)) {
        if (v > 0)
            pad_left(out, "Infinity", 8, w);
        else
            pad_left(out, "-Infinity", 9, w);
        return;
    }
    // d significant digits, then shift the decimal point one place left:
    // d.ddd e X  ->  0.dddd E X+1
    char sci[64];
    // Traced for 1.5 with d 7: "%.6e" gives "1.500000e+00". The first digit and the six after the
    // point make "0.1500000", and exponent 0 plus one gives "E+01". A rounding that carries is
    // already done by snprintf: 9.99999999 gives "1.000000e+01", hence "0.1000000E+02".
    int n = std::snprintf(sci, sizeof sci, "%.*e", d - 1, std::fabs(v));
    char body[64];
    std::size_t o = 0;
    // The sign is written only for a nonzero negative value, so -0.0 prints as zero with no minus.
    if (std::signbit(v) && v != 0.0) body[o++] = '-';
    body[o++] = '0';
    body[o++] = '.';
    int exp10 = 0;
    if (v != 0.0) {
        body[o++] = sci[0];
        // Index 1 of sci holds the decimal point and is skipped; copying stops at the 'e'.
        for (int i = 2; i < n && sci[i] != 'e'; ++i) body[o++] = sci[i];
        const char* e = std::strchr(sci, 'e');
        exp10 = std::atoi(e + 1) + 1;
    } else {
        // Zero has no exponent to read: d zeros and exponent 0 give "0.0000000E+00".
        for (int i = 0; i < d; ++i) body[o++] = '0';
    }
    int aexp = std::abs(exp10);
    // Exponents past 99 only come from doubles, since a float stays within about ±39. For example,
    // 1e100 gives exponent 101, written "+101" right after the digits.
    if (aexp <= 99) {
        o += static_cast<std::size_t>(std::snprintf(body + o, sizeof body - o, "E%c%02d", exp10 < 0 ? '-' : '+', aexp));
    } else {
        o += static_cast<std::size_t>(std::snprintf(body + o, sizeof body - o, "%c%03d", exp10 < 0 ? '-' : '+', aexp));
    }
    pad_left(out, body, o, w);
}

void write_daily_line(std::ostream& f, std::string_view date_text, std::span<const float> values) {
    std::string line;
    // Each field of the default width is exactly 15 characters (asterisks included), and each is
    // followed by a comma. So the date, one comma, 16 per value and the newline fill this reserve
    // exactly, and the line never reallocates.
    line.reserve(date_text.size() + 2 + 16 * values.size());
    line += date_text;
    line += ',';
    for (float v : values) {
        append_e(line, v);
        line += ',';
    }
    line += '\n';
    f << line;
}

void write_daily_header(std::ostream& f, std::span<const std::string_view> names) {
    std::string line;
    for (std::string_view name : names) {
        line += fit(name, kDailyNameWidth);
        line += ',';
    }
    line += '\n';
    f << line;
}

std::string fmt_i(long long v, int w) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%lld", v);
    std::string s;
    pad_left(s, buf, static_cast<std::size_t>(n), w);
    return s;
}

std::string fmt_f(double v, int w, int d) {
    char buf[512];
    // A text that does not fit the buffer, or an encoding error, fills the field with asterisks
    // rather than a cut number. For example, fmt_f(3.14159, 6, 2) gives "  3.14".
    int n = std::snprintf(buf, sizeof buf, "%.*f", d, v);
    std::string s;
    if (n < 0 || n >= static_cast<int>(sizeof buf)) return std::string(static_cast<std::size_t>(w), '*');
    // "-0.0" for a small negative value is kept: it says the sign.
    pad_left(s, buf, static_cast<std::size_t>(n), w);
    return s;
}

std::string shortest(float v) { return shortest_impl(v); }
std::string shortest(double v) { return shortest_impl(v); }

// Traced: 12345.6 takes "%.0f" and gives "12346". Both 1.5e12 and -0.042617 fall to "%.4g", giving
// "1.5e+12" and "-0.04262". NaN and infinities take the words of shortest.
std::string approx(double v) {
    if (!std::isfinite(v)) return shortest(v);
    char buf[64];
    const double a = std::fabs(v);
    // Whole numbers from 10,000 on; four significant digits below, where
    // %g keeps small values plain down to 1e-4.
    if (a >= 1.0e4 && a < 1.0e12)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

namespace {

// v rounded up or down at the last digit approx shows of it.
double at_last_digit(double v, bool up) {
    const double a = std::fabs(v);
    if (!std::isfinite(v) || a == 0.0) return v;
    // The unit is the place of the fourth significant digit, or 1 where approx prints whole
    // numbers. For 0.0020036: floor(log10) is -3, so the unit is 1e-6; q is 2003.6 and ceil gives
    // 0.002004. For 0.11996 rounded down: the unit is 1e-4, q is 1199.6, and floor gives 0.1199.
    const double unit = a >= 1.0e4 && a < 1.0e12 ? 1.0 : std::pow(10.0, std::floor(std::log10(a)) - 3.0);
    const double q = v / unit;
    return (up ? std::ceil(q) : std::floor(q)) * unit;
}

}  // namespace

std::string approx_up(double v) { return approx(at_last_digit(v, true)); }
std::string approx_down(double v) { return approx(at_last_digit(v, false)); }

std::string fit(std::string_view s, std::size_t n) {
    std::string r(s.substr(0, n));
    r.resize(n, ' ');
    return r;
}

std::string quoted(std::string_view s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += '\'';
        r += c;
    }
    r += '\'';
    return r;
}

std::string_view rtrim(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return rtrim(s);
}

ListLine& ListLine::operator<<(std::string_view t) {
    // One blank separates a text from a number before it; texts in a row join directly. So
    // ListLine() << 5 << "days" gives " " + "           5" + " days".
    if (after_number_) s_ += ' ';
    s_ += t;
    after_number_ = false;
    return *this;
}

ListLine& ListLine::operator<<(char c) { return *this << std::string_view(&c, 1); }

ListLine& ListLine::operator<<(int v) { return *this << static_cast<long long>(v); }
ListLine& ListLine::operator<<(long v) { return *this << static_cast<long long>(v); }
ListLine& ListLine::operator<<(long long v) {
    s_ += fmt_i(v, kListIntWidth);
    after_number_ = true;
    return *this;
}

ListLine& ListLine::operator<<(float v) {
    std::string t = shortest(v);
    // Right-aligned in kListRealWidth. A longer text still gets one blank in front, so it never
    // runs into the item before it.
    s_.append(t.size() < kListRealWidth ? kListRealWidth - t.size() : 1, ' ');
    s_ += t;
    after_number_ = true;
    return *this;
}

ListLine& ListLine::operator<<(double v) {
    std::string t = shortest(v);
    s_.append(t.size() < kListDoubleWidth ? kListDoubleWidth - t.size() : 1, ' ');
    s_ += t;
    after_number_ = true;
    return *this;
}

ListLine& ListLine::operator<<(bool v) {
    s_ += v ? " T" : " F";
    after_number_ = true;
    return *this;
}

}  // namespace tavo

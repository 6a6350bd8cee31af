// The list-record reader (core/list_reader.h): values separated by commas or
// blanks, quoted texts, records that go on over lines, and the messages that
// name the file, the line and the value of a fault.
#include "core/list_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"

namespace tavo {

namespace {

// Only blank and tab separate values; any other character is part of a token.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Copies a number token into `buf` in the form strtod accepts, checking that
// it is an integer, decimal or exponent form (E or D exponent). Returns
// false for anything else (texts, "nan", "inf", hexadecimal).
bool normalise_real(std::string_view s, char* buf, std::size_t cap) {
    // One byte is kept for the terminating NUL, so a token as long as cap is refused; an empty
    // token is refused too.
    if (s.empty() || s.size() + 1 > cap) return false;
    std::size_t i = 0, o = 0;
    if (s[i] == '+' || s[i] == '-') {
        // A leading plus is dropped and a minus is copied.
        if (s[i] == '-') buf[o++] = '-';
        ++i;
    }
    int digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { buf[o++] = s[i++]; ++digits; }
    if (i < s.size() && s[i] == '.') {
        buf[o++] = s[i++];
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') { buf[o++] = s[i++]; ++digits; }
    }
    // At least one digit is needed, before or after the point. "5.", ".5" and "12" pass, while
    // "-", "." and "e5" do not.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        // A D exponent is rewritten as e, so "1.5D3" reaches strtod as "1.5e3". An exponent mark
        // with no digits after it ("2E", "2E+") is refused.
        buf[o++] = 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) buf[o++] = s[i++];
        int exp_digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') { buf[o++] = s[i++]; ++exp_digits; }
        if (exp_digits == 0) return false;
    }
    // Anything left over, such as "1.5x", makes the whole token not a number.
    if (i != s.size()) return false;
    buf[o] = '\0';
    return true;
}

// "a record of 1 value", "a record of 9 or 12 values": the counts a
// record may hold.
std::string record_of(std::span<const int> widths) {
    std::string s = "a record of ";
    for (std::size_t w = 0; w < widths.size(); ++w)
        s += (w == 0 ? "" : w + 1 == widths.size() ? " or " : ", ") + std::to_string(widths[w]);
    return s + (widths.size() == 1 && widths[0] == 1 ? " value" : " values");
}
std::string record_of(std::size_t n) {
    const int width = static_cast<int>(n);
    return record_of(std::span<const int>(&width, 1));
}

std::string value_name(const Field& f, std::size_t index) {
    // index counts from 0 and the message counts from 1, adding the field's label when it has one:
    // index 2 gives "value 3 (depth)".
    std::string s = "value " + std::to_string(index + 1);
    if (f.label()) s += std::string(" (") + f.label() + ")";
    return s;
}

// A number beyond what its target holds: overflow is out of range, while
// underflow reads as a tiny number or 0.
template <class T, class Convert>
NumberFault read_floating(std::string_view s, T& out, Convert convert) {
    char buf[128];
    if (!normalise_real(s, buf, sizeof buf)) return NumberFault::not_a_number;
    // errno is cleared first so that an ERANGE left by an earlier call is not taken for this one.
    errno = 0;
    const T v = convert(buf);
    // Only an overflow to infinity is refused. "1e39" read into a float gives infinity with ERANGE
    // and is out of range. "1e-50" underflows and sets ERANGE with a finite result, and is kept.
    if (errno == ERANGE && std::isinf(v)) return NumberFault::out_of_range;
    out = v;
    return NumberFault::none;
}

}  // namespace

std::string out_of_range(std::string_view what, std::string_view range, std::string_view found) {
    return std::string(what) + " is out of range: it must be " + std::string(range) + ", found " + std::string(found);
}

NumberFault read_int(std::string_view s, int& out) {
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    // An empty token or a sign alone is not a number.
    if (i == s.size()) return NumberFault::not_a_number;
    // Digits beyond what an integer holds only need to be digits.
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return NumberFault::not_a_number;
        // Once v passes 2147483648 it stops growing, so any number of digits fits in long long
        // while every character is still checked. "99999999999" ends out of range, and
        // "-2147483648" fits because the limit is tested after the sign is applied.
        if (v <= 2147483648LL) v = v * 10 + (s[i] - '0');
    }
    if (neg) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return NumberFault::out_of_range;
    out = static_cast<int>(v);
    return NumberFault::none;
}

NumberFault read_real(std::string_view s, float& out) {
    return read_floating(s, out, [](const char* b) { return std::strtof(b, nullptr); });
}

NumberFault read_double(std::string_view s, double& out) {
    return read_floating(s, out, [](const char* b) { return std::strtod(b, nullptr); });
}

// A yes/no form of read_int; out is written only when the text reads as an int.
bool parse_int(std::string_view s, int& out) { return read_int(s, out) == NumberFault::none; }

ListReader::ListReader() = default;
ListReader::ListReader(ListReader&&) noexcept = default;
ListReader& ListReader::operator=(ListReader&&) noexcept = default;
ListReader::~ListReader() = default;

// Unlike open_optional, a missing file is an input error here; missing_note is appended to the
// message as it stands.
ListReader ListReader::open(const std::string& path, std::string_view missing_note) {
    ListReader r = open_optional(path);
    if (!r.exists_) throw InputError(path + ": file not found (it is required)" + std::string(missing_note));
    return r;
}

// A missing file gives a reader with no stream, so is_open is false and next_line finds nothing. A
// path that exists but cannot be opened throws an InputError with the system's reason.
ListReader ListReader::open_optional(const std::string& path) {
    ListReader r;
    r.name_ = path;
    auto cannot_read = [&](int err) { return InputError(path + ": cannot read the file: " + system_reason(err)); };
    std::error_code ec;
    // A folder opens like a file on some systems and then reads as empty.
    if (std::filesystem::is_directory(path, ec)) throw cannot_read(EISDIR);
    // errno is cleared so that a failed open that sets no error can be told from one that does.
    errno = 0;
    auto f = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
    if (f->is_open()) {
        r.exists_ = true;
        r.in_ = std::move(f);
        return r;
    }
    const int err = errno;
    // Absent, or a part of the path that is not a folder: not found.
    if (err == ENOENT || err == ENOTDIR) return r;
    if (err == 0 && !std::filesystem::exists(path, ec)) return r;
    // When the open failed and the path is still there, or errno names another cause, reading it
    // is an input error.
    throw cannot_read(err);
}

ListReader ListReader::from_text(std::string name, std::string contents) {
    ListReader r;
    r.name_ = std::move(name);
    r.exists_ = true;
    // The text is read from memory line by line as a file would be, and messages name it by
    // `name`.
    r.in_ = std::make_unique<std::istringstream>(std::move(contents));
    return r;
}

bool ListReader::is_open() const { return in_ != nullptr; }

bool ListReader::next_line(std::string& line) {
    if (!in_) return false;
    // Each line's starting offset is recorded the first time it is read. After a backspace,
    // line_no_ lies below the count of recorded starts, and the line is read again without being
    // recorded twice.
    if (static_cast<std::size_t>(line_no_) == line_starts_.size()) {
        // Reading stops once the stream is no longer good, before an offset is taken for a line
        // that is not there.
        if (!in_->good()) return false;
        std::int64_t pos = static_cast<std::int64_t>(in_->tellg());
        if (!std::getline(*in_, line)) return false;
        line_starts_.push_back(pos);
    } else if (!std::getline(*in_, line)) {
        return false;
    }
    ++line_no_;
    // Text saved in a form the reader does not take is told as such, not
    // as the values it seems to hold.
    auto refuse = [&](const std::string& what) { throw InputError(location(name_, line_no_, 0) + ": " + what); };
    const bool first = line_no_ == 1;
    // On the first line only, a UTF-16 byte-order mark is refused, and a UTF-8 mark is removed so
    // that the first value reads clean.
    if (first && line.size() >= 2 && (line.compare(0, 2, "\xFF\xFE") == 0 || line.compare(0, 2, "\xFE\xFF") == 0))
        refuse("the file is saved as UTF-16 text (it begins with a UTF-16 byte-order mark); save it as plain "
               "text (ASCII or UTF-8)");
    if (first && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (line.find('\0') != std::string::npos)
        refuse("the line holds NUL bytes: the file is saved as UTF-16 text or is no text file; save it as plain "
               "text (ASCII or UTF-8)");
    // A CRLF line end loses its CR. Any CR still inside means the lines end in CR alone, which
    // getline would have joined into one line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\r') != std::string::npos)
        refuse("the line holds a carriage return (CR) inside it: the file's lines end in CR alone, as some older "
               "programs save them; save it with LF or CRLF line ends");
    return true;
}

bool ListReader::read_line(std::string& line) {
    // record_line_ marks the line about to be read as the start of the record. fail reports it
    // when the fault is found on a later line of the same record.
    record_line_ = line_no_ + 1;
    return next_line(line);
}

bool ListReader::is_blank_line(std::string_view line) {
    // An empty line, or one of blanks, tabs and commas only, counts as blank.
    return line.find_first_not_of(" \t,") == std::string_view::npos;
}

bool ListReader::next_record_line() {
    record_line_ = line_no_ + 1;
    if (!next_line(line_)) return false;
    if (!is_blank_line(line_)) return true;
    // Blank lines may end the file; one that a record follows is reported
    // where it stands, not where the records run out of step.
    const long blank = line_no_;
    std::string ahead;
    while (next_line(ahead))
        if (!is_blank_line(ahead))
            throw InputError(location(name_, blank, 0) + ": the line is blank, and a record follows on line " +
                             std::to_string(line_no_) + " (blank lines may only end the file)");
    // The end: messages name the last line that holds a record.
    backspace(static_cast<int>(line_no_ - blank + 1));
    return false;
}

bool ListReader::read_record_line(std::string& line) {
    if (!next_record_line()) return false;
    line = line_;
    return true;
}

bool ListReader::skip_record_or_eof() {
    // When records do not end at a line, the skip is left to skip_or_eof. Otherwise the next
    // non-blank line is the whole record, and reading it is the skip.
    if (!records_end_at_line_) return skip_or_eof();
    return next_record_line();
}

bool ListReader::count_line_values(long& n) {
    record_line_ = line_no_ + 1;
    // One raw line is taken, blank or not, so a blank line gives 0 values rather than ending the
    // records.
    if (!next_line(line_)) return false;
    tokenize(line_);
    n = static_cast<long>(count_values(tokens_));
    return true;
}

long ListReader::count_text_values(std::string_view text) {
    tokenize(text);
    return static_cast<long>(count_values(tokens_));
}

std::size_t ListReader::count_values(const std::vector<Token>& tokens) {
    // The count runs to the last value before any slash. "1, 2, , ," gives 2, since trailing empty
    // fields are not counted. "1,,3" gives 3, since the empty one inside is. "1 2 / 3" gives 2.
    std::size_t n = 0;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        if (tokens[t].kind == Token::Kind::Slash) break;
        if (tokens[t].kind == Token::Kind::Value) n = t + 1;
    }
    return n;
}

// A line holds the record when its value count equals the number of kinds and no field is cut by a
// slash. Number fields must be unquoted numbers of their kind, while text and logical fields take
// any token. A set of kinds with no number field never matches.
bool ListReader::holds_record(std::string_view line, std::span<const Field::Kind> kinds) {
    std::vector<Token> tokens;
    tokenize(line, tokens);
    if (count_values(tokens) != kinds.size() || tokens.size() < kinds.size()) return false;
    bool number = false;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind == Token::Kind::Slash || t.slashed) return false;
        if (kinds[k] == Field::Kind::Text || kinds[k] == Field::Kind::Logical) continue;
        number = true;
        if (t.kind != Token::Kind::Value || t.quoted()) return false;
        int i = 0;
        float r = 0.0f;
        double d = 0.0;
        const NumberFault fault = kinds[k] == Field::Kind::Int    ? read_int(t.text, i)
                                  : kinds[k] == Field::Kind::Real ? read_real(t.text, r)
                                                                  : read_double(t.text, d);
        if (fault != NumberFault::none) return false;
    }
    return number;
}

void ListReader::expect_end(const std::string& what) {
    while (true) {
        record_line_ = line_no_ + 1;
        if (!next_line(line_)) return;
        // Blank lines after the records are allowed. The first line holding anything fails with
        // `what`, located at that line.
        if (!is_blank_line(line_)) fail(what);
    }
}

void ListReader::read_text(std::string_view text, const std::vector<Field>& fields, std::span<const int> widths,
                           int first) {
    tokenize(text);
    const std::size_t n = fields.size();
    // first counts record values from 1, so the fields take values first to first+n-1, and
    // `before` values come ahead of this text.
    const std::size_t before = static_cast<std::size_t>(first - 1);  // values ahead of the text
    const int whole = static_cast<int>(before + n);
    if (widths.empty()) widths = std::span<const int>(&whole, 1);
    const std::size_t found = before + count_values(tokens_);
    // A count beyond before + n passes when it is one of widths. With first 3, four fields and
    // widths {6, 9}, a text of seven values (nine in all) passes and its first four are taken. A
    // text of six values (eight in all) is too many.
    if (found > before + n && std::find(widths.begin(), widths.end(), static_cast<int>(found)) == widths.end())
        too_many_values(fields.data(), n, widths, found, before, first);
    took_.assign(n, 0);
    std::size_t k = 0;
    for (const Token& t : tokens_) {
        if (k >= n) return;
        const std::size_t index = before + k;
        // Here an empty field or a slash inside the fields is always an error, whatever strict_
        // holds.
        if (t.kind == Token::Kind::Null) fail(value_name(fields[k], index) + " is empty");
        if (t.kind == Token::Kind::Slash) fail(value_name(fields[k], index) + " is missing: the record ends at a slash");
        assign(fields[k], t, index);
        took_[k] = 1;
        ++k;
    }
    // Fewer values than fields are counted with those ahead of the text, so the message states the
    // record's count.
    if (k < n) fail(record_of(widths) + " was expected, " + std::to_string(before + k) + " found on the line");
}

void ListReader::rewind() { backspace(static_cast<int>(line_no_)); }

void ListReader::backspace(int n) {
    if (!in_ || n <= 0) return;
    line_no_ = line_no_ > n ? line_no_ - n : 0;
    in_->clear();
    if (static_cast<std::size_t>(line_no_) < line_starts_.size())
        in_->seekg(line_starts_[static_cast<std::size_t>(line_no_)]);
    else
        in_->seekg(0);
}

std::string ListReader::location(const std::string& name, long line, long start) {
    std::string s = name + " line " + std::to_string(line);
    if (start > 0 && start < line) s += " (the record begins on line " + std::to_string(start) + ")";
    return s;
}

void ListReader::fail(const std::string& what) const {
    // Always throws, naming the current line and, through record_line_, where the record began.
    throw InputError(location(name_, line_no_, record_line_) + ": " + what);
}

void ListReader::tokenize(std::string_view line, std::vector<Token>& tokens) {
    tokens.clear();
    const std::size_t n = line.size();
    std::size_t i = 0;
    bool value_since_comma = false;
    while (true) {
        while (i < n && is_blank(line[i])) ++i;
        if (i >= n) break;
        char c = line[i];
        if (c == ',') {
            // A comma with no value since the previous comma or the start of the line adds a Null
            // token. ",5" gives Null, Value, and "5,,6" gives Value, Null, Value. A comma that
            // follows a value adds nothing, so "5,6" and "5 6" read alike.
            if (!value_since_comma) tokens.push_back({Token::Kind::Null, '\0', {}});
            value_since_comma = false;
            ++i;
            continue;
        }
        if (c == '/') {
            // A slash ends the record, and nothing after it on the line is read.
            tokens.push_back({Token::Kind::Slash, '\0', {}});
            break;
        }
        Token t{Token::Kind::Value, '\0', {}};
        // Either quote mark opens a text that is closed by the same mark. A doubled mark inside
        // stands for one, so 'it''s' gives it's. A text never closed runs to the end of the line.
        if (c == '\'' || c == '"') {
            const char q = c;
            t.quote = q;
            ++i;
            while (i < n) {
                if (line[i] == q) {
                    if (i + 1 < n && line[i + 1] == q) {
                        t.text += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.text += line[i++];
            }
            tokens.push_back(std::move(t));
        } else {
            std::size_t start = i;
            while (i < n && !is_blank(line[i]) && line[i] != ',' && line[i] != '/') ++i;
            t.text.assign(line, start, i - start);
            if (i < n && line[i] == '/') {
                // "#N/A", "#DIV/0!": the slash ends the record inside the
                // field, which messages show whole.
                std::size_t end = i + 1;
                while (end < n && !is_blank(line[end]) && line[end] != ',') ++end;
                t.slashed = true;
                // after_slash keeps the rest of the field, up to a blank or comma, for messages.
                // "#N/A" gives the text "#N" with after_slash "A", followed by a Slash token.
                t.after_slash.assign(line, i + 1, end - i - 1);
                tokens.push_back(std::move(t));
                tokens.push_back({Token::Kind::Slash, '\0', {}});
                break;
            }
            tokens.push_back(std::move(t));
        }
        value_since_comma = true;
    }
}

// Rebuilds the field as it stood on the line: a slashed field is joined again at its slash, and a
// quoted one gets its quotes back with inner marks doubled.
std::string ListReader::Token::as_written() const {
    if (slashed) return text + "/" + after_slash;
    if (!quoted()) return text;
    std::string s(1, quote);
    for (char c : text) {
        s += c;
        if (c == quote) s += c;  // a quote inside is written doubled
    }
    return s + quote;
}

namespace {

// A field that a slash cut short, as the message shows it: whole, and what
// was read of it.
std::string slash_note(const std::string& read) {
    return ": a slash ends a record, so the field was read as '" + read + "' and the record ended there";
}

}  // namespace

// Every branch ends in fail, which throws. The causes are tried from the most specific: a quoted
// number, a field cut by a slash, a value too large for its target, then anything else.
void ListReader::number_fault(const Field& f, const Token& t, std::size_t index, NumberFault fault) const {
    // A quoted field is shown as written, quotes included.
    const bool integer = f.kind() == Field::Kind::Int;
    const std::string name = value_name(f, index);
    const char* kind = integer ? "an integer" : "a number";
    if (t.quoted()) fail(name + " must be " + kind + ", found " + t.as_written() + ": numbers are not quoted");
    if (t.slashed) fail(name + " must be " + kind + ", found '" + t.as_written() + "'" + slash_note(t.text));
    if (fault == NumberFault::out_of_range)
        fail(out_of_range(name,
                          integer                           ? "a whole number from -2147483648 to 2147483647"
                          : f.kind() == Field::Kind::Double ? "within -1.8e+308 to 1.8e+308, the numbers the column holds"
                                                            : "within -3.4e+38 to 3.4e+38, the numbers the column holds",
                          t.text));
    fail(name + " must be " + kind + ", found '" + t.text + "'");
}

void ListReader::assign(const Field& f, const Token& t, std::size_t index) const {
    // A number target takes an unquoted number that it can hold.
    switch (f.kind()) {
        case Field::Kind::Int: {
            int v = 0;
            const NumberFault fault = read_int(t.text, v);
            // number_fault throws on a quoted token or a read fault, so the target is written only
            // with a good value.
            if (t.quoted() || fault != NumberFault::none) number_fault(f, t, index, fault);
            *static_cast<int*>(f.target()) = v;
            break;
        }
        case Field::Kind::Real: {
            float v = 0.0f;
            const NumberFault fault = read_real(t.text, v);
            if (t.quoted() || fault != NumberFault::none) number_fault(f, t, index, fault);
            *static_cast<float*>(f.target()) = v;
            break;
        }
        case Field::Kind::Double: {
            double v = 0.0;
            const NumberFault fault = read_double(t.text, v);
            if (t.quoted() || fault != NumberFault::none) number_fault(f, t, index, fault);
            *static_cast<double*>(f.target()) = v;
            break;
        }
        case Field::Kind::Text: {
            std::string s = t.text;
            // Text is cut to the field's length when that is above 0, and trailing blanks are
            // removed after the cut: with length 4, 'ab  cd' gives "ab".
            if (f.length() > 0 && static_cast<int>(s.size()) > f.length()) s.resize(static_cast<std::size_t>(f.length()));
            *static_cast<std::string*>(f.target()) = std::string(rtrim(s));
            break;
        }
        case Field::Kind::Logical: {
            std::string_view s = t.text;
            // A leading point is dropped and only the first letter counts, so T, t, True, .TRUE.
            // and .false. all read. Quotes are refused even around T or F.
            if (!s.empty() && s.front() == '.') s.remove_prefix(1);
            char c = s.empty() ? '\0' : s.front();
            if (t.quoted())
                fail(value_name(f, index) + " must be a logical (T or F), found " + t.as_written() +
                     ": logicals are not quoted");
            if (c != 'T' && c != 't' && c != 'F' && c != 'f')
                fail(value_name(f, index) + " must be a logical (T or F), found '" + t.as_written() + "'" +
                     (t.slashed ? slash_note(t.text) : std::string()));
            *static_cast<bool*>(f.target()) = (c == 'T' || c == 't');
            break;
        }
    }
}

void ListReader::too_many_values(const Field* fields, std::size_t n, std::span<const int> widths, std::size_t found,
                                 std::size_t base, int first) const {
    // The record read as the longest one it may be that it exceeds; the
    // first value after that stands beyond the last column.
    std::size_t width = base + n;
    // width is the last entry of widths below found, or base + n when there is none: with widths
    // {9, 12} and 14 values found, it is 12.
    for (int w : widths)
        if (static_cast<std::size_t>(w) < found) width = static_cast<std::size_t>(w);
    auto token = [&](std::size_t value) -> const Token* {  // value of the record, from 1
        return value > base && value - base <= tokens_.size() ? &tokens_[value - base - 1] : nullptr;
    };
    // The value named is the first real value past width, skipping empty fields. token maps a
    // value number of the record to tokens_, which start after the base values taken on earlier
    // lines.
    std::size_t extra = width + 1;
    while (extra < found && !(token(extra) && token(extra)->kind == Token::Kind::Value)) ++extra;
    std::string what = record_of(widths) + " was expected, " + std::to_string(found) + " found";
    if (const Token* t = token(extra))
        what += ": value " + std::to_string(extra) + " (" + (t->quoted() ? t->as_written() : "'" + t->as_written() + "'") +
                ") stands after the last column" +
                (widths.size() > 1 ? " of a record of " + std::to_string(width) : std::string());
    // A number split at a decimal comma or a thousands separator: the
    // extra value follows a number, or a text column took a number that
    // follows one (the values after the split stand one column over).
    auto is_number = [](const Token* t) {
        double v = 0.0;
        return t && t->kind == Token::Kind::Value && !t->quoted() && read_double(t->text, v) == NumberFault::none;
    };
    auto field = [&](std::size_t value) -> const Field* {
        const std::size_t first_value = static_cast<std::size_t>(first);
        return value >= first_value && value - first_value < n ? &fields[value - first_value] : nullptr;
    };
    std::string split;
    // Within the record's width, this looks for a text field that directly follows a non-text
    // field where both tokens read as numbers, and names the first such field.
    for (std::size_t v = base + 2; v <= width && split.empty(); ++v) {
        const Field* f = field(v);
        const Field* before = field(v - 1);
        if (f && before && f->kind() == Field::Kind::Text && before->kind() != Field::Kind::Text &&
            is_number(token(v)) && is_number(token(v - 1)))
            split = "; " + value_name(*f, v - 1) + " is the number " + token(v)->text + " where a text is expected";
    }
    // Traced for two Real fields and the line "1,500.5, 3". Three values are found for two, and
    // value 3 stands after the last column. Value 2, just before it, is a number, so the comma
    // advice is added.
    if (split.empty() && !is_number(token(extra - 1))) fail(what);
    fail(what + split +
         ": a comma inside a number splits it in two, as decimal commas and thousands separators are not read "
         "(write 1500.5, not 1,500.5 or 1500,5)");
}

bool ListReader::do_read(const Field* fields, std::size_t n, bool eof_is_error, bool whole_record) {
    auto expected = [&](std::size_t found) {
        return n == 0 ? std::string("a line was expected")
                      : record_of(n) + " was expected, " + std::to_string(found) +
                            " found";
    };
    auto at_eof = [&](std::size_t found) {
        // When the end is not an error, the caller gets false. Otherwise a file with no line read
        // at all is reported as empty, and any other end names the line and the count found so
        // far.
        if (!eof_is_error) return false;
        if (line_no_ == 0) throw InputError(name_ + ": the file is empty; " + expected(found));
        fail("unexpected end of file; " + expected(found));
    };
    record_line_ = line_no_ + 1;
    // With no fields, one line is read, blank or not, and its text is left in line_.
    if (n == 0) {
        if (!next_line(line_)) return at_eof(0);
        return true;
    }
    took_.assign(n, 0);
    std::size_t k = 0;
    while (k < n) {
        // A record may run over lines, each adding values until n are taken. records_end_at_line_
        // instead wants the whole record on one non-blank line.
        if (records_end_at_line_ ? !next_record_line() : !next_line(line_)) return at_eof(k);
        tokenize(line_);
        // Nothing after the last target: told before any value is taken,
        // since the values after a split number stand one column over and
        // would be reported as the wrong kind.
        if (whole_record && !strict_) {
            const std::size_t held = count_values(tokens_);
            const int width = static_cast<int>(n);
            // Values taken on earlier lines count toward the record: for n 4, two values on one
            // line and three on the next are reported as 5 found.
            if (k + held > n) too_many_values(fields, n, std::span<const int>(&width, 1), k + held, k, 1);
        }
        for (const Token& t : tokens_) {
            if (k >= n) {
                // With strict_ on, values past the record on the line are an error; otherwise they
                // are ignored.
                if (strict_)
                    fail(record_of(n) + " was expected; the line goes on after value " +
                         std::to_string(n));
                break;
            }
            if (t.kind == Token::Kind::Slash) {
                // Without strict_, a slash ends the record early and returns true, leaving the
                // remaining targets untouched with their took_ entries at 0.
                if (strict_) fail(value_name(fields[k], k) + " is missing: the record ends at a slash");
                return true;
            }
            if (t.kind == Token::Kind::Value) {
                assign(fields[k], t, k);
                took_[k] = 1;
            } else if (strict_)
                fail(value_name(fields[k], k) + " is empty");
            ++k;
        }
        // For example, with n 3 and the line "1 2", this gives "a record of 3 values was expected,
        // 2 found on the line". Without records_end_at_line_, the third value would come from the
        // next line.
        if (records_end_at_line_ && k < n) fail(expected(k) + " on the line");
    }
    return true;
}

// read treats the end of the file as an error, and the _or_eof forms return false there instead.
// read_start_or_eof also passes whole_record false, so a line is not checked for extra values
// before they are taken.
void ListReader::read(std::initializer_list<Field> fields) { do_read(fields.begin(), fields.size(), true); }
void ListReader::read(const std::vector<Field>& fields) { do_read(fields.data(), fields.size(), true); }
bool ListReader::read_or_eof(std::initializer_list<Field> fields) { return do_read(fields.begin(), fields.size(), false); }
bool ListReader::read_or_eof(const std::vector<Field>& fields) { return do_read(fields.data(), fields.size(), false); }
bool ListReader::read_start_or_eof(std::initializer_list<Field> fields) {
    return do_read(fields.begin(), fields.size(), false, false);
}
bool ListReader::read_start_or_eof(const std::vector<Field>& fields) {
    return do_read(fields.data(), fields.size(), false, false);
}

}  // namespace tavo

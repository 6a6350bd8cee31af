/*
 * Compares the output files of a run with reference outputs and reduces large files to summaries
 * for storage. compare_files pairs the files by name and hands each pair to compare_text, which
 * splits both texts into lines and each differing line into pieces: real numbers, found by real_at
 * and read by number_value, and the text between them. Numbers count as equal within the
 * tolerance, text must match exactly, and right-aligned number fields must keep their widths. The
 * first difference, the counts and the largest relative difference go into a FileDifference for
 * difference_report to print. stored_forms, read_tree and write_tree move whole trees of files
 * between disk and the Files map.
 */
#include "app/reference_outputs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "test_support.h"

namespace tavo::test {
namespace {

// Plain ASCII ranges, so the locale cannot change which characters count.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// A character that joins a digit to a word or to a longer number.
bool joins(char c) { return is_digit(c) || is_letter(c) || c == '_' || c == '.'; }

// Counts the consecutive digits from s[i] on; 0 when s[i] is not a digit or i is at or past the
// end.
std::size_t digits_at(std::string_view s, std::size_t i) {
    std::size_t n = 0;
    while (i + n < s.size() && is_digit(s[i + n])) ++n;
    return n;
}

// The length of the real number that starts at s[i] (a sign, digits with a
// decimal point, an exponent with or without its letter, as the writers of
// the program and the run-time library put them), or 0 when none starts
// there: integers, digits inside words ("NH3-N") and dates are text.
std::size_t real_at(std::string_view s, std::size_t i) {
    // In "NH3-N" the '3' follows 'H' and the '-' follows '3', so neither starts a number.
    if (i > 0 && joins(s[i - 1])) return 0;
    std::size_t k = i;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    const std::size_t whole = digits_at(s, k);
    k += whole;
    bool real = false;
    std::size_t fraction = 0;
    if (k < s.size() && s[k] == '.') {
        fraction = digits_at(s, k + 1);
        k += 1 + fraction;
        real = true;
    }
    // A lone sign or point is no number; "5." and ".5" are.
    if (whole + fraction == 0) return 0;
    // A 'd' or 'D' exponent is accepted alongside 'e'. Trace for "1.5E+03": whole 1, fraction 1, k
    // at 'E', sign, two digits, so length 7; "1E5" counts as real through its exponent alone.
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E' || s[k] == 'd' || s[k] == 'D')) {
        std::size_t e = k + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
        const std::size_t n = digits_at(s, e);
        if (n > 0) {
            k = e + n;
            real = true;
        }
    } else if (real && k < s.size() && (s[k] == '+' || s[k] == '-') && digits_at(s, k + 1) == 3) {
        k += 4;  // a three-digit exponent written without its letter: 0.1234567+100
    }
    // A letter, digit, underscore or point right after it makes the whole run text: "1.5x" and
    // "1.2.3" give 0. A letter with no exponent digits after it also lands here.
    if (!real || (k < s.size() && joins(s[k]))) return 0;
    return k - i;
}

// The value of a number text as real_at finds it, or of an integer;
// nothing for other text.
std::optional<double> number_value(std::string_view t) {
    // Not the words the library would read as numbers ("nan", "inf").
    for (char c : t)
        if (is_letter(c) && c != 'e' && c != 'E' && c != 'd' && c != 'D') return std::nullopt;
    // First try the text as it stands, so ordinary numbers take one parse.
    double v = 0.0;
    // Most numbers read as they stand.
    if (const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        r.ec == std::errc() && r.ptr == t.data() + t.size())
        return v;
    // from_chars does not accept a leading '+', so it is dropped. Trace: "+0.1234567+100" becomes
    // "0.1234567E+100", and "1.0D-05" becomes "1.0E-05".
    std::string s(t.substr(!t.empty() && t[0] == '+' ? 1 : 0));
    for (char& c : s)
        if (c == 'd' || c == 'D') c = 'E';
    // A sign after the digits of the mantissa starts an exponent without its letter.
    for (std::size_t k = 1; k < s.size(); ++k)
        if ((s[k] == '+' || s[k] == '-') && is_digit(s[k - 1])) {
            // The loop starts at 1 so a leading '-' is kept as the sign. A sign after 'E' follows
            // a letter, not a digit, so it gets no second 'E'.
            s.insert(k, 1, 'E');
            break;
        }
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Anything left unread makes the text no number.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// A line in pieces: real numbers, each with the blanks before it, and the
// text between them.
struct Piece {
    bool number = false;
    std::string_view text;   // the number's own characters, or the text
    std::size_t column = 0;  // where they start (0-based)
    // Always at least the length of text; stays 0 for a text piece.
    std::size_t field = 0;   // a number's width with the blanks before it
    double value = 0.0;
};

// Where a piece starts, a number's blanks included.
std::size_t field_start(const Piece& p) { return p.number ? p.column + p.text.size() - p.field : p.column; }

// Characters where no real number starts are skipped and become part of the text piece. Trace for
// "a  1.5,2.0": text "a" at 0, number "1.5" at 3 with field 5, text "," at 6, number "2.0" at 7
// with field 3.
std::vector<Piece> pieces_of(std::string_view line) {
    std::vector<Piece> pieces;
    std::size_t text_start = 0;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t n = real_at(line, i);
        if (n == 0) {
            ++i;
            continue;
        }
        std::size_t field_start = i;
        while (field_start > text_start && line[field_start - 1] == ' ') --field_start;
        if (field_start > text_start)
            pieces.push_back({false, line.substr(text_start, field_start - text_start), text_start});
        const std::string_view digits = line.substr(i, n);
        pieces.push_back({true, digits, i, i + n - field_start, number_value(digits).value_or(0.0)});
        i += n;
        text_start = i;
    }
    if (text_start < line.size()) pieces.push_back({false, line.substr(text_start), text_start});
    return pieces;
}

// The lines of a text without their line ends; whether the last one has
// its end is told apart.
std::vector<std::string_view> split_lines(std::string_view text, bool& last_ended) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    last_ended = text.empty() || text.back() == '\n';
    return lines;
}

// Reported lines and columns are 1-based.
std::string location(std::size_t line, std::size_t column) {
    return "line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1);
}

std::string scientific(double v) {
    char text[32];
    // One decimal, e.g. 1.2e-05, enough for a report.
    std::snprintf(text, sizeof text, "%.1e", v);
    return text;
}

// At most 40 characters of a line from a column on, quoted.
std::string excerpt(std::string_view line, std::size_t column) {
    if (column >= line.size()) return "(the line ends)";
    std::string s(line.substr(column, 40));
    return "\"" + s + (line.size() - column > 40 ? "...\"" : "\"");
}

// A file that only one side has.
FileDifference whole_file(const std::string& name, const char* what) {
    // A file only one side has counts as one differing line and no numbers.
    FileDifference d;
    d.file = name;
    d.first = what;
    d.lines = 1;
    return d;
}

}  // namespace

// Returns nothing when the texts match under the tolerance. Only the first difference is
// described, through note; later ones add to the counts only.
std::optional<FileDifference> compare_text(const std::string& file, std::string_view reference, std::string_view run,
                                           const Tolerance& tolerance) {
    FileDifference d;
    d.file = file;
    auto note = [&](std::size_t line, std::size_t column, const std::string& what) {
        if (d.first.empty()) d.first = location(line, column) + ": " + what;
    };
    bool ref_ended = true, run_ended = true;
    const auto a = split_lines(reference, ref_ended);
    const auto b = split_lines(run, run_ended);
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < common; ++k) {
        // Identical lines are not broken into pieces.
        if (a[k] == b[k]) continue;
        const auto pa = pieces_of(a[k]);
        const auto pb = pieces_of(b[k]);
        bool line_differs = false;
        // The texts from these columns on differ: where, and how.
        auto text_differs = [&](std::size_t ref_from, std::size_t run_from) {
            line_differs = true;
            std::size_t n = 0;
            // Walks past the common characters so the note points at the first one that differs.
            while (ref_from + n < a[k].size() && run_from + n < b[k].size() && a[k][ref_from + n] == b[k][run_from + n])
                ++n;
            note(k, ref_from + n,
                 "reference " + excerpt(a[k], ref_from + n) + ", this run " + excerpt(b[k], run_from + n));
        };
        // The pieces of the two lines are compared pair by pair while they
        // are of the same kinds: a number against a number, a text against
        // a text.
        std::size_t j = 0;
        for (; j < pa.size() && j < pb.size(); ++j) {
            const Piece& x = pa[j];
            const Piece& y = pb[j];
            // From the first pair of different kinds on, the rest of the line is compared as text
            // below.
            if (x.number != y.number) break;
            if (!x.number) {
                if (x.text != y.text) text_differs(x.column, y.column);
                continue;
            }
            const double diff = std::fabs(x.value - y.value);
            const double scale = std::max(std::fabs(x.value), std::fabs(y.value));
            // Equal when within the absolute tolerance or within the relative tolerance of the
            // larger magnitude. With relative 1e-6 and absolute 0, 1.000 against 1.001 gives diff
            // 0.001 and scale 1.001, about 1e-3, so it differs. A NaN on either side fails both
            // tests. A number counted here does not mark its line; lines only counts text,
            // field-width and length differences.
            if (!(diff <= tolerance.absolute || diff <= tolerance.relative * scale)) {
                const double rel = scale > 0.0 ? diff / scale : std::numeric_limits<double>::infinity();
                ++d.numbers;
                note(k, x.column,
                     "reference " + std::string(x.text) + ", this run " + std::string(y.text) +
                         " (relative difference " + scientific(rel) + ")");
                // largest_at being empty ensures the first differing number is always recorded.
                if (rel > d.largest || d.largest_at.empty()) {
                    d.largest = rel;
                    d.largest_at = location(k, x.column);
                }
            }
            // A right-aligned field keeps its width; a number in running
            // text may take the digits it needs.
            const bool running_text = x.field - x.text.size() <= 1 && y.field - y.text.size() <= 1;
            if (x.field != y.field && !running_text) {
                line_differs = true;
                note(k, field_start(x),
                     "the number's field is " + std::to_string(x.field) + " characters wide in the reference (" +
                         std::string(x.text) + "), " + std::to_string(y.field) + " in this run (" +
                         std::string(y.text) + ")");
            }
        }
        // A number where the other has text, or pieces left over.
        if (j < pa.size() || j < pb.size())
            text_differs(j < pa.size() ? field_start(pa[j]) : a[k].size(),
                         j < pb.size() ? field_start(pb[j]) : b[k].size());
        // A line counts once, however many differences it holds.
        if (line_differs) ++d.lines;
    }
    // Each line that only the longer text has counts, and the note points at the first of them.
    if (a.size() != b.size()) {
        d.lines += static_cast<int>(std::max(a.size(), b.size()) - common);
        note(common, 0,
             "the reference has " + std::to_string(a.size()) + " lines, this run " + std::to_string(b.size()));
    } else if (ref_ended != run_ended) {
        ++d.lines;
        note(common == 0 ? 0 : common - 1, 0,
             std::string("the last line ends with a line end in ") + (ref_ended ? "the reference" : "this run") +
                 " only");
    }
    if (d.numbers == 0 && d.lines == 0) return std::nullopt;
    return d;
}

// Covers files missing from the run, differing files and files only the run wrote. Sorting by name
// keeps the report in the same order from run to run.
std::vector<FileDifference> compare_files(const Files& reference, const Files& run, const Tolerance& tolerance) {
    std::vector<FileDifference> differences;
    for (const auto& [name, text] : reference) {
        const auto r = run.find(name);
        if (r == run.end()) {
            differences.push_back(whole_file(name, "in the reference, not written by this run"));
        } else if (auto d = compare_text(name, text, r->second, tolerance)) {
            differences.push_back(std::move(*d));
        }
    }
    for (const auto& [name, text] : run)
        if (!reference.contains(name))
            differences.push_back(whole_file(name, "written by this run, not in the reference"));
    std::sort(differences.begin(), differences.end(),
              [](const FileDifference& x, const FileDifference& y) { return x.file < y.file; });
    return differences;
}

// The heading states the tolerances. Each file then gets its first difference; the totals are
// added only when there is more than one differing line or any number. A final line lists all the
// differing names.
std::string difference_report(const std::vector<FileDifference>& differences, const Tolerance& tolerance) {
    std::string s = std::to_string(differences.size()) +
                    (differences.size() == 1 ? " file differs" : " files differ") +
                    " from the reference (a number within a relative " + scientific(tolerance.relative) +
                    " or an absolute " + scientific(tolerance.absolute) + " of its reference counts as equal):\n";
    std::string names;
    for (const FileDifference& d : differences) {
        s += "  " + d.file + ": " + d.first;
        if (d.numbers > 0 || d.lines > 1) {
            s += "; in all " + std::to_string(d.numbers) + (d.numbers == 1 ? " number" : " numbers") + " and " +
                 std::to_string(d.lines) + (d.lines == 1 ? " line" : " lines") + " differ";
            if (d.numbers > 0)
                s += ", the numbers by up to " + scientific(d.largest) + " (relative, at " + d.largest_at + ")";
        }
        s += "\n";
        names += (names.empty() ? "" : ", ") + d.file;
    }
    return s + "Differing files: " + names + "\n";
}

std::string reduced_form(std::string_view name, std::string_view text, std::size_t block_lines) {
    bool last_ended = true;
    const auto lines = split_lines(text, last_ended);
    std::string s = " " + std::string(name) + ": " + std::to_string(lines.size()) +
                    " lines; its first and last lines, then for every block of " + std::to_string(block_lines) +
                    " lines and every field (separated by blanks or commas) the sum, the least and the greatest "
                    "value (T counts 1 and F 0) or the count of other texts\n";
    if (lines.empty()) return s;
    s += " first line: " + std::string(lines.front()) + "\n";
    s += " last line: " + std::string(lines.back()) + "\n";
    struct Field {
        double sum = 0.0, least = 0.0, greatest = 0.0;
        std::size_t values = 0, texts = 0;
    };
    char text_buf[160];
    for (std::size_t first = 0; first < lines.size(); first += block_lines) {
        const std::size_t last = std::min(first + block_lines, lines.size());
        std::vector<Field> fields;
        std::size_t fewest = std::numeric_limits<std::size_t>::max(), most = 0;
        for (std::size_t k = first; k < last; ++k) {
            const std::string_view line = lines[k];
            std::size_t n = 0;
            for (std::size_t at = 0; at < line.size();) {
                if (line[at] == ' ' || line[at] == ',') {
                    ++at;
                    continue;
                }
                std::size_t end = at;
                while (end < line.size() && line[end] != ' ' && line[end] != ',') ++end;
                const std::string_view t = line.substr(at, end - at);
                at = end;
                // The field list grows with the widest line of the block; shorter lines leave the
                // later fields untouched.
                if (fields.size() <= n) fields.resize(n + 1);
                Field& f = fields[n++];
                std::optional<double> v;
                if (t == "T" || t == "F")
                    v = t == "T" ? 1.0 : 0.0;
                else
                    v = number_value(t);
                if (!v) {
                    ++f.texts;
                    continue;
                }
                f.sum += *v;
                // The first value of a field sets both its least and its greatest.
                f.least = f.values == 0 ? *v : std::min(f.least, *v);
                f.greatest = f.values == 0 ? *v : std::max(f.greatest, *v);
                ++f.values;
            }
            fewest = std::min(fewest, n);
            most = std::max(most, n);
        }
        // Also shows the fewest and most tokens per line in the block, so uneven lines show up.
        std::snprintf(text_buf, sizeof text_buf, " lines %zu to %zu: %zu to %zu fields\n", first + 1, last, fewest,
                      most);
        s += text_buf;
        for (std::size_t n = 0; n < fields.size(); ++n) {
            const Field& f = fields[n];
            // Each field prints a line for its numbers and one for its texts, and only those it
            // has.
            if (f.values > 0) {
                std::snprintf(text_buf, sizeof text_buf, "   field %zu, %zu values: %17.9E %17.9E %17.9E\n", n + 1,
                              f.values, f.sum, f.least, f.greatest);
                s += text_buf;
            }
            if (f.texts > 0) {
                std::snprintf(text_buf, sizeof text_buf, "   field %zu, %zu texts\n", n + 1, f.texts);
                s += text_buf;
            }
        }
    }
    return s;
}

Files stored_forms(const Files& run) {
    Files stored;
    for (const auto& [name, text] : run) {
        // Files up to kLargestStoredFile are kept whole. Larger ones are replaced by a summary
        // stored under the name plus ".reduced", whose heading uses the base name only.
        if (text.size() <= kLargestStoredFile) {
            stored[name] = text;
            continue;
        }
        const std::size_t slash = name.rfind('/');
        stored[name + ".reduced"] = reduced_form(slash == std::string::npos ? name : name.substr(slash + 1), text);
    }
    return stored;
}

Files read_tree(const std::filesystem::path& dir) {
    Files files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().lexically_relative(dir).generic_string()] = read_file(e.path());
    return files;
}

void write_tree(const std::filesystem::path& dir, const Files& files) {
    // Removes the whole tree first, so files not in the map do not survive.
    std::filesystem::remove_all(dir);
    for (const auto& [name, text] : files) {
        const std::filesystem::path p = dir / name;
        std::filesystem::create_directories(p.parent_path());
        // Binary mode writes the line ends exactly as held; a failed write throws with the path.
        std::ofstream f(p, std::ios::binary);
        f << text;
        if (!f.flush()) throw std::runtime_error("cannot write " + p.string());
    }
}

}  // namespace tavo::test

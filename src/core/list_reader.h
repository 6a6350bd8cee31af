// The list-record reader: every input table, forcing series and the
// hot-start file are read through it.
//
// A read asks for a list of targets and starts on the next unread line.
// Values are separated by commas, blanks (tabs count as blanks) or a comma
// with blanks around it; texts may be quoted with ' or " (a doubled quote
// inside stands for one). An empty field leaves its target unchanged and a
// slash ends the read, leaving the rest unchanged too, so a reader that
// reuses its targets record after record gets the previous record's value.
// A line with fewer values than asked for is continued on the next line.
// A record holds no value after its last target: a value there (empty
// fields aside) is an error naming the count expected and found, since it
// is most often a number that a decimal comma or a thousands separator cut
// in two ("1,500.0"), every value after it then standing one column over.
// A read of no targets skips one line (headers). CRLF line ends and a UTF-8
// byte-order mark are accepted; a file saved as UTF-16, holding NUL bytes
// or whose lines end in a carriage return alone ends the run saying so.
// Tables and series whose records must not run into each other switch
// continuation off: a record then ends at its line, and a line with too few
// values is an error. Such files may end in blank lines (empty, or nothing
// but blanks and commas, as spreadsheets write them), which hold no record;
// a blank line with a record after it is an error naming the blank line.
// Files that the program writes for itself to read back (the hot-start
// file) are read strictly: a record ends at its line, every target must get
// a value (an empty field or a slash is an error) and any field after the
// last target is an error.
//
// Every error names the file, the line and what was expected, and ends the
// run through InputError; when the record began on an earlier line, that
// line is named too. End of file is either an error or, for the reads that
// expect it (counting passes, forcing series), returned to the caller.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

// What a text is to a number target: a number of the target's type, not a
// number at all, or a number beyond what the target holds (a real
// overflows; an integer lies outside -2147483648 to 2147483647).
enum class NumberFault { none, not_a_number, out_of_range };

// One target of a read.
class Field {
public:
    enum class Kind { Int, Real, Double, Text, Logical };

    Field(int& x) : kind_(Kind::Int), target_(&x) {}
    Field(float& x) : kind_(Kind::Real), target_(&x) {}
    Field(double& x) : kind_(Kind::Double), target_(&x) {}
    Field(bool& x) : kind_(Kind::Logical), target_(&x) {}

    // A text target of `length` characters: a longer value is cut to it.
    // A length of 0 or less means no limit (file names).
    static Field text(std::string& s, int length) {
        Field f(Kind::Text, &s);
        f.length_ = length;
        return f;
    }

    // Name used in error messages ("value 3 (elev) must be a number").
    Field& named(const char* label) {
        label_ = label;
        return *this;
    }

    Kind kind() const { return kind_; }
    void* target() const { return target_; }
    int length() const { return length_; }
    const char* label() const { return label_; }

private:
    Field(Kind k, void* t) : kind_(k), target_(t) {}
    Kind kind_;
    void* target_;
    int length_ = 0;
    const char* label_ = nullptr;
};

inline Field text(std::string& s, int length) { return Field::text(s, length); }

class ListReader {
public:
    // Opens an existing file; a missing file ends the run with a message
    // naming it, followed by `missing_note` (a hint on where the name comes
    // from). A file that exists but cannot be read (a folder, no permission)
    // ends the run with the system's reason, here and in open_optional.
    static ListReader open(const std::string& path, std::string_view missing_note = {});
    // Opens a file that may be absent: a missing file reads as empty, so its
    // first read reaches end of file. `exists()` tells which.
    static ListReader open_optional(const std::string& path);
    // Reads from text held in memory (used by tests and by callers that
    // already hold a line); `name` is used in messages.
    static ListReader from_text(std::string name, std::string contents);

    ListReader();
    ListReader(ListReader&&) noexcept;
    ListReader& operator=(ListReader&&) noexcept;
    ~ListReader();

    bool is_open() const;
    bool exists() const { return exists_; }
    const std::string& name() const { return name_; }
    // Number of lines consumed so far (the line a message refers to).
    long line_number() const { return line_no_; }
    // The line on which the last record read began.
    long record_line() const { return record_line_; }

    // Continuation off: each record ends at its line (see the top).
    void set_records_end_at_line(bool on) { records_end_at_line_ = on; }
    // Strict records (see the top); continuation goes off with it.
    void set_strict(bool on) {
        strict_ = on;
        records_end_at_line_ = on;
    }
    bool records_end_at_line() const { return records_end_at_line_; }
    // After the last record: any further value ends the run with `what`,
    // naming the line that holds it. Blank lines are passed over.
    void expect_end(const std::string& what);

    // One record: fills the targets in order. End of file ends the run.
    void read(std::initializer_list<Field> fields);
    void read(const std::vector<Field>& fields);
    // The same, but end of file before the record is complete returns false
    // (targets already filled keep their new values).
    bool read_or_eof(std::initializer_list<Field> fields);
    bool read_or_eof(const std::vector<Field>& fields);
    // The first values of the next record, whatever follows them (a table
    // whose first value tells whether a line holds a record at all).
    bool read_start_or_eof(std::initializer_list<Field> fields);
    bool read_start_or_eof(const std::vector<Field>& fields);
    // Whether the last read gave target `index` (from 0) a value: false for
    // an empty field, or one after a slash, which kept its value.
    bool took_value(std::size_t index) const { return index >= took_.size() || took_[index] != 0; }

    // Skips one line; end of file ends the run (or returns false).
    void skip() { read({}); }
    bool skip_or_eof() { return read_or_eof({}); }
    // Skips one record: with continuation off, one line holding a record
    // (false when only blank lines remain); otherwise one line.
    bool skip_record_or_eof();

    // The next whole line as text, without its line end; false at end of file.
    bool read_line(std::string& line);
    // The next line that holds a record, as text: blank lines are treated
    // as by the reads with continuation off (see the top).
    bool read_record_line(std::string& line);
    // A line holding no value: empty, or nothing but blanks and commas.
    static bool is_blank_line(std::string_view line);
    // One record from `text`, the whole or a part of the line just read
    // (read_line), for series whose every record must be complete: the
    // record ends with the text and every target must get a value. A
    // missing value (the text ends, an empty field or a slash) ends the run
    // naming this file and line. The text holds the values of the record
    // from value `first` on (the values before it stand before the text)
    // and the record as many values as `widths` allows (the targets when
    // none is given): the values after the targets are passed over, more
    // than the record holds is an error.
    void read_text(std::string_view text, const std::vector<Field>& fields, std::span<const int> widths = {},
                   int first = 1);
    // Reads the next line and counts the values it holds, up to its last
    // value that is not empty (empty fields before it count) and before a
    // slash; false at end of file.
    bool count_line_values(long& n);
    // The values `text` holds, counted the same way.
    long count_text_values(std::string_view text);
    // Whether `line` would read as a whole record of targets of `kinds`:
    // exactly that many fields (empty ones after them aside), none cut by a
    // slash, and a number in every number target (an empty field cannot be
    // told from a header's). A line without a number target reads as no
    // record. Tells a header line from a record.
    static bool holds_record(std::string_view line, std::span<const Field::Kind> kinds);

    // Back to the first line.
    void rewind();
    // Steps back n lines (not before the first).
    void backspace(int n = 1);

    // Ends the run with "<file> line <n>: <what>" for the current line, and
    // the line the record began on when that is an earlier one.
    [[noreturn]] void fail(const std::string& what) const;
    // "<file> line <n>" with "(the record begins on line <start>)" when the
    // record began on an earlier line.
    static std::string location(const std::string& name, long line, long start);

private:
    // One field of a line: a value (its text, without quotes), an empty
    // field or a slash. A quoted value keeps its quote character ('\0'
    // for none), to show the field as written.
    struct Token {
        enum class Kind { Value, Null, Slash } kind;
        char quote;
        std::string text;
        // An unquoted value that a slash ends (the slash ends the record):
        // the rest of its field after the slash.
        bool slashed = false;
        std::string after_slash = {};
        bool quoted() const { return quote != '\0'; }
        // The field as the line holds it, its quotes included, and what
        // follows a slash inside it.
        std::string as_written() const;
    };

    bool next_line(std::string& line);
    // The next line that is not blank into line_; false when only blank
    // lines remain. A blank line before a record ends the run.
    bool next_record_line();
    static void tokenize(std::string_view line, std::vector<Token>& tokens);
    void tokenize(std::string_view line) { tokenize(line, tokens_); }
    // The values of the tokenized line up to its last value that is not
    // empty, before a slash.
    static std::size_t count_values(const std::vector<Token>& tokens);
    bool do_read(const Field* fields, std::size_t n, bool eof_is_error, bool whole_record = true);
    void assign(const Field& f, const Token& t, std::size_t index) const;
    // Ends the run for a field that a number target cannot take.
    [[noreturn]] void number_fault(const Field& f, const Token& t, std::size_t index, NumberFault fault) const;
    // Ends the run for a record that holds `found` values where it may
    // hold one of `widths` (ascending): tokens_[t] is value base + t + 1 of
    // the record, and fields[0] is value `first`.
    [[noreturn]] void too_many_values(const Field* fields, std::size_t n, std::span<const int> widths,
                                      std::size_t found, std::size_t base, int first) const;

    std::string name_;
    bool exists_ = false;
    std::unique_ptr<std::istream> in_;
    std::vector<std::int64_t> line_starts_;  // offset of line k+1 at index k
    long line_no_ = 0;                       // lines consumed
    long record_line_ = 0;                   // line the last record began on
    bool records_end_at_line_ = false;
    bool strict_ = false;
    std::string line_;
    std::vector<Token> tokens_;
    std::vector<char> took_;  // took_value of each target of the last read
};

// The message of a value outside the values its column accepts: "<what> is
// out of range: it must be <range>, found <found>". Every range message of
// the input takes this form.
std::string out_of_range(std::string_view what, std::string_view range, std::string_view found);

// Parsing rules shared with callers that read a value out of a text line
// (NumberFault above); `out` is set only for a number it can hold.
NumberFault read_int(std::string_view s, int& out);
NumberFault read_real(std::string_view s, float& out);
NumberFault read_double(std::string_view s, double& out);
bool parse_int(std::string_view s, int& out);

}  // namespace tavo

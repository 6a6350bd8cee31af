#include "core/list_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

// Targets of one record: an integer, a real, a 5-character text and a
// double, primed with marker values so that "left unchanged" is visible.
struct Rec {
    int i = -1;
    float r = -1.0f;
    std::string t = "keep";
    double d = -1.0;
};

struct ReadCase {
    const char* name;
    const char* input;
    int i;
    float r;
    const char* t;
    double d;
    const char* next_line;  // what the following read_line gives ("" at end)
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCases, FillsTargetsByTheListRules) {
    const ReadCase& c = GetParam();
    ListReader r = ListReader::from_text("t.csv", c.input);
    Rec x;
    r.read({x.i, x.r, text(x.t, 5), x.d});
    EXPECT_EQ(x.i, c.i);
    EXPECT_EQ(x.r, c.r);
    EXPECT_EQ(x.t, c.t);
    EXPECT_EQ(x.d, c.d);
    std::string rest;
    if (!r.read_line(rest)) rest = "";
    EXPECT_EQ(rest, c.next_line);
}

INSTANTIATE_TEST_SUITE_P(
    ListRecords, ReadCases,
    ::testing::Values(
        ReadCase{"commas", "1,2.5,abc,4\nnext", 1, 2.5f, "abc", 4.0, "next"},
        ReadCase{"blanks_and_tabs", "  1  2.5\tabc   4  \nnext", 1, 2.5f, "abc", 4.0, "next"},
        ReadCase{"comma_with_blanks", "1 , 2.5 ,abc, 4\nnext", 1, 2.5f, "abc", 4.0, "next"},
        ReadCase{"empty_field_keeps_target", "1,,abc,4\nnext", 1, -1.0f, "abc", 4.0, "next"},
        ReadCase{"leading_comma_is_empty_field", ",2.5,abc,4\nnext", -1, 2.5f, "abc", 4.0, "next"},
        ReadCase{"slash_ends_read", "1,2.5/,abc,4\nnext", 1, 2.5f, "keep", -1.0, "next"},
        ReadCase{"slash_inside_unquoted_text", "1,2.5,1/5/2000,4\nnext", 1, 2.5f, "1", -1.0, "next"},
        ReadCase{"quoted_text_keeps_slash_blank_comma", "1,2.5,\"a/b,c d\",4\nnext", 1, 2.5f, "a/b,c", 4.0,
                 "next"},
        ReadCase{"single_quotes_and_doubled_quote", "1 2.5 'it''s' 4\nnext", 1, 2.5f, "it's", 4.0, "next"},
        ReadCase{"text_cut_to_field", "1,2.5,abcdefgh,4\nnext", 1, 2.5f, "abcde", 4.0, "next"},
        ReadCase{"trailing_blanks_of_text_dropped", "1,2.5,'ab   ',4\nnext", 1, 2.5f, "ab", 4.0, "next"},
        ReadCase{"short_line_continues", "1,2.5\nabc,4\nnext", 1, 2.5f, "abc", 4.0, "next"},
        ReadCase{"blank_line_inside_continuation", "1,2.5\n\n abc 4\nnext", 1, 2.5f, "abc", 4.0, "next"},
        ReadCase{"trailing_empty_fields_hold_no_value", "1,2.5,abc,4,,, ,\nnext", 1, 2.5f, "abc", 4.0, "next"},
        ReadCase{"nothing_read_after_a_slash", "1,2.5,abc,4/5,6,7\nnext", 1, 2.5f, "abc", 4.0, "next"},
        ReadCase{"trailing_comma_is_no_field", "1,2.5,\nabc,4,\nnext", 1, 2.5f, "abc", 4.0, "next"},
        ReadCase{"real_forms", "-7,1.5E3,x,2.5d-1\nnext", -7, 1500.0f, "x", 0.25, "next"},
        ReadCase{"integer_into_real", "+3,2,x,.5\nnext", 3, 2.0f, "x", 0.5, "next"},
        ReadCase{"crlf_and_bom", "\xEF\xBB\xBF"
                                 "1,2.5,abc,4\r\nnext\r\n",
                 1, 2.5f, "abc", 4.0, "next"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(ListReader, TargetsKeepTheirValuesFromRecordToRecord) {
    ListReader r = ListReader::from_text("t.csv", "1,2,abc,4\n,,,,\n5/\n");
    Rec x;
    r.read({x.i, x.r, text(x.t, 5), x.d});
    r.read({x.i, x.r, text(x.t, 5), x.d});
    EXPECT_EQ(x.i, 1);
    EXPECT_EQ(x.r, 2.0f);
    EXPECT_EQ(x.t, "abc");
    EXPECT_EQ(x.d, 4.0);
    r.read({x.i, x.r, text(x.t, 5), x.d});
    EXPECT_EQ(x.i, 5);
    EXPECT_EQ(x.d, 4.0);
}

TEST(ListReader, EmptyReadSkipsOneLineAndTextsCompareExactly) {
    ListReader r = ListReader::from_text("t.csv", "header,line\n ' Basic' \n");
    r.skip();
    std::string s;
    r.read({text(s, 30)});
    EXPECT_EQ(s, " Basic");  // leading blank kept, so it matches no option
}

TEST(ListReader, LogicalValues) {
    ListReader r = ListReader::from_text("t.csv", "T .false. t F\n");
    bool a = false, b = true, c = false, d = true;
    r.read({a, b, c, d});
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c);
    EXPECT_FALSE(d);
}

struct ErrorCase {
    const char* name;
    const char* input;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ReadErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ReadErrors, NameFileLineAndExpectation) {
    const ErrorCase& c = GetParam();
    ListReader r = ListReader::from_text("TavoGrid.csv", c.input);
    r.skip();
    int i = 0, j = 0, k = 0;
    float x = 0.0f;
    try {
        r.read({i, j, Field(k).named("land use"), x});
        r.read({i, j, Field(k).named("land use"), x});
        FAIL() << "no error";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
        EXPECT_NE(e.status(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ListRecords, ReadErrors,
    ::testing::Values(
        ErrorCase{"text_for_integer", "h\n1,2,3,4\n5,6,x,8\n",
                  "TavoGrid.csv line 3: value 3 (land use) must be an integer, found 'x'"},
        ErrorCase{"decimal_for_integer", "h\n1,2.0,3,4\n", "TavoGrid.csv line 2: value 2 must be an integer, found '2.0'"},
        // A quoted field is shown as written, its quotes included.
        ErrorCase{"quoted_number", "h\n1,2,3,'4.5'\n",
                  "TavoGrid.csv line 2: value 4 must be a number, found '4.5': numbers are not quoted"},
        ErrorCase{"double_quoted_integer", "h\n1,2,\"300\",4\n",
                  "TavoGrid.csv line 2: value 3 (land use) must be an integer, found \"300\": numbers are not quoted"},
        ErrorCase{"not_a_number", "h\n1,2,3,4x\n", "TavoGrid.csv line 2: value 4 must be a number, found '4x'"},
        ErrorCase{"nan_is_not_a_number", "h\n1,2,3,nan\n", "TavoGrid.csv line 2: value 4 must be a number, found 'nan'"},
        // A number too large for its column is out of range, not a text.
        ErrorCase{"real_overflow", "h\n1,2,3,1e39\n",
                  "TavoGrid.csv line 2: value 4 is out of range: it must be within -3.4e+38 to 3.4e+38, the numbers "
                  "the column holds, found 1e39"},
        ErrorCase{"real_overflow_negative", "h\n1,2,3,-1e300\n",
                  "TavoGrid.csv line 2: value 4 is out of range: it must be within -3.4e+38 to 3.4e+38, the numbers "
                  "the column holds, found -1e300"},
        ErrorCase{"integer_overflow", "h\n1,2,3,4\n1,2147483648,3,4\n",
                  "TavoGrid.csv line 3: value 2 is out of range: it must be a whole number from -2147483648 to "
                  "2147483647, found 2147483648"},
        ErrorCase{"integer_overflow_many_digits", "h\n1,2,-99999999999999999999999,4\n",
                  "TavoGrid.csv line 2: value 3 (land use) is out of range: it must be a whole number from "
                  "-2147483648 to 2147483647, found -99999999999999999999999"},
        ErrorCase{"end_of_file_in_record", "h\n1,2,3,4\n5,6\n",
                  "TavoGrid.csv line 3: unexpected end of file; a record of 4 values was expected, 2 found"},
        ErrorCase{"end_of_file_before_record", "h\n1,2,3,4\n",
                  "TavoGrid.csv line 2: unexpected end of file; a record of 4 values was expected, 0 found"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// A record that continues on later lines is in error there: the message
// names both the line where reading failed and the line the record began on.
TEST(ListReader, ErrorsInARecordSpanningLinesNameWhereItBegan) {
    ListReader r = ListReader::from_text("CellData_1.csv", "h\n1,2\n3\nx\n");
    r.skip();
    int a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(test::error_of<InputError>([&] { r.read({a, b, c, d}); }),
              "CellData_1.csv line 4 (the record begins on line 2): value 4 must be an integer, found 'x'");
    EXPECT_EQ(r.record_line(), 2);

    ListReader t = ListReader::from_text("t.csv", "h\n1,2\n3\n");
    t.skip();
    EXPECT_EQ(test::error_of<InputError>([&] { t.read({a, b, c, d}); }),
              "t.csv line 3 (the record begins on line 2): unexpected end of file; a record of 4 values was "
              "expected, 3 found");

    // A check made after a complete read is placed the same way.
    ListReader u = ListReader::from_text("t.csv", "h\n1,2\n3,4\n5,6,7,8\n");
    u.skip();
    u.read({a, b, c, d});
    EXPECT_EQ(test::error_of<InputError>([&] { u.fail("cell (1, 2) is not listed"); }),
              "t.csv line 3 (the record begins on line 2): cell (1, 2) is not listed");
    u.read({a, b, c, d});
    EXPECT_EQ(test::error_of<InputError>([&] { u.fail("bad"); }), "t.csv line 4: bad");
}

// With continuation off, a record ends at its line: a short line is an
// error instead of taking the next line's values; a slash still ends a
// record early.
TEST(ListReader, RecordsEndingAtTheirLine) {
    ListReader r = ListReader::from_text("rain.csv",
                                         "2000,1,1,1,0.5\n2000,1,1,2,0.25,,\n2000,1,1,3/\n2000,1,1,4\n2000,1,1,5,1\n");
    r.set_records_end_at_line(true);
    int y = 0, mo = 0, d = 0, h = 0;
    float v = 0.0f;
    ASSERT_TRUE(r.read_or_eof({y, mo, d, h, v}));
    ASSERT_TRUE(r.read_or_eof({y, mo, d, h, v}));
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, 0.25f);
    EXPECT_EQ(r.record_line(), 2);
    ASSERT_TRUE(r.read_or_eof({y, mo, d, h, v}));
    EXPECT_EQ(h, 3);
    EXPECT_EQ(v, 0.25f);  // left by the slash
    EXPECT_EQ(test::error_of<InputError>([&] { r.read_or_eof({y, mo, d, h, v}); }),
              "rain.csv line 4: a record of 5 values was expected, 4 found on the line");

    long n = 0;
    ListReader c = ListReader::from_text("rain.csv", "y,m,d,h,g1,g2\n2000,1,1,1,0.1,,0.3,,/ 7\n");
    ASSERT_TRUE(c.count_line_values(n));
    EXPECT_EQ(n, 6);
    ASSERT_TRUE(c.count_line_values(n));
    EXPECT_EQ(n, 7);  // the empty field inside counts; those after 0.3 and what follows the slash do not
    EXPECT_FALSE(c.count_line_values(n));
}

// With continuation off, blank lines (empty, or nothing but blanks, tabs
// and commas) may end a file and hold no record; one with a record after it
// is an error naming the blank line, whichever way the file is read.
TEST(ListReader, BlankLinesMayOnlyEndAFile) {
    const struct {
        const char* text;
        int records;          // records before the end or the error
        const char* message;  // nullptr: the file ends normally
    } cases[] = {
        {"1,2\n3,4\n", 2, nullptr},
        {"1,2\n3,4\n\n", 2, nullptr},
        {"1,2\n3,4\n , ,\n\t\n,,,,\n\r\n", 2, nullptr},
        {"1,2\n\n3,4\n", 1, "f.csv line 2: the line is blank, and a record follows on line 3"},
        {"1,2\n,,\n \n3,4\n\n", 1, "f.csv line 2: the line is blank, and a record follows on line 4"},
        {"\n1,2\n", 0, "f.csv line 1: the line is blank, and a record follows on line 2"},
    };
    for (const auto& c : cases) {
        for (int way = 0; way < 3; ++way) {
            ListReader r = ListReader::from_text("f.csv", c.text);
            r.set_records_end_at_line(true);
            int a = 0, b = 0, n = 0;
            std::string line;
            const std::string error = test::error_of<InputError>([&] {
                if (way == 0)
                    while (r.read_or_eof({a, b})) ++n;
                else if (way == 1)
                    while (r.skip_record_or_eof()) ++n;
                else
                    while (r.read_record_line(line)) ++n;
            });
            EXPECT_EQ(n, c.records) << c.text << way;
            if (c.message)
                EXPECT_THAT(error, HasSubstr(c.message)) << c.text << way;
            else
                EXPECT_EQ(error, "no error") << c.text << way;
        }
    }
}

// Strict records: every target takes a value from the record's own line
// and nothing follows the last but blank lines.
TEST(ListReader, StrictRecords) {
    int a = 0;
    float b = 0.0f;
    std::string t = "keep";
    ListReader ok = ListReader::from_text("h.txt", "1 2.5 'x, y/z'\n2 3.5 ''\n  \n,,\n");
    ok.set_strict(true);
    ok.read({a, b, text(t, 0)});
    EXPECT_EQ(t, "x, y/z");
    ok.read({a, b, text(t, 0)});
    EXPECT_EQ(a, 2);
    EXPECT_EQ(t, "");
    ok.expect_end("more");

    const struct {
        const char* input;
        const char* message;
    } cases[] = {
        {"1,,'x'\n", "h.txt line 1: value 2 is empty"},
        {"1 2/\n", "h.txt line 1: value 3 is missing: the record ends at a slash"},
        {"1 2 'x' /\n", "h.txt line 1: a record of 3 values was expected; the line goes on after value 3"},
        {"1 2 'x' 4\n", "h.txt line 1: a record of 3 values was expected; the line goes on after value 3"},
        {"1 2\n'x'\n", "h.txt line 1: a record of 3 values was expected, 2 found on the line"},
        {"1 2 'x'\n\n 5\n", "h.txt line 3: more"},
        {"\n1 2 'x'\n", "h.txt line 1: the line is blank, and a record follows on line 2 (blank lines may only end "
                        "the file)"},
    };
    for (const auto& c : cases) {
        ListReader r = ListReader::from_text("h.txt", c.input);
        r.set_strict(true);
        EXPECT_EQ(test::error_of<InputError>([&] {
                      r.read({a, b, text(t, 0)});
                      r.expect_end("more");
                  }),
                  c.message)
            << c.input;
    }
}

// Logical and double-precision targets report a quoted field and an
// out-of-range number as the number targets do.
TEST(ListReader, QuotedAndOutOfRangeFieldsOfEveryKind) {
    bool b = false;
    double d = 0.0;
    ListReader r = ListReader::from_text("hotstart.txt", "'T'\n1e999\n-1.5D+300\n");
    EXPECT_EQ(test::error_of<InputError>([&] { r.read({Field(b).named("outfall")}); }),
              "hotstart.txt line 1: value 1 (outfall) must be a logical (T or F), found 'T': logicals are not quoted");
    EXPECT_EQ(test::error_of<InputError>([&] { r.read({Field(d).named("gwhgt")}); }),
              "hotstart.txt line 2: value 1 (gwhgt) is out of range: it must be within -1.8e+308 to 1.8e+308, the "
              "numbers the column holds, found 1e999");
    r.read({d});
    EXPECT_EQ(d, -1.5e300);
}

// Text saved in a form the reader does not take (UTF-16, with or without
// its byte-order mark, lines ending in a carriage return alone, NUL bytes)
// is told as such, on the line where it shows, by every kind of read.
TEST(ListReader, FilesSavedInFormsItDoesNotTake) {
    using namespace std::string_literals;
    const std::string utf16 = "the file is saved as UTF-16 text (it begins with a UTF-16 byte-order mark); save it "
                              "as plain text (ASCII or UTF-8)";
    const std::string nul = "the line holds NUL bytes: the file is saved as UTF-16 text or is no text file; save it "
                            "as plain text (ASCII or UTF-8)";
    const std::string cr = "the line holds a carriage return (CR) inside it: the file's lines end in CR alone, as "
                           "some older programs save them; save it with LF or CRLF line ends";
    struct Case {
        const char* what;
        std::string contents;
        std::string message;
    };
    const Case cases[] = {
        {"UTF-16 little-endian", "\xFF\xFEh\0,\0x\0\r\0\n\0" "1\0,\0" "2\0\r\0\n\0"s, "t.csv line 1: " + utf16},
        {"UTF-16 big-endian", "\xFE\xFF\0h\0,\0x\0\r\0\n\0" "1\0,\0" "2\0\r\0\n"s, "t.csv line 1: " + utf16},
        {"UTF-16 without a mark", "h\0,\0x\0\n\0" "1\0,\0" "2\0\n\0"s, "t.csv line 1: " + nul},
        {"a NUL byte further down", "h,x\n1,2\n3,\0\n"s, "t.csv line 3: " + nul},
        {"CR line ends", "h,x\r1,2\r3,4\r", "t.csv line 1: " + cr},
        {"a CR inside a CRLF line", "h,x\r\n1,2\r3,4\r\n", "t.csv line 2: " + cr},
    };
    for (const Case& c : cases) {
        int a = 0, b = 0;
        ListReader r = ListReader::from_text("t.csv", c.contents);
        EXPECT_EQ(test::error_of<InputError>([&] {
                      r.skip();
                      while (r.read_or_eof({a, b})) {
                      }
                  }),
                  c.message)
            << c.what;
        // The text reads of the series meet the same checks.
        ListReader t = ListReader::from_text("t.csv", c.contents);
        std::string line;
        EXPECT_EQ(test::error_of<InputError>([&] {
                      while (t.read_line(line)) {
                      }
                  }),
                  c.message)
            << c.what;
    }
    // A file that is plain text but ends its last line with a lone CR, or
    // its lines with CRLF, is read as it is.
    int a = 0, b = 0;
    ListReader ok = ListReader::from_text("t.csv", "h,x\r\n1,2\r\n3,4\r");
    ok.skip();
    ok.read({a, b});
    ok.read({a, b});
    EXPECT_EQ(b, 4);
}

TEST(ListReader, EmptyFileAndHandledEndOfFile) {
    ListReader empty = ListReader::from_text("x.csv", "");
    try {
        empty.skip();
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), "x.csv: the file is empty; a line was expected");
    }
    ListReader r = ListReader::from_text("x.csv", "h\n1\n2\n");
    r.skip();
    int v = 0, n = 0;
    while (r.read_or_eof({v})) ++n;
    EXPECT_EQ(n, 2);
    EXPECT_EQ(v, 2);
}

TEST(ListReader, RewindAndBackspace) {
    ListReader r = ListReader::from_text("x.csv", "h\n1\n2\n3\n4\n");
    r.skip();
    int v = 0;
    r.read({v});
    r.read({v});
    r.read({v});
    EXPECT_EQ(v, 3);
    r.backspace(2);
    r.read({v});
    EXPECT_EQ(v, 2);
    EXPECT_EQ(r.line_number(), 3);
    r.read({v});
    r.read({v});
    EXPECT_FALSE(r.read_or_eof({v}));
    r.backspace(1);  // back over the last line after reaching the end
    r.read({v});
    EXPECT_EQ(v, 4);
    r.rewind();
    r.skip();
    r.read({v});
    EXPECT_EQ(v, 1);
    r.backspace(10);  // never before the first line
    std::string line;
    ASSERT_TRUE(r.read_line(line));
    EXPECT_EQ(line, "h");
}

TEST(ListReader, MissingFiles) {
    test::TempDir d;
    const std::string path = d.dir() + "none.csv";
    try {
        ListReader::open(path);
        FAIL();
    } catch (const InputError& e) {
        EXPECT_THAT(e.what(), HasSubstr(path));
        EXPECT_THAT(e.what(), HasSubstr("not found"));
    }
    ListReader opt = ListReader::open_optional(path);
    EXPECT_FALSE(opt.exists());
    EXPECT_FALSE(opt.skip_or_eof());
    EXPECT_FALSE(d.exists("none.csv"));  // a missing file is never created
    EXPECT_EQ(test::error_of<InputError>([&] { ListReader::open(path, "; named in x.csv line 2"); }),
              path + ": file not found (it is required); named in x.csv line 2");
    // A path through a file, not a folder, is not found either.
    d.write("plain", "");
    EXPECT_FALSE(ListReader::open_optional(d.dir() + "plain/x.csv").exists());
}

// A file that is there but cannot be read ends the run with the system's
// reason, whether or not the file is required.
TEST(ListReader, FilesThatCannotBeReadGiveTheReason) {
    test::TempDir d;
    std::filesystem::create_directory(d.path() / "table.csv");
    for (bool optional : {false, true}) {
        const std::string path = d.dir() + "table.csv";
        auto open = [&] { optional ? ListReader::open_optional(path) : ListReader::open(path); };
        EXPECT_EQ(test::error_of<InputError>(open), path + ": cannot read the file: is a directory");
    }
    d.write("locked.csv", "h\n");
    std::filesystem::permissions(d.path() / "locked.csv", std::filesystem::perms::none);
    if (std::ifstream(d.path() / "locked.csv").is_open()) GTEST_SKIP() << "permissions do not bind this user";
    EXPECT_EQ(test::error_of<InputError>([&] { ListReader::open(d.dir() + "locked.csv"); }),
              d.dir() + "locked.csv: cannot read the file: permission denied");
}

TEST(ListReader, ReadsFilesFromDiskWithBackspace) {
    test::TempDir d;
    d.write("s.csv", "y,m,d,v\r\n2000,1,1,0.5\r\n2000,1,2,0.25");  // no line end after the last line
    ListReader r = ListReader::open(d.dir() + "s.csv");
    r.skip();
    int y, m, dd;
    float v;
    r.read({y, m, dd, v});
    r.read({y, m, dd, v});
    EXPECT_EQ(dd, 2);
    EXPECT_FALSE(r.read_or_eof({y, m, dd, v}));
    r.backspace(2);
    r.read({y, m, dd, v});
    EXPECT_EQ(dd, 1);
    EXPECT_EQ(v, 0.5f);
}

// A record read from a line the caller holds ends with that text: every
// target must get a value, and nothing is taken from the next line.
TEST(ListReader, RecordFromTextMustBeComplete) {
    struct {
        const char* text;
        const char* error;  // nullptr: the record is read
    } cases[] = {
        {"1, 2.5, 3.5", nullptr},
        {"1, 2.5, 3.5,,", nullptr},  // empty fields after the last target hold no value
        {"1 2.5 3.5 99 extra", "t.csv line 2: a record of 3 values was expected, 5 found: value 4 ('99') stands after "
                               "the last column: a comma inside a number splits it in two, as decimal commas and "
                               "thousands separators are not read (write 1500.5, not 1,500.5 or 1500,5)"},
        {"1,2.5", "t.csv line 2: a record of 3 values was expected, 2 found on the line"},
        {"1,,3.5", "t.csv line 2: value 2 (flow) is empty"},
        {"1,2.5/3.5", "t.csv line 2: value 3 is missing: the record ends at a slash"},
        {"1,x,3.5", "t.csv line 2: value 2 (flow) must be a number, found 'x'"},
    };
    for (const auto& c : cases) {
        ListReader r = ListReader::from_text("t.csv", "header\nline\nnext\n");
        std::string line;
        r.skip();
        r.read_line(line);
        int i = 0;
        float a = 0.0f, b = 0.0f;
        const std::vector<Field> fields = {Field(i), Field(a).named("flow"), Field(b)};
        if (c.error == nullptr) {
            r.read_text(c.text, fields);
            EXPECT_EQ(i, 1) << c.text;
            EXPECT_EQ(a, 2.5f) << c.text;
            EXPECT_EQ(b, 3.5f) << c.text;
            ASSERT_TRUE(r.read_line(line));
            EXPECT_EQ(line, "next");
        } else {
            EXPECT_EQ(test::error_of<InputError>([&] { r.read_text(c.text, fields); }), c.error);
        }
    }
}

// A record holds nothing after its last target. A value there is most
// often a number cut in two by a decimal comma or a thousands separator,
// every value after the cut then standing one column over: the message
// gives the values expected and found and the first one over, and tells of
// the cut when that value follows a number or when a text target took a
// number that follows one. The count is told before any value is taken,
// so the shifted values are not reported as the wrong kind. Empty fields
// after the last target and what follows a slash hold no value.
TEST(ListReader, ValuesAfterTheLastTarget) {
    const std::string cut = ": a comma inside a number splits it in two, as decimal commas and thousands separators "
                            "are not read (write 1500.5, not 1,500.5 or 1500,5)";
    const struct {
        const char* what;
        bool continued;  // the record may go on over lines
        const char* text;
        std::string message;  // empty: read whole
    } cases[] = {
        {"trailing empty fields", false, "'basin',7,1500.0,'Basic','evap.csv',,,  ,\n", ""},
        {"values after a slash", false, "'basin',7,1500.0,'Basic','evap.csv'/ 8 9\n", ""},
        {"a text after the last text", false, "'basin',7,1500.0,'Basic','evap.csv','more'\n",
         "t.csv line 1: a record of 5 values was expected, 6 found: value 6 ('more') stands after the last column"},
        {"a number after a number", false, "'basin',7,1500.0,'Basic',12,5\n",
         "t.csv line 1: a record of 5 values was expected, 6 found: value 6 ('5') stands after the last column" + cut},
        {"a cut number moving a text over", false, "'basin',7,1,500.0,'Basic','evap.csv'\n",
         "t.csv line 1: a record of 5 values was expected, 6 found: value 6 ('evap.csv') stands after the last column; "
         "value 4 (option) is the number 500.0 where a text is expected" + cut},
        {"the line of a record going on over lines", true, "'basin',7\n1,500.0,'Basic','evap.csv'\n",
         "t.csv line 2 (the record begins on line 1): a record of 5 values was expected, 6 found: value 6 "
         "('evap.csv') stands after the last column; value 4 (option) is the number 500.0 where a text is "
         "expected" + cut},
    };
    for (const auto& c : cases) {
        ListReader r = ListReader::from_text("t.csv", c.text);
        r.set_records_end_at_line(!c.continued);
        std::string name, option, file;
        int band = 0;
        float size = 0.0f;
        const std::string error = test::error_of<InputError>([&] {
            r.read({text(name, 0), Field(band), Field(size), text(option, 30).named("option"), text(file, 0)});
        });
        EXPECT_EQ(error, c.message.empty() ? "no error" : c.message) << c.what;
        if (c.message.empty()) {
            EXPECT_EQ(file, "evap.csv") << c.what;
        }
    }
    // An evaporation record written with a decimal comma.
    ListReader e = ListReader::from_text("evap.csv", "1999,12,26,0,069\n");
    e.set_records_end_at_line(true);
    int y = 0, mo = 0, d = 0;
    float evap = 0.0f;
    EXPECT_EQ(test::error_of<InputError>([&] { e.read({y, mo, d, Field(evap).named("evaporation")}); }),
              "evap.csv line 1: a record of 4 values was expected, 5 found: value 5 ('069') stands after the last "
              "column" + cut);
    EXPECT_EQ(evap, 0.0f);  // nothing taken
    // The first values of a record, whatever follows them.
    ListReader s = ListReader::from_text("evap.csv", "1999,12,26,0,069\n");
    s.set_records_end_at_line(true);
    ASSERT_TRUE(s.read_start_or_eof({y, mo, d}));
    EXPECT_EQ(d, 26);
}

// "#N/A" and "#DIV/0!", as spreadsheets write a missing value: the slash
// ends the record, and the message shows the whole field.
TEST(ListReader, FieldsCutByASlashAreShownWhole) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1999,12,26,#N/A\n", "evap.csv line 1: value 4 (evaporation) must be a number, found '#N/A': a slash ends a "
                              "record, so the field was read as '#N' and the record ended there"},
        {"1999,12,26,#DIV/0!,x\n", "evap.csv line 1: value 4 (evaporation) must be a number, found '#DIV/0!': a slash "
                                   "ends a record, so the field was read as '#DIV' and the record ended there"},
        {"1999,#N/A,26,0.1\n", "evap.csv line 1: value 2 must be an integer, found '#N/A': a slash ends a record, so "
                               "the field was read as '#N' and the record ended there"},
    };
    for (const auto& c : cases) {
        ListReader r = ListReader::from_text("evap.csv", c.text);
        r.set_records_end_at_line(true);
        int y = 0, mo = 0, d = 0;
        float evap = 0.0f;
        EXPECT_EQ(test::error_of<InputError>([&] { r.read({y, mo, d, Field(evap).named("evaporation")}); }),
                  c.message);
    }
}

// Which targets the last read gave a value: an empty field and the fields
// after a slash keep theirs.
TEST(ListReader, TargetsThatTookAValue) {
    ListReader r = ListReader::from_text("t.csv", "1,,3\n4/\n");
    r.set_records_end_at_line(true);
    int a = 0, b = 0, c = 0;
    r.read({a, b, c});
    EXPECT_TRUE(r.took_value(0));
    EXPECT_FALSE(r.took_value(1));
    EXPECT_TRUE(r.took_value(2));
    r.read({a, b, c});
    EXPECT_TRUE(r.took_value(0));
    EXPECT_FALSE(r.took_value(1));
    EXPECT_FALSE(r.took_value(2));
}

// A header line tells itself from a record by the numbers a record holds:
// a line reads as a record when it holds exactly its values, and a number
// wherever the record takes one.
TEST(ListReader, LinesThatHoldARecord) {
    const Field::Kind kinds[] = {Field::Kind::Int, Field::Kind::Real, Field::Kind::Text};
    const struct {
        const char* line;
        bool record;
    } cases[] = {
        {"1,2.5,abc", true},     {"1 2.5 'a b'", true},   {"1,2.5,abc,,", true},   {"1,2.5,", false},
        {"i,j,name", false},     {"1,'2.5',abc", false},  {"1,,abc", false},       {"1,2.5,abc,x", false},
        {"1.0,2.5,abc", false},  {"1,2.5,a/b", false},    {"1,2.5/", false},       {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ListReader::holds_record(c.line, kinds), c.record) << c.line;
    // Nothing tells a header of texts from a record of texts.
    const Field::Kind texts[] = {Field::Kind::Text, Field::Kind::Text};
    EXPECT_FALSE(ListReader::holds_record("a,b", texts));
}

// A record read from a text after the values that stand before it (the
// date of a dated line) is numbered from them, and may hold one of several
// counts of values: the targets take the first ones.
TEST(ListReader, RecordFromTextOfSeveralLengths) {
    const std::string cut = ": a comma inside a number splits it in two, as decimal commas and thousands separators "
                            "are not read (write 1500.5, not 1,500.5 or 1500,5)";
    const int widths[] = {2, 8, 11};
    const struct {
        const char* text;
        std::string message;  // empty: read
    } cases[] = {
        {"5.0", ""},
        {"5.0,0,1,2,3,4,5", ""},
        {"5.0,0,1,2,3,4,5,6,7,8,,", ""},
        {"x", "r.csv line 1: value 2 (flow) must be a number, found 'x'"},
        {"1,500", "r.csv line 1: a record of 2, 8 or 11 values was expected, 3 found: value 3 ('500') stands after the "
                  "last column of a record of 2" + cut},
        {"5.0,0,1,2,3,4,5,6,7", "r.csv line 1: a record of 2, 8 or 11 values was expected, 10 found: value 9 ('6') "
                                "stands after the last column of a record of 8" + cut},
        {"5.0,0,1,2,3,4,5,6,7,8,9", "r.csv line 1: a record of 2, 8 or 11 values was expected, 12 found: value 12 ('9') "
                                    "stands after the last column of a record of 11" + cut},
    };
    for (const auto& c : cases) {
        ListReader r = ListReader::from_text("r.csv", std::string("01/15/2010,") + c.text + "\n");
        std::string line;
        ASSERT_TRUE(r.read_line(line));
        float flow = 0.0f;
        const std::string error =
            test::error_of<InputError>([&] { r.read_text(c.text, {Field(flow).named("flow")}, widths, 2); });
        EXPECT_EQ(error, c.message.empty() ? "no error" : c.message) << c.text;
    }
}

}  // namespace
}  // namespace tavo

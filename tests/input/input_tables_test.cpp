// The one way every table is read: counting, the records, and the end of
// the table.
#include "input/input_tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/list_reader.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

constexpr TableLayout kPairs{"pairs.csv", 2, true};

ListReader pairs(const std::string& text) {
    ListReader r = ListReader::from_text("pairs.csv", text);
    r.set_records_end_at_line(true);
    return r;
}

// A table must hold exactly the records it is read for: one that ends
// before them, or goes on after them, ends the run with one message.
TEST(TableRecords, ExactlyTheRecordsExpected) {
    const struct {
        const char* text;
        int n;
        const char* message;  // nullptr: read whole
    } cases[] = {
        {"h\n1,2\n3,4\n", 2, nullptr},
        {"h\n1,2\n3,4\n\n, ,\n", 2, nullptr},
        {"h\n1,2\n3,4,,\n", 2, nullptr},  // empty fields after the layout hold no value
        {"h\n1,2\n3,4,5,6\n", 2,
         "pairs.csv line 3: a record of 2 values was expected, 4 found: value 3 ('5') stands after the last column: "
         "a comma inside a number splits it in two, as decimal commas and thousands separators are not read (write "
         "1500.5, not 1,500.5 or 1500,5)"},
        {"h\n1,2\n", 2,
         "pairs.csv line 2: the table ends after 1 record of the 2 expected (one for each cell listed in "
         "TavoGrid.csv)"},
        {"h\n1,2\n\n", 2, "pairs.csv line 2: the table ends after 1 record of the 2 expected"},
        {"h\n1,2\n3,4\n5,6\n", 2,
         "pairs.csv line 4: the table holds more than the 2 records expected (one for each cell listed in "
         "TavoGrid.csv)"},
        {"h\n1,2\n3,4\n\n5,6\n", 2, "pairs.csv line 5: the table holds more than the 2 records expected"},
        {"h\n1,2\n3\n", 2, "pairs.csv line 3: a record of 2 values was expected, 1 found on the line"},
    };
    for (const auto& c : cases) {
        ListReader r = pairs(c.text);
        r.skip();
        int a = 0, b = 0, read = 0;
        const std::string error = test::error_of<InputError>([&] {
            read_records(r, kPairs, {Field(a), Field(b)}, c.n, kOneForEachCell, [&](int k) { read = k; });
        });
        if (c.message)
            EXPECT_THAT(error, HasSubstr(c.message)) << c.text;
        else
            EXPECT_EQ(error, "no error") << c.text;
    }
}

// The count of a table leaves out the blank lines that end it, and the
// records are then read from the first; lines whose key is refused hold no
// record wherever they stand, whatever else they hold.
TEST(TableRecords, CountingWithAndWithoutAKey) {
    ListReader r = pairs("h\n1,2\n0\n3,4\n-1,x,y\n5,6\n\n,,\n");
    r.skip();
    EXPECT_EQ(count_records(r), 5);
    int key = 0, b = 0;
    const RecordKey positive{&key, [](int v) { return v > 0; }, "key", "0 for a line that holds none"};
    EXPECT_EQ(count_records(r, &positive), 3);
    std::vector<int> seen;
    read_records(r, kPairs, {Field(key), Field(b)}, 3, kCountedRecords, [&](int) { seen.push_back(b); },
                 &positive);
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 6}));

    // A line without its key is named itself, not where the count runs out.
    for (const char* text : {"h\n1,2\n,4\n", "h\n1,2\n/4\n"}) {
        ListReader t = pairs(text);
        t.skip();
        EXPECT_EQ(test::error_of<InputError>([&] { count_records(t, &positive); }),
                  "pairs.csv line 3: value 1 (key) is empty: every line gives its key (0 for a line that holds none)")
            << text;
    }

    // A layout and targets that differ are the program's own fault.
    ListReader s = pairs("h\n1,2\n");
    s.skip();
    EXPECT_THROW(read_records(s, kPairs, {Field(b)}, 1, kCountedRecords, [](int) {}), std::logic_error);
}

// Every table has its layout, once.
TEST(TableRecords, EveryTableHasOneLayout) {
    std::set<std::string> names;
    for (const TableLayout& t : kTableLayouts) {
        EXPECT_GT(t.values, 0) << t.name;
        EXPECT_TRUE(names.insert(t.name).second) << t.name;
    }
    EXPECT_EQ(names.size(), 25u);
    EXPECT_EQ(project_tables().size(), 23u);
    EXPECT_STREQ(project_tables().front().name, "TavoGrid.csv");
    EXPECT_STREQ(project_tables().back().name, "OutputPolygons.csv");
}

}  // namespace
}  // namespace tavo

// The water-level boundary table: fixed and series boundaries, the opening
// and positioning of the series at the start of the run, and bad input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "input/boundary_table.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;
using test::day_of_2000;

using TransportTable = test::BoundaryTable;

// A fixed boundary, a lower-case "f" (fixed too: its file is never opened)
// and a series boundary whose kind "Fixed" is kept as its first letter "F".
// The run starts on 1/1/2000 and takes its first level one hour into the
// day: between the records of 1/1 (3 ft) and 1/2 (5 ft), 3 + 2 / 24 ft.
TEST_F(TransportTable, FixedAndSeriesBoundariesAndTheFirstLevel) {
    table(record(1, "N", "2.5") + record(2, "f", "-1.25", "never_opened.csv") + record(3, "Fixed", "9", "level.csv"));
    series("level.csv", {"1999,12,31,0,1.0", "2000,1,1,0,3.0", "2000,1,2,0,5.0", "2000,1,3,0,4.0"});
    read_transport_file(m);

    ASSERT_EQ(m.ntrans, 3);
    const trans_type& fixed = m.trans(1);
    EXPECT_EQ(fixed.seg, 1);
    EXPECT_FALSE(fixed.level_from_file);
    EXPECT_EQ(fixed.bc_level, 2.5f);
    EXPECT_EQ(fixed.unit, 0);
    EXPECT_EQ(m.trans(2).level_kind, "f");
    EXPECT_FALSE(m.trans(2).level_from_file);
    EXPECT_EQ(m.trans(2).bc_level, -1.25f);

    const trans_type& s = m.trans(3);
    EXPECT_EQ(s.seg, 3);
    EXPECT_EQ(s.level_kind, "F");
    EXPECT_TRUE(s.level_from_file);
    EXPECT_EQ(s.fixed_level, 9.0f);
    EXPECT_EQ(s.file_name, dir.dir() + "level.csv");
    EXPECT_EQ(s.kind2, "S");
    EXPECT_EQ(s.bc_values(1), 6.0f);
    EXPECT_EQ(s.bc_values(21), 26.0f);
    EXPECT_EQ(s.file2, "second.csv");
    EXPECT_FLOAT_EQ(s.bc_level, 3.0f + 2.0f / 24.0f);
    // The window: the records of 1/1 and 1/2 at their own times.
    EXPECT_EQ(s.win_day(1), 1);
    EXPECT_EQ(s.win_time(1), day_of_2000(1, 1));
    EXPECT_EQ(s.win_level(2), 5.0f);
    EXPECT_EQ(s.win_time(2), day_of_2000(1, 2));
    // The only unit handed out; the series reads on after 1/2.
    EXPECT_EQ(s.unit, 11);
    EXPECT_EQ(m.unit_counter, 11);
    std::string line;
    ASSERT_TRUE(m.input_series.at(11).read_line(line));
    EXPECT_EQ(line, "2000,1,3,0,4.0");

    EXPECT_EQ(out.str(), (ListLine() << "number of tansport files = " << 3).str() + "\n" +
                             (ListLine() << "trans = " << 1 << " seg = " << 1 << " elev = " << 2.5f).str() + "\n" +
                             (ListLine() << "trans = " << 2 << " seg = " << 2 << " elev = " << -1.25f).str() + "\n" +
                             (ListLine() << "trans = " << 3 << " seg = " << 3 << " elev = " << s.bc_level).str() +
                             "\n\n");
}

// The table of its header alone: no boundary, no unit.
TEST_F(TransportTable, HeaderOnlyTableHoldsNoBoundary) {
    table("");
    read_transport_file(m);
    EXPECT_EQ(m.ntrans, 0);
    EXPECT_EQ(m.unit_counter, 10);
    EXPECT_EQ(out.str(), (ListLine() << "number of tansport files = " << 0).str() + "\n\n");
}

// A series may begin exactly at the first step's time (hour 1 of the start
// date): it is then at its first record.
TEST_F(TransportTable, SeriesBeginningAtTheFirstStep) {
    table(record(2, "F", "0", "level.csv"));
    series("level.csv", {"2000,1,1,1,7.5", "2000,1,1,2,8.5", "2000,1,1,3,9.5"});
    read_transport_file(m);
    EXPECT_EQ(m.trans(1).bc_level, 7.5f);
}

TEST_F(TransportTable, BadInputEndsTheRunNamingFileAndLine) {
    const std::string d = dir.dir();
    series("ok.csv", {"2000,1,1,0,1.0", "2000,1,2,0,1.0", "2000,1,3,0,1.0"});
    series("two.csv", {"2000,1,1,0,1.0", "2000,1,2,0,1.0"});
    series("none.csv", {});
    series("late.csv", {"2000,1,1,2,1.0", "2000,1,2,0,1.0", "2000,1,3,0,1.0"});
    series("date.csv", {"2000,1,1,0,1.0", "2000,2,30,0,1.0", "2000,3,1,0,1.0"});
    series("hour.csv", {"2000,1,1,0,1.0", "2000,1,1,25,1.0", "2000,1,3,0,1.0"});
    series("order.csv", {"2000,1,1,6,1.0", "2000,1,1,3,1.0", "2000,1,3,0,1.0"});
    series("short.csv", {"2000,1,1,0,1.0", "2000,1,2,0", "2000,1,3,0,1.0"});
    struct {
        std::string records;
        std::string message;
    } cases[] = {
        {record(0, "N", "1"), "transport.csv line 2: value 1 (reach) must be a reach number 1..3, found 0"},
        {record(1, "N", "1") + record(4, "N", "1"), "transport.csv line 3: value 1 (reach) must be a reach number 1..3, found 4"},
        {record(1, "F", "1"), "transport.csv line 2: value 4 (level series) is empty"},
        {"1,'N',2.0\n", "transport.csv line 2: a record of 27 values was expected, 3 found on the line"},
        {record(1, "F", "1", "missing.csv"),
         d + "missing.csv: file not found (it is required); " + d + "transport.csv line 2 names it"},
        {record(1, "F", "1", "two.csv"), d + "two.csv: a level series needs at least three records"},
        {record(1, "F", "1", "none.csv"), d + "none.csv: a level series needs at least three records"},
        {record(1, "F", "1", "late.csv"),
         d + "late.csv line 2: the level series begins at 01/01/2000 hour 2.0, after the first step of the run takes "
             "its level at 01/01/2000 hour 1.0; it must begin no later"},
        {record(1, "F", "1", "date.csv"), d + "date.csv line 3: the date 2/30/2000 (year, month, day) is not a calendar date"},
        {record(1, "F", "1", "hour.csv"), d + "hour.csv line 3: value 4 (hour) must be an hour of the day, 0 to 24, found 25.0"},
        {record(1, "F", "1", "order.csv"),
         d + "order.csv line 3: the record of 01/01/2000 hour 3.0 is earlier than the record before it (01/01/2000 "
             "hour 6.0); records must be in time order"},
        {record(1, "F", "1", "short.csv"), d + "short.csv line 3: a record of 5 values was expected, 4 found on the line"},
    };
    for (const auto& c : cases) {
        table(c.records);
        EXPECT_THAT(read_error(), HasSubstr(c.message)) << c.message;
    }
    table(record(1, "F", "1", "ok.csv"));
    EXPECT_EQ(read_error(), "no error");
    dir.write("transport.csv", "");
    EXPECT_EQ(read_error(), d + "transport.csv: the file is empty; a line was expected");
}

}  // namespace
}  // namespace tavo

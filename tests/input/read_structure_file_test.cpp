// The weir, pump, culvert and gate tables and the boundary files of outfall
// gates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/model.h"
#include "input/check_input_files.h"
#include "input/input.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A table line of n values: column c holds c + 0.5, unless `set` gives it.
std::string line(int n, const std::map<int, std::string>& set) {
    std::string s;
    for (int c = 1; c <= n; ++c) {
        if (c > 1) s += ',';
        auto it = set.find(c);
        s += it != set.end() ? it->second : std::to_string(c) + ".5";
    }
    return s + "\n";
}

// A model of three reaches whose structure tables are written by the tests.
struct StructureTables : test::ProjectTest {
    void SetUp() override { m.nreach = 3; }
    std::string error() {
        return test::error_of<InputError>([&] { read_structure_file(m); });
    }
};

// Every column lands in its field; an outfall weir has no crest, an outfall
// culvert no tailwater, and only a gate to the outfall reads its boundary
// file, whose first two records it keeps. Speeds per minute become rates
// per second.
TEST_F(StructureTables, EveryTableColumnByColumn) {
    dir.write("structures_Weirs.csv", "h\n" + line(17, {{1, "'weir a'"}, {2, "1"}, {3, "2"}}) +
                                          line(17, {{1, "'to sea'"}, {2, "3"}, {3, "0"}}));
    dir.write("structures_Pumps.csv", "h\n" + line(54, {{1, "'p'"}, {2, "2"}, {3, "1"}, {54, "'north station'"}}));
    dir.write("structures_Culverts.csv",
              "h\n" + line(9, {{1, "c1"}, {2, "1"}, {3, "2"}, {6, "'box'"}}) +
                  line(9, {{1, "c2"}, {2, "2"}, {3, "3"}, {6, "pipe"}}) +
                  line(9, {{1, "c3"}, {2, "3"}, {3, "0"}, {6, "pipe"}}));
    dir.write("gate_sea.csv", "Y,M,D,Level\n1999,12,1,0.25\n1999,12,2,0.5\n1999,12,3,0.75\n");
    dir.write("structures_Gates.csv",
              "h\n" + line(45, {{1, "g1"}, {2, "1"}, {3, "3"}, {6, "6.0"}, {7, "1.5"}, {45, "'none.csv'"}}) +
                  line(45, {{1, "g2"}, {2, "3"}, {3, "0"}, {45, "'" + dir.dir() + "gate_sea.csv'"}}));
    read_structure_file(m);
    EXPECT_EQ(out.str(),
              " number of weirs =            2\n number of pumps =            1\n"
              " number of culverts =            3\n number of gates =            2\n");

    ASSERT_EQ(m.nweirs, 2);
    const weir_type& w = m.weir(1);
    EXPECT_EQ(w.from_reach, 1);
    EXPECT_EQ(w.to_reach, 2);
    EXPECT_EQ(w.weir_coef, 4.5f);
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(w.crest_elev(k), k + 4.5f) << k;
    EXPECT_EQ(w.crest_length, 17.5f);
    EXPECT_FALSE(w.outfall);
    EXPECT_TRUE(m.weir(2).outfall);
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(m.weir(2).crest_elev(k), -99999.0f) << k;

    ASSERT_EQ(m.npumps, 1);
    const pump_type& p = m.pump(1);
    EXPECT_EQ(p.from_reach, 2);
    EXPECT_EQ(p.to_reach, 1);
    EXPECT_EQ(p.rate_in, 4.5f);
    EXPECT_EQ(p.rate_out, 5.5f);
    EXPECT_EQ(p.in_from_max(1), 6.5f);
    EXPECT_EQ(p.in_from_max(12), 17.5f);
    EXPECT_EQ(p.in_to_min(1), 18.5f);
    EXPECT_EQ(p.out_to_max(1), 30.5f);
    EXPECT_EQ(p.out_from_min(12), 53.5f);
    EXPECT_EQ(p.pump_text, "north station");
    EXPECT_FALSE(p.outfall || p.pump_on_in || p.pump_on_out);

    ASSERT_EQ(m.nculverts, 3);
    const culvert_type& c = m.culvert(2);
    EXPECT_EQ(c.from_reach, 2);
    EXPECT_EQ(c.to_reach, 3);
    EXPECT_EQ(c.invert_elev, 4.5f);
    EXPECT_EQ(c.culvert_col5, 5.5f);
    EXPECT_EQ(c.culvert_height, 7.5f);
    EXPECT_EQ(c.culvert_coef, 8.5f);
    EXPECT_EQ(c.culvert_col9, 9.5f);
    EXPECT_EQ(c.tailwater, 0.0f);
    EXPECT_TRUE(m.culvert(3).outfall);
    EXPECT_EQ(m.culvert(3).tailwater, -99999.0f);

    ASSERT_EQ(m.ngates, 2);
    const gate_type& g = m.gate(1);
    EXPECT_EQ(g.from_reach, 1);
    EXPECT_EQ(g.to_reach, 3);
    EXPECT_EQ(g.gate_width, 4.5f);
    EXPECT_EQ(g.sill_elev, 5.5f);
    EXPECT_FLOAT_EQ(g.open_rate, 0.1f);
    EXPECT_FLOAT_EQ(g.close_rate, 0.025f);
    EXPECT_EQ(g.max_opening, 8.5f);
    EXPECT_EQ(g.open_above(1), 9.5f);
    EXPECT_EQ(g.open_tail_below(1), 21.5f);
    EXPECT_EQ(g.close_below(12), 44.5f);
    EXPECT_EQ(g.file_name, "none.csv");  // kept, never opened
    EXPECT_FALSE(g.has_bc_file);
    EXPECT_EQ(g.unit, 0);
    const gate_type& sea = m.gate(2);
    EXPECT_TRUE(sea.has_bc_file);
    EXPECT_EQ(sea.unit, 11);  // the first unit the counter hands out
    EXPECT_EQ(sea.bc_ymd1(1), 1999);
    EXPECT_EQ(sea.bc_ymd1(3), 1);
    EXPECT_EQ(sea.bc_value1, 0.25f);
    EXPECT_EQ(sea.bc_ymd2(3), 2);
    EXPECT_EQ(sea.bc_value2, 0.5f);
    EXPECT_EQ(sea.tailwater, 0.0f);
}

// A missing table gives no structures and no line; a header alone gives a
// count of 0.
TEST_F(StructureTables, MissingAndEmptyTables) {
    dir.write("structures_Culverts.csv", "Label,From,To\n");
    dir.write("structures_Gates.csv", "");
    read_structure_file(m);
    EXPECT_EQ(out.str(), " number of culverts =            0\n");
    EXPECT_EQ(m.nweirs + m.npumps + m.nculverts + m.ngates, 0);
}

// Pump and culvert tables may end early: the records the file ends before
// (a record cut short, blank lines at the end) are dropped, and said.
// The four tables are read alike: blank lines at the end hold no structure,
// while a record short of values, or a blank line before a record, ends the
// run naming its line.
TEST_F(StructureTables, EveryTableEndsInBlankLinesAndRecordsAreWhole) {
    const struct {
        const char* table;
        int values;
        int* count;
    } kinds[] = {{"structures_Weirs.csv", 17, &m.nweirs},
                 {"structures_Pumps.csv", 54, &m.npumps},
                 {"structures_Culverts.csv", 9, &m.nculverts},
                 {"structures_Gates.csv", 45, &m.ngates}};
    for (const auto& k : kinds) {
        const std::string two = line(k.values, {{2, "1"}, {3, "2"}}) + line(k.values, {{2, "2"}, {3, "3"}});
        dir.write(k.table, "h\n" + two + "\n , ,\n,,,\n");
        read_structure_file(m);
        EXPECT_EQ(*k.count, 2) << k.table;
        EXPECT_THAT(out.str(), Not(HasSubstr("warning"))) << k.table;

        dir.write(k.table, "h\n" + two + "'cut',1,2,4.5\n");
        EXPECT_THAT(error(), HasSubstr(std::string(k.table) + " line 4: a record of " + std::to_string(k.values) +
                                       " values was expected, 4 found on the line"));
        dir.write(k.table, "h\n" + line(k.values, {{2, "1"}, {3, "2"}}) + ",,\n" + line(k.values, {{2, "2"}, {3, "3"}}));
        EXPECT_THAT(error(), HasSubstr(std::string(k.table) +
                                       " line 3: the line is blank, and a record follows on line 4 (blank lines may "
                                       "only end the file)"));
        dir.write(k.table, "h\n");
        out.str("");
    }
}

// Faults that end the run, naming the table (or the boundary file) and the
// line.
TEST_F(StructureTables, FaultsEndTheRunNamingTableAndLine) {
    const std::string d = dir.dir();
    struct Case {
        const char* what;
        const char* table;
        std::string text;
        std::string message;
    } cases[] = {
        {"a weir to reach 4 of 3", "structures_Weirs.csv", "h\n" + line(17, {{2, "1"}, {3, "2"}}) + line(17, {{2, "1"}, {3, "4"}}),
         d + "structures_Weirs.csv line 3: to reach (value 3) must be a reach number 0..3 (0 is the outfall), found 4"},
        {"a pump from reach -1", "structures_Pumps.csv", "h\n" + line(54, {{2, "-1"}, {3, "2"}}),
         d + "structures_Pumps.csv line 2: from reach (value 2) must be a reach number 0..3 (0 is the outfall), found -1"},
        {"a negative weir coefficient", "structures_Weirs.csv", "h\n" + line(17, {{2, "1"}, {3, "2"}, {4, "-3"}}),
         "line 2: column 4 (weir_coef) is out of range: it must be >= 0, found -3.0"},
        {"a negative pumping rate", "structures_Pumps.csv", "h\n" + line(54, {{2, "1"}, {3, "2"}, {5, "-1"}}),
         "line 2: column 5 (rate_out) is out of range: it must be >= 0, found -1.0"},
        {"a negative culvert coefficient", "structures_Culverts.csv", "h\n" + line(9, {{2, "1"}, {3, "2"}, {8, "-2"}}),
         "line 2: column 8 (culvert_coef) is out of range: it must be >= 0, found -2.0"},
        {"a negative closing speed", "structures_Gates.csv", "h\n" + line(45, {{2, "1"}, {3, "2"}, {7, "-1"}}),
         "line 2: column 7 (close_speed) is out of range: it must be >= 0, found -1.0"},
        // A structure moves water between two different water bodies.
        {"a culvert from reach 2 to itself", "structures_Culverts.csv", "h\n" + line(9, {{2, "2"}, {3, "2"}}),
         d + "structures_Culverts.csv line 2: the structure runs from reach 2 to itself (values 2 and 3): a structure "
             "joins two different reaches (0 is the outfall)"},
        {"a pump from the outfall to the outfall", "structures_Pumps.csv", "h\n" + line(54, {{2, "0"}, {3, "0"}}),
         "structures_Pumps.csv line 2: the structure runs from reach 0 to itself"},
        {"a gate to reach 9", "structures_Gates.csv", "h\n" + line(45, {{2, "1"}, {3, "9"}}),
         d + "structures_Gates.csv line 2: to reach (value 3) must be a reach number 0..3"},
        {"a weir table cut short", "structures_Weirs.csv", "h\n" + line(17, {{2, "1"}, {3, "2"}}) + "'w',1,2,3\n",
         "line 3: a record of 17 values was expected, 4 found on the line"},
        {"an outfall gate without its file", "structures_Gates.csv",
         "h\n" + line(45, {{2, "1"}, {3, "0"}, {45, "'" + d + "sea.csv'"}}),
         d + "sea.csv: file not found (it is required); " + d + "structures_Gates.csv line 2 names it"},
        {"an outfall gate without a file name", "structures_Gates.csv", "h\n" + line(45, {{2, "1"}, {3, "0"}, {45, "''"}}),
         "structures_Gates.csv line 2: the boundary file name (value 45) of a gate to the outfall is empty"},
    };
    for (const Case& c : cases) {
        dir.write(c.table, c.text);
        EXPECT_THAT(error(), HasSubstr(c.message)) << c.what;
        dir.write(c.table, "h\n");
    }
    // A boundary file of one record, and one whose second record names no
    // day.
    dir.write("sea.csv", "Y,M,D,Level\n1999,12,1,0.25\n");
    dir.write("structures_Gates.csv", "h\n" + line(45, {{2, "1"}, {3, "0"}, {45, "'" + d + "sea.csv'"}}));
    EXPECT_EQ(error(), d + "sea.csv line 2: unexpected end of file; a record of 4 values was expected, 0 found");
    dir.write("sea.csv", "Y,M,D,Level\n2000,2,29,0.25\n2001,2,29,0.5\n");
    EXPECT_EQ(error(), d + "sea.csv line 3: the date 2/29/2001 (year, month, day) is not a calendar date");
}

// The check of the input files finds exactly the boundary files the gate
// reader opens, also where an empty to-reach repeats the record before.
TEST_F(StructureTables, InputCheckFindsTheGatesBoundaryFiles) {
    const std::string d = dir.dir();
    for (const char* f : {"a.csv", "b.csv", "c.csv"}) dir.write(f, "h\n2000,1,1,0.0\n2000,1,2,0.0\n");
    dir.write("structures_Gates.csv",
              "h\n" + line(45, {{2, "1"}, {3, "0"}, {45, "'" + d + "a.csv'"}}) +
                  line(45, {{2, "2"}, {3, ""}, {45, "'" + d + "b.csv'"}}) +
                  line(45, {{2, "2"}, {3, "3"}, {45, "'" + d + "c.csv'"}}));
    read_structure_file(m);
    ASSERT_EQ(m.ngates, 3);
    std::vector<std::string> opened, checked;
    for (int g = 1; g <= m.ngates; ++g)
        if (m.gate(g).has_bc_file) opened.push_back(m.gate(g).file_name);
    for (const NamedInput& f : gate_boundary_files(m)) checked.push_back(f.path);
    EXPECT_EQ(opened, (std::vector<std::string>{d + "a.csv", d + "b.csv"}));
    EXPECT_EQ(checked, opened);
}

}  // namespace
}  // namespace tavo

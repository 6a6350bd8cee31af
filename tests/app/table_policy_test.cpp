// One way to read a table, held by every table and series the run reads:
// the bundled example is run with one file changed at a time, in both
// programs.
//
// - Blank lines (empty, or only blanks and commas) at the end of a file
//   change nothing.
// - A blank line with a record after it ends the run naming the blank line.
// - A record short of values ends the run naming the file, the line and the
//   values expected and found; it never takes the next line's values.
// - A table read for a number of records it does not hold (the per-cell
//   tables, the fixed tables) ends the run with one message for both ways.
// - A value after the last column ends the run naming the file, the line
//   and the values expected and found.
// - A header line that reads as a record (a file saved without its header,
//   whose first record the header skip would lose) ends the run.
// Every refusal leaves the previous run's outputs as they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "input/input_tables.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

enum class Kind {
    counted,    // the count comes from the table itself
    fixed,      // the run knows how many records the table holds
    parameter,  // the parameter record, which may continue on the next line
    series,     // a forcing, level, gate or point-source series
};

struct File {
    const char* name;
    int head;                 // lines before the first record
    Kind kind;
    const char* why = "";     // what fixes the count of a fixed table
};

const File kFiles[] = {
    {"modelparams.csv", 1, Kind::parameter, "the parameter record"},
    {"TavoGrid.csv", 1, Kind::counted},
    {"area_adjustments.csv", 1, Kind::fixed, "one factor for each of the nine land-use bands"},
    {"flowlines.csv", 1, Kind::fixed, "one for each cell listed in TavoGrid.csv"},
    {"CellData_1.csv", 1, Kind::fixed, "one for each cell listed in TavoGrid.csv"},
    {"CellData_2.csv", 1, Kind::fixed, "one for each cell listed in TavoGrid.csv"},
    {"reaches.csv", 1, Kind::counted},
    {"reachcon.csv", 1, Kind::counted},
    {"reachgrid.csv", 1, Kind::counted},
    {"structures_Weirs.csv", 1, Kind::counted},
    {"structures_Pumps.csv", 1, Kind::counted},
    {"structures_Culverts.csv", 1, Kind::counted},
    {"structures_Gates.csv", 1, Kind::counted},
    {"Reservoirs.csv", 1, Kind::counted},
    {"connections.csv", 1, Kind::counted},
    {"resgrid.csv", 1, Kind::counted},
    {"transport.csv", 1, Kind::counted},
    {"PointSource_Grid.csv", 1, Kind::counted},
    {"pointsource_reach.csv", 1, Kind::counted},
    {"RFmap_index.csv", 2, Kind::fixed, "one for each cell listed in TavoGrid.csv"},
    {"Chem_Parms.csv", 1, Kind::fixed, "three lines of basic coefficients, then three of advanced ones"},
    {"outputcontrol_grid.csv", 1, Kind::counted},
    {"outputcontrol_reachseg.csv", 1, Kind::counted},
    {"OutputPolygons.csv", 1, Kind::counted},
    {"outputpolygon_pond.csv", 1, Kind::counted},
    {"evap.csv", 0, Kind::series},
    {"rainfall.csv", 1, Kind::series},
    {"river_level.csv", 1, Kind::series},
    {"gate_outfall.csv", 1, Kind::series},
    {"ps_cell_3_2.csv", 1, Kind::series},
    {"ps_effluent.csv", 1, Kind::series},
    {"ps_intake.csv", 1, Kind::series},
};

void PrintTo(const File& f, std::ostream* os) { *os << f.name; }

// The files whose number of records the run knows before reading them.
std::vector<File> files_of_known_count() {
    std::vector<File> v;
    for (const File& f : kFiles)
        if (f.kind == Kind::fixed || f.kind == Kind::parameter) v.push_back(f);
    return v;
}

// The layout of a table file of the example (the polygon cell lists share
// one).
int values_of(const std::string& name) {
    if (name.rfind("outputpolygon_", 0) == 0) return table::polygon_cells.values;
    for (const TableLayout& t : kTableLayouts)
        if (name == t.name) return t.values;
    return 0;
}

// The first n values of a comma-separated line (quoted texts kept whole).
std::string first_values(const std::string& line, int n) {
    char quote = 0;
    int values = 1;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ',' && values++ == n) {
            return line.substr(0, k);
        }
    }
    return line;
}

struct Policy : ::testing::TestWithParam<std::tuple<const char*, File>> {
    const std::string program = std::get<0>(GetParam());
    const File file = std::get<1>(GetParam());
    // The earlier build reads its reach point-source series from files of
    // their own.
    std::string name() const {
        const std::string n = file.name;
        const bool beta = program == TAVO_BETA_EXE;
        if (beta && (n == "ps_effluent.csv" || n == "ps_intake.csv")) return n.substr(0, n.size() - 4) + "_beta.csv";
        return n;
    }
    // Runs the example with the file changed; the run's status and console.
    test::CommandResult run(const test::TempDir& d, const std::function<void(Lines&)>& change) const {
        test::copy_example(d, program);
        test::edit(d, name(), change);
        return test::run_command("'" + program + "' ./", d.path());
    }
    std::string at(int line) const { return name() + " line " + std::to_string(line) + ": "; }
    // Runs the example, then again with the file changed: the second run is
    // refused and leaves the first one's outputs byte for byte; its console.
    std::string refused(const std::function<void(Lines&)>& change) const {
        test::TempDir d;
        test::copy_example(d, program);
        const std::string command = "'" + program + "' ./";
        EXPECT_EQ(test::run_command(command, d.path()).status, 0);
        const auto before = test::outputs_of(d);
        test::edit(d, name(), change);
        const auto r = test::run_command(command, d.path());
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_EQ(test::outputs_of(d), before);
        return r.out;
    }
};

// The fields of a comma-separated line (quoted texts kept whole).
int fields_of(const std::string& line) {
    char quote = 0;
    int n = 1;
    for (char c : line) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ',') {
            ++n;
        }
    }
    return n;
}

// Blank lines at the end hold no record: the run is the run without them,
// also where a series is read to its end (the evaporation and rainfall
// series then end the run at a day boundary, a level series that ends too
// early ends it with its last line named). Two days show a table's effect.
TEST_P(Policy, BlankLinesAtTheEndChangeNothing) {
    const std::string n = file.name;
    auto to_its_end = [&](const test::TempDir& d) {
        test::copy_example(d, program);
        const bool read_to_end = n == "evap.csv" || n == "rainfall.csv" || n == "river_level.csv";
        test::edit(d, "modelparams.csv", [&](Lines& l) {
            l[1].replace(l[1].find("03/05/2000"), 10, read_to_end ? "12/31/2000" : "12/26/1999");
        });
        if (n == "rainfall.csv") test::edit(d, n, [](Lines& l) { l.resize(1 + 24 * 90); });
        if (n == "river_level.csv") test::edit(d, n, [](Lines& l) { l.resize(1 + 60); });
    };
    test::TempDir plain, d;
    to_its_end(plain);
    const auto p = test::run_command("'" + program + "' ./", plain.path());
    to_its_end(d);
    test::edit(d, name(), [](Lines& l) { l.insert(l.end(), {"", "  ", ", ,,", "\t"}); });
    const auto r = test::run_command("'" + program + "' ./", d.path());
    EXPECT_EQ(r.status, p.status) << r.out;
    EXPECT_EQ(r.status, n == "river_level.csv" ? 2 : 0) << r.out;
    EXPECT_EQ(r.out, p.out);
    EXPECT_EQ(test::outputs_of(d), test::outputs_of(plain));
}

// A blank line with a record after it is named where it stands.
TEST_P(Policy, BlankLineBeforeARecordIsNamed) {
    // The parameter record may continue after blank lines.
    if (file.kind == Kind::parameter) GTEST_SKIP();
    test::TempDir d;
    // After the first record, or before it when it is the only one.
    int blank = 0;
    const auto r = run(d, [&](Lines& l) {
        const int at = static_cast<int>(l.size()) > file.head + 1 ? file.head + 1 : file.head;
        l.insert(l.begin() + at, ",,");
        blank = at + 1;
    });
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_THAT(r.out, HasSubstr(at(blank) + "the line is blank, and a record follows on line " +
                                 std::to_string(blank + 1) + " (blank lines may only end the file)"));
}

// A record short of values never takes the next line's.
TEST_P(Policy, RecordShortOfValuesIsNamed) {
    test::TempDir d;
    const int values = values_of(file.name);
    const int kept = file.kind == Kind::series ? 3 : values - 1;
    const auto r = run(d, [&](Lines& l) {
        std::string& first = l[static_cast<std::size_t>(file.head)];
        first = first_values(first, kept);
    });
    EXPECT_EQ(r.status, 2) << r.out;
    if (file.kind == Kind::series)
        EXPECT_THAT(r.out, HasSubstr(at(file.head + 1) + "a record of ")) << r.out;
    else if (file.kind == Kind::parameter)
        EXPECT_THAT(r.out, HasSubstr(at(file.head + 1) + "unexpected end of file; a record of 9 values was "
                                                         "expected, 8 found"));
    else
        EXPECT_THAT(r.out, HasSubstr(at(file.head + 1) + "a record of " + std::to_string(values) +
                                     " values was expected, " + std::to_string(kept) + " found on the line"));
}

// A value after the last column (most often a number cut in two by a
// decimal comma or a thousands separator) is named with the values expected
// and found, in the first record the run reads value by value: a table's
// first, the start date's in the evaporation and rainfall series, whose
// records before it are only dated.
TEST_P(Policy, ValueAfterTheLastColumnIsNamed) {
    const std::string n = file.name;
    int line = 0, found = 0;
    const std::string out = refused([&](Lines& l) {
        std::size_t k = static_cast<std::size_t>(file.head);
        if (n == "evap.csv" || n == "rainfall.csv")
            while (l[k].rfind("1999,12,25,", 0) != 0) ++k;
        l[k] += ",999";
        line = static_cast<int>(k) + 1;
        found = fields_of(l[k]);
    });
    EXPECT_THAT(out, HasSubstr(at(line) + "a record of ")) << out;
    EXPECT_THAT(out, HasSubstr(" values was expected, " + std::to_string(found) + " found: value " +
                               std::to_string(found) + " ('999') stands after the last column"));
}

// A file saved without its header: its first record, where the header
// stood, is named, and with the rainfall what it would do to every day.
TEST_P(Policy, FileWithoutItsHeaderIsNamed) {
    if (file.head == 0) GTEST_SKIP() << "the evaporation series has no header";
    const std::string out = refused([&](Lines& l) { l.erase(l.begin() + file.head - 1); });
    EXPECT_THAT(out, HasSubstr(at(file.head) + "this line is the header, which the run skips, but it reads as "));
    EXPECT_THAT(out, HasSubstr(std::string(file.name) == "rainfall.csv"
                                   ? "saved without its header, the series would be read one hour off"
                                   : " would lose its first record; put a header line (the column names) above the "
                                     "records"));
}

// A table read for a number of records it does not hold ends the run with
// one message, whether it ends before them or goes on after them.
struct KnownCount : Policy {};
TEST_P(KnownCount, TableHoldingOtherThanItsRecordsIsNamed) {
    test::TempDir d;
    int records = 0, lines = 0;
    auto r = run(d, [&](Lines& l) {
        records = static_cast<int>(l.size()) - file.head;
        l.push_back(l.back());
        lines = static_cast<int>(l.size());
    });
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_THAT(r.out, HasSubstr(at(lines) + "the table holds more than the " + std::to_string(records) +
                                 (records == 1 ? " record" : " records") + " expected (" + file.why + ")"));
    if (file.kind == Kind::parameter) return;

    test::TempDir e;
    r = run(e, [&](Lines& l) { l.pop_back(); });
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_THAT(r.out, HasSubstr(at(records + file.head - 1) + "the table ends after " + std::to_string(records - 1) +
                                 " records of the " + std::to_string(records) + " expected (" + file.why + ")"));
}

// The grid's extent, the polygon shares and the hot-start file, with the
// example, in both programs.
struct ExampleInput : ::testing::TestWithParam<const char*> {
    const std::string program = GetParam();
    test::CommandResult run(const test::TempDir& d) const {
        return test::run_command("'" + program + "' ./", d.path());
    }
};

// One mistyped record asks for a grid of which the 28 listed cells are a
// speck: refused before anything is sized, naming the record.
TEST_P(ExampleInput, GridExtentOfAMistypedIndex) {
    test::TempDir d;
    test::copy_example(d, program);
    test::edit(d, "TavoGrid.csv", [](Lines& l) { l.back().replace(l.back().find(",6,4,"), 5, ",3000,3000,"); });
    const auto r = run(d);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_THAT(r.out, HasSubstr("TavoGrid.csv line 29: cell (3000, 3000), the largest i and j of the table, makes a "
                                 "grid of 3000 by 3000 cells, 9000000 for the 28 cells listed (a grid may hold at most "
                                 "100 times its listed cells), whose arrays would take "));
}

// Shares written 1.0000001, as spreadsheets and GIS tools write whole
// shares, are whole shares.
TEST_P(ExampleInput, PolygonSharesRoundedByOtherTools) {
    test::TempDir plain, d;
    test::copy_example(plain, program);
    ASSERT_EQ(run(plain).status, 0);
    test::copy_example(d, program);
    test::edit(d, "outputpolygon_upland west.csv", [](Lines& l) {
        for (std::size_t k = 1; k < l.size(); ++k) l[k] = first_values(l[k], 2) + ",1.0000001";
    });
    const auto r = run(d);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(test::outputs_of(d), test::outputs_of(plain));
}

// The hot-start file of the example's own run, changed: a pump on reach 99
// of 4 and a blank line are named on their lines.
TEST_P(ExampleInput, HotStartFaultsNamedOnTheirLines) {
    test::TempDir d;
    test::copy_example(d, program);
    ASSERT_EQ(run(d).status, 0);
    const Lines written = test::lines_of(d.read("output/hotstart.txt"));
    // The header, two records per cell of the 6 x 5 grid, 4 reaches, 4
    // links and 2 reservoirs come before the pump.
    const std::size_t pump = 1 + 2 * 30 + 4 + 4 + 2;
    ASSERT_THAT(written[pump], ::testing::StartsWith("            3           0 "));
    const struct {
        const char* what;
        std::function<void(Lines&)> change;
        std::string message;
    } cases[] = {
        {"a pump from reach 99", [&](Lines& l) { l[pump].replace(0, 13, "           99"); },
         "hotstart.txt line 72: from reach (value 1) must be a reach number 0..4 (0 is the outfall), found 99"},
        {"a blank line", [](Lines& l) { l.insert(l.begin() + 65, ""); },
         "hotstart.txt line 66: the line is blank, and a record follows on line 67"},
    };
    for (const auto& c : cases) {
        Lines l = written;
        c.change(l);
        std::string text;
        for (const std::string& s : l) text += s + "\n";
        d.write("hotstart.txt", text);
        const auto r = run(d);
        EXPECT_EQ(r.status, 2) << c.what << "\n" << r.out;
        EXPECT_THAT(r.out, HasSubstr(c.message)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, ExampleInput, ::testing::Values(TAVO_EXE, TAVO_BETA_EXE),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == TAVO_BETA_EXE ? "beta" : "tavo";
                         });

std::string test_name(const ::testing::TestParamInfo<Policy::ParamType>& info) {
    std::string n = std::string(std::get<0>(info.param) == std::string(TAVO_BETA_EXE) ? "beta_" : "tavo_") +
                    std::get<1>(info.param).name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(EveryFile, Policy,
                         ::testing::Combine(::testing::Values(TAVO_EXE, TAVO_BETA_EXE), ::testing::ValuesIn(kFiles)),
                         test_name);
INSTANTIATE_TEST_SUITE_P(EveryFile, KnownCount,
                         ::testing::Combine(::testing::Values(TAVO_EXE, TAVO_BETA_EXE),
                                            ::testing::ValuesIn(files_of_known_count())),
                         test_name);

}  // namespace
}  // namespace tavo

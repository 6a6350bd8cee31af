// The column tables of docs/inputs.md against the program: every table the
// readers read has a section, each section's columns run 1, 2, ... without a
// gap and number as many as the reader takes, every column of a table has
// the name and the range that the program checks its records against, and a
// small project whose tables and series are written from the documented
// columns alone (no file of the example) runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/list_reader.h"
#include "input/check_input_files.h"
#include "input/input.h"
#include "input/input_tables.h"
#include "test_support.h"

namespace tavo {
namespace {

// One row of a column table: its positions first to last (`open`: and every
// position after it, one per gauge or constituent) and its name.
struct DocColumn {
    int first = 0, last = 0;
    bool open = false;
    std::string name;
    std::string range;  // as written, backquotes kept
};

// The column table of one section, keyed by the section's file (the first
// `...` of its heading) or its heading text.
struct DocTable {
    std::vector<DocColumn> columns;
    // Columns when every position is fixed; the fixed ones before an open
    // row otherwise.
    int count() const { return columns.empty() ? 0 : columns.back().open ? columns.back().first - 1 : columns.back().last; }
    bool open() const { return !columns.empty() && columns.back().open; }
};

std::string trim_text(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::vector<std::string> cells_of(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t k = 1; k < row.size(); ++k) {
        if (row[k] == '|') {
            cells.push_back(trim_text(cell));
            cell.clear();
        } else {
            cell += row[k];
        }
    }
    return cells;
}

std::string section_key(const std::string& heading) {
    const auto a = heading.find('`');
    if (a == std::string::npos) return trim_text(heading);
    return heading.substr(a + 1, heading.find('`', a + 1) - a - 1);
}

// A position cell: "7", "36-47" or "5+".
DocColumn parse_position(const std::string& text, const std::string& where) {
    DocColumn c;
    std::string s = text;
    if (!s.empty() && s.back() == '+') {
        c.open = true;
        s.pop_back();
    }
    const auto dash = s.find('-');
    try {
        c.first = std::stoi(s.substr(0, dash));
        c.last = dash == std::string::npos ? c.first : std::stoi(s.substr(dash + 1));
    } catch (const std::exception&) {
        ADD_FAILURE() << where << ": position '" << text << "' is not N, N-M or N+";
    }
    return c;
}

// Every column table of the page: the first table of a section whose header
// starts with "| position | name |".
std::map<std::string, DocTable> read_column_tables(const std::string& page) {
    std::map<std::string, DocTable> tables;
    std::string key;
    bool in_table = false, done = false;
    for (const std::string& line : test::lines_of(page)) {
        if (line.rfind("## ", 0) == 0) {
            key = section_key(line.substr(3));
            in_table = done = false;
            continue;
        }
        if (line.rfind("| position | name |", 0) == 0 && !done) {
            in_table = true;
            continue;
        }
        if (!in_table) continue;
        if (line.rfind("|", 0) != 0) {
            in_table = false;
            done = true;
            continue;
        }
        const std::vector<std::string> cells = cells_of(line);
        if (cells.empty() || cells[0].rfind("---", 0) == 0) continue;
        const std::string where = key + " row '" + line.substr(0, 40) + "'";
        DocColumn c = parse_position(cells[0], where);
        c.name = cells.size() > 1 ? cells[1] : "";
        std::erase(c.name, '`');
        c.range = cells.size() > 4 ? cells[4] : "";
        tables[key].columns.push_back(c);
    }
    return tables;
}

std::string inputs_page() { return test::read_file(std::string(TAVO_SOURCE_DIR) + "/docs/inputs.md"); }

// The values per record that the readers take. Tables with a layout constant
// of their own use it.
struct ReaderLayout {
    int values;
    bool open;  // and one value per gauge or constituent after them
};
std::map<std::string, ReaderLayout> reader_layouts() {
    // Every table, by the layout its reader reads it with.
    std::map<std::string, ReaderLayout> layouts;
    for (const TableLayout& t : kTableLayouts) layouts[t.name] = {t.values, false};
    // The series.
    layouts.insert({
        {"rainfall.csv", {4, true}},
        {"Evaporation series", {4, false}},
        {"Solar radiation and air temperature series", {4, false}},
        {"Gate boundary files", {4, false}},
        {"Level series", {5, false}},
        // Date, flow and the concentrations of the advanced constituents.
        {"Cell point-source series", {4 + 8, false}},
        {"Reach point-source series", {3, true}},
    });
    return layouts;
}

TEST(InputsPage, EveryColumnTableMatchesItsReader) {
    const auto tables = read_column_tables(inputs_page());
    const auto layouts = reader_layouts();
    for (const auto& [key, layout] : layouts) {
        const auto found = tables.find(key);
        if (found == tables.end()) {
            ADD_FAILURE() << "docs/inputs.md has no column table for " << key;
            continue;
        }
        const DocTable& t = found->second;
        // Rows in position order, each starting where the one before ended.
        int next = 1;
        for (const DocColumn& c : t.columns) {
            EXPECT_EQ(c.first, next) << key << ": column " << c.name << " should start at position " << next;
            EXPECT_LE(c.first, c.last) << key << ": column " << c.name;
            EXPECT_TRUE(!c.open || &c == &t.columns.back()) << key << ": only the last row may be open";
            next = c.last + 1;
        }
        EXPECT_EQ(t.count(), layout.values) << key << ": the page documents " << t.count()
                                            << " columns, the reader takes " << layout.values;
        EXPECT_EQ(t.open(), layout.open) << key;
    }
    for (const auto& [key, t] : tables)
        EXPECT_TRUE(layouts.count(key)) << "docs/inputs.md documents columns of " << key
                                        << ", which no reader layout here names";
}

// The range column of every table is the range its reader checks: the
// same columns, by position and name, and each range as the program words
// it.
TEST(InputsPage, EveryRangeIsTheOneTheProgramChecks) {
    const auto tables = read_column_tables(inputs_page());
    for (const TableLayout& t : kTableLayouts) {
        const auto found = tables.find(t.name);
        if (found == tables.end()) continue;  // reported by the test above
        const std::vector<DocColumn>& doc = found->second.columns;
        ASSERT_EQ(doc.size(), t.columns.size()) << t.name << ": the page and the program list other columns";
        for (std::size_t k = 0; k < doc.size(); ++k) {
            const Column& c = t.columns[k];
            EXPECT_EQ(doc[k].first, c.first) << t.name << " " << c.name;
            EXPECT_EQ(doc[k].last, c.last) << t.name << " " << c.name;
            EXPECT_EQ(doc[k].name, c.name) << t.name << " column " << c.first;
            EXPECT_EQ(doc[k].range, range_text(c)) << t.name << " column " << c.first << " (" << c.name << ")";
        }
    }
}

// The messages the page quotes, of the way tables and series are written,
// are the program's own: each is made by the reader from the fault the page
// describes.
TEST(InputsPage, QuotedMessagesAreTheProgramsOwn) {
    // The page's text with its lines joined, as a quote spanning lines reads.
    std::string page;
    for (const std::string& line : test::lines_of(inputs_page())) page += " " + trim_text(line);
    auto quoted = [&](const std::string& message) {
        EXPECT_NE(page.find("`" + message + "`"), std::string::npos) << "docs/inputs.md does not quote: " << message;
    };
    int y = 0, mo = 0, d = 0;
    float evap = 0.0f;
    const std::vector<Field> evap_record = {Field(y), Field(mo), Field(d), Field(evap).named("evaporation")};

    // A table saved without its header: a grid record in its first line.
    ListReader grid = ListReader::from_text(
        "TavoGrid.csv", "'C0102',1,2,A,N,Y,N,N,0.5,250000.0,1,1,221,'B1',750,250,1,2,21.00,2.0,'c','b',250000.0,0\n");
    quoted(test::error_of<InputError>([&] { read_header(grid, table::grid); }));

    // An empty field where the value must be positive.
    ListReader params = ListReader::from_text(
        "modelparams.csv", "h\n'run','basin',,'none','12/25/1999','12/26/1999','evap.csv','-999','-999'\n");
    std::string texts[8];
    float cell_size = 0.0f;
    const std::vector<Field> fields = {text(texts[0], 0), text(texts[1], 0), Field(cell_size), text(texts[2], 0),
                                       text(texts[3], 0), text(texts[4], 0), text(texts[5], 0), text(texts[6], 0),
                                       text(texts[7], 0)};
    params.skip();
    params.read(fields);
    const std::string empty = test::error_of<InputError>(
        [&] { check_record(params, table::parameters, fields, RecordScope{}); });
    quoted(empty.substr(empty.find("column 3")));

    // A spreadsheet's #N/A.
    ListReader na = ListReader::from_text("evap.csv", "1999,12,26,#N/A\n");
    na.set_records_end_at_line(true);
    const std::string slash = test::error_of<InputError>([&] { na.read(evap_record); });
    quoted(slash.substr(slash.find("value 4")));

    // A decimal comma on the 26th line of an evaporation series.
    std::string days;
    for (int day = 1; day <= 25; ++day) days += "1999,12," + std::to_string(day) + ",0.1\n";
    ListReader comma = ListReader::from_text("evap.csv", days + "1999,12,26,0,069\n");
    comma.set_records_end_at_line(true);
    for (int day = 1; day <= 25; ++day) comma.read(evap_record);
    quoted(test::error_of<InputError>([&] { comma.read(evap_record); }));
}

TEST(InputsPage, DocumentsEveryTableOfAProject) {
    const std::string page = inputs_page();
    for (const TableLayout& t : project_tables())
        EXPECT_NE(page.find("\n## `" + std::string(t.name) + "`\n"), std::string::npos)
            << "docs/inputs.md has no section for " << t.name;
}

// ---- a project written from the column tables alone -----------------------

// One record: values by the documented column name; a name that covers a
// run of positions fills the whole run. Every other column holds 0, which
// reads as a number, an integer or a text.
using Record = std::vector<std::pair<std::string, std::string>>;

class DocProject {
public:
    explicit DocProject(const test::TempDir& dir) : dir_(dir), tables_(read_column_tables(inputs_page())) {}

    // The line of a record of `key`'s table: every documented column.
    std::string line(const std::string& key, const Record& record) const {
        const auto t = tables_.find(key);
        if (t == tables_.end()) {
            ADD_FAILURE() << "no column table for " << key;
            return {};
        }
        // An open last row takes its values (one per gauge or constituent,
        // comma-separated) at its first position.
        std::size_t n = static_cast<std::size_t>(t->second.count());
        for (const auto& [name, value] : record)
            if (t->second.open() && t->second.columns.back().name == name) n += 1;
        std::vector<std::string> values(n, "0");
        for (const auto& [name, value] : record) {
            bool named = false;
            for (const DocColumn& c : t->second.columns) {
                if (c.name != name) continue;
                named = true;
                for (int p = c.first; p <= c.last; ++p) values.at(static_cast<std::size_t>(p - 1)) = value;
            }
            EXPECT_TRUE(named) << key << " documents no column named " << name;
        }
        std::string s;
        for (const std::string& v : values) s += (s.empty() ? "" : ",") + v;
        return s + "\n";
    }
    // The header: the documented names, which the program skips.
    std::string header(const std::string& key) const {
        std::string s;
        for (const DocColumn& c : tables_.at(key).columns) s += (s.empty() ? "" : ",") + c.name;
        return s + "\n";
    }
    void write(const std::string& file, const std::string& key, const std::vector<Record>& records,
               const std::string& before = "") const {
        std::string text = before + header(key);
        for (const Record& r : records) text += line(key, r);
        dir_.write(file, text);
    }

private:
    const test::TempDir& dir_;
    std::map<std::string, DocTable> tables_;
};

// Two cells in a row: upland land at (1, 1) draining to a reach cell at
// (1, 2), whose reach spills over a weir to the outfall, with a gate beside
// it, is held by a river level, receives an effluent and gives the upland
// cell's point source nothing but a record. Three days, in the mode of the
// test's parameter; every series is written from its documented columns.
class SmallProject : public ::testing::TestWithParam<const char*> {};

TEST_P(SmallProject, WrittenFromTheColumnTablesAloneRuns) {
    const std::string option = GetParam();
    const bool advanced = option != "Basic";
    test::TempDir d;
    const DocProject p(d);

    p.write("modelparams.csv", "modelparams.csv",
            {{{"run_name", "'small'"},
              {"run_description", "'two cells and a reach'"},
              {"cell_size", "500.0"},
              {"transport_option", "'" + option + "'"},
              {"start_date", "'01/01/2001'"},
              {"end_date", "'01/03/2001'"},
              {"evap_file", "'evap.csv'"},
              {"solar_file", advanced ? "'solar.csv'" : "'-999'"},
              {"temp_file", advanced ? "'air.csv'" : "'-999'"}}});
    const Record land = {{"name", "'upland'"}, {"i", "1"}, {"j", "1"},         {"reach_flag", "N"},
                         {"canal_flag", "N"},  {"res_flag", "N"}, {"excluded", "N"}, {"flux_code", "410"},
                         {"elev", "12.0"},     {"area", "250000.0"}};
    Record reach_cell = land;
    reach_cell[0].second = "'reach'";
    reach_cell[2].second = "2";
    reach_cell[3].second = "Y";
    reach_cell[8].second = "10.0";
    p.write("TavoGrid.csv", "TavoGrid.csv", {land, reach_cell});
    p.write("flowlines.csv", "flowlines.csv",
            {{{"i", "1"}, {"j", "1"}, {"to_row", "1"}, {"to_col", "2"}},
             {{"i", "1"}, {"j", "2"}, {"to_row", "0"}, {"to_col", "0"}}});

    const Record soil = {{"icept_cap", "0.1"},  {"uz_nominal", "1.0"},  {"ovl_n", "0.3"},      {"ifw_index", "2.0"},
                         {"ifw_recess", "0.5"}, {"lz_et_par", "0.5"},   {"lz_nominal", "6.0"}, {"infil_index", "0.1"},
                         {"infil_ratio", "2.0"}, {"ovl_slope", "0.5"},  {"kh", "25.0"},        {"aq_bot", "-40.0"},
                         {"porosity", "0.2"},   {"emc_n", "1.5"},      {"sol_frac_n", "0.6"}, {"emc_p", "0.1"},
                         {"sol_frac_p", "0.4"}, {"emc_tss", "10.0"},   {"gw_n", "0.5"},       {"gw_sol_frac_n", "0.9"},
                         {"gw_p", "0.04"},      {"gw_sol_frac_p", "0.9"}, {"emc_n_adv", "1.5"}, {"frac_nh3", "0.1"},
                         {"frac_no3", "0.3"},   {"emc_p_adv", "0.1"},  {"frac_ip", "0.4"},    {"emc_cbod", "3.0"},
                         {"gw_n_adv", "0.5"},   {"gw_p_adv", "0.04"},  {"gw_cbod", "1.0"}};
    Record upland1 = soil, reach1 = soil;
    upland1.insert(upland1.end(), {{"i", "1"}, {"j", "1"}, {"feature", "'No Features'"}});
    reach1.insert(reach1.end(), {{"i", "1"}, {"j", "2"}, {"feature", "'Reach'"}});
    p.write("CellData_1.csv", "CellData_1.csv", {upland1, reach1});
    p.write("CellData_2.csv", "CellData_2.csv",
            {{{"i", "1"}, {"j", "1"}, {"pet_coef", "0.9"}}, {{"i", "1"}, {"j", "2"}, {"pet_coef", "1.0"}}});

    p.write("RFmap_index.csv", "RFmap_index.csv",
            {{{"i", "1"}, {"j", "1"}, {"gauge", "1"}}, {{"i", "1"}, {"j", "2"}, {"gauge", "1"}}}, "1\n");

    // The daily series, from the day before the start to the day after the
    // end where they are positioned or interpolated.
    const std::string concs = advanced ? "2.0,0.5,0.1,1.0,3.0,6.0,1.0,0.2" : "1.0,0.2,4.0,0.4,10.0";
    std::string rain, evap, solar, air, level, effluent, cell_source;
    for (int day = 1; day <= 3; ++day) {
        const std::string date = std::to_string(day);
        const Record ymd = {{"year", "2001"}, {"month", "1"}, {"day", date}};
        Record e = ymd;
        e.push_back({"evap", "0.1"});
        evap += p.line("Evaporation series", e);
        for (int h = 1; h <= 24; ++h) {
            Record r = ymd;
            r.insert(r.end(), {{"hour", std::to_string(h)}, {"rain", h >= 10 && h <= 14 ? "0.05" : "0.0"}});
            rain += p.line("rainfall.csv", r);
        }
        Record v = ymd;
        v.push_back({"value", "300.0"});
        solar += p.line("Solar radiation and air temperature series", v);
        v.back().second = "22.5";
        air += p.line("Solar radiation and air temperature series", v);
        effluent += p.line("Reach point-source series",
                           {{"date", "01/0" + date + "/2001"}, {"flow", "0.5"}, {"spare", "0"}, {"conc", concs}});
        Record c = ymd;
        c.insert(c.end(), {{"flow", "0.01"}, {"conc", "1.0"}, {"conc_adv", "1.0"}});
        cell_source += p.line("Cell point-source series", c);
    }
    for (int day = 31; day <= 36; ++day) {
        const bool january = day > 31;
        level += p.line("Level series", {{"year", january ? "2001" : "2000"},
                                         {"month", january ? "1" : "12"},
                                         {"day", std::to_string(january ? day - 31 : day)},
                                         {"hour", "0"},
                                         {"level", "7.5"}});
    }
    d.write("rainfall.csv", p.header("rainfall.csv") + rain);
    d.write("evap.csv", evap);  // no header
    d.write("solar.csv", p.header("Solar radiation and air temperature series") + solar);
    d.write("air.csv", p.header("Solar radiation and air temperature series") + air);
    d.write("river.csv", p.header("Level series") + level);
    d.write("effluent.csv", p.header("Reach point-source series") + effluent);
    d.write("upland_source.csv", p.header("Cell point-source series") + cell_source);

    // Half-saturation constants the advanced kinetics divide by; every rate
    // is left at 0.
    p.write("reaches.csv", "reaches.csv",
            {{{"reach_no", "1"},
              {"length", "500.0"},
              {"width", "20.0"},
              {"bottom_elev", "-6.0"},
              {"manning_n", "0.03"},
              {"bed_leakance", "0.001"},
              {"light_half_sat", "250.0"},
              {"n_half_sat", "0.02"},
              {"p_half_sat", "0.002"},
              {"nitrif_do_half_sat", "2.0"},
              {"denitrif_do_half_sat", "0.1"},
              {"mineral_phyt_half_sat", "1.0"},
              {"cbod_do_half_sat", "0.5"}}});
    p.write("reachcon.csv", "reachcon.csv", {{{"from_reach", "1"}, {"to_reach", "0"}}});
    p.write("reachgrid.csv", "reachgrid.csv", {{{"reach_no", "1"}, {"i", "1"}, {"j", "2"}, {"weight", "1.0"}}});
    // The reach spills to the outfall over a weir; a gate beside it stays
    // shut.
    p.write("structures_Weirs.csv", "structures_Weirs.csv",
            {{{"label", "'spill'"},
              {"from_reach", "1"},
              {"to_reach", "0"},
              {"weir_coef", "3.0"},
              {"crest_elev", "1.0"},
              {"crest_length", "2.0"}}});
    p.write("structures_Gates.csv", "structures_Gates.csv",
            {{{"label", "'gate'"},
              {"from_reach", "1"},
              {"to_reach", "0"},
              {"gate_width", "2.0"},
              {"sill_elev", "-6.0"},
              {"open_speed", "0.5"},
              {"close_speed", "0.5"},
              {"max_opening", "1.0"},
              {"open_above", "100.0"},
              {"open_tail_below", "100.0"},
              {"close_below", "50.0"},
              {"file_name", "'gate_level.csv'"}}});
    p.write("gate_level.csv", "Gate boundary files",
            {{{"year", "2001"}, {"month", "1"}, {"day", "1"}, {"level", "0.5"}},
             {{"year", "2001"}, {"month", "1"}, {"day", "2"}, {"level", "0.5"}}});
    p.write("transport.csv", "transport.csv",
            {{{"seg", "1"}, {"kind", "F"}, {"fixed_level", "0.0"}, {"file_name", "'river.csv'"}}});
    p.write("pointsource_reach.csv", "pointsource_reach.csv", {{{"reach_no", "1"}, {"file_name", "'effluent.csv'"}}});
    p.write("PointSource_Grid.csv", "PointSource_Grid.csv",
            {{{"i", "1"}, {"j", "1"}, {"file_name", "'upland_source.csv'"}}});
    p.write("Chem_Parms.csv", "Chem_Parms.csv", std::vector<Record>(6, Record{{"label", "'coefficients'"}}));
    p.write("outputcontrol_grid.csv", "outputcontrol_grid.csv",
            {{{"i", "1"}, {"j", "1"}, {"label", "'upland'"}, {"id", "1"}}});
    std::filesystem::create_directory(d.path() / "output");

    const test::CommandResult r = test::run_command(std::string("'") + TAVO_EXE + "' ./", d.path());
    ASSERT_EQ(r.status, 0) << r.out;
    // The daily cell file as docs/outputs.md describes it: a header, the start
    // state dated the day before the start date, then one line a day.
    const auto cell = test::lines_of(d.read("output/cell_upland.csv"));
    ASSERT_EQ(cell.size(), 1u + 1u + 3u);
    EXPECT_EQ(cell[1].substr(0, 12), "12/31/2000 ,");
    EXPECT_EQ(cell[4].substr(0, 12), "01/03/2001 ,");
    EXPECT_TRUE(d.exists("output/small_CWB1.csv"));
}

INSTANTIATE_TEST_SUITE_P(Modes, SmallProject, ::testing::Values("Basic", "Advanced: Single Layer"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Basic" : "Advanced"); });

}  // namespace
}  // namespace tavo

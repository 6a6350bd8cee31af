// The hot-start file: written at the end of a run, read at the start of the
// next one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/behaviours.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/model.h"
#include "input/input.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;
using test::lines_of;

// A 3 x 2 grid with (3, 2) unlisted: (1, 1) holds a canal, (2, 1) a local
// storage; two reaches, three links, one reservoir, a pump, two gates and
// a water-level boundary.
void shape(Model& m, bool quality) {
    test::hand_grid(m, 3, 2);
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i)
            if (i != 3 || j != 2) test::list_cell(m, i, j).cp.feature = 'F';
    m.cell_par(1, 1).feature = 'C';
    m.cell_par(2, 1).ls_cap = 1.0f;
    m.nreach = 2;
    allocate_reaches(m, 2);
    for (int r = 1; r <= 2; ++r) {
        m.reach_par(r).width = 20.0f;
        m.reach_par(r).length = 1000.0f;
    }
    m.nreachcon = 3;
    allocate_links(m, 3);
    m.nres = 1;
    allocate_reservoirs(m, 1);
    m.npumps = 1;
    m.pump.allocate(1);
    m.ngates = 2;
    m.gate.allocate(2);
    m.ntrans = 1;
    m.trans.allocate(1);
    m.trans(1).seg = 2;
    if (quality) {
        m.basic_wq = true;
        m.nwq = 5;
    }
}

// Values that need every digit of their precision to come back: thirds,
// sevenths and ninths at several scales, signs mixed, a subnormal float.
struct Awkward {
    int k = 0;
    float f() {
        ++k;
        if (k % 17 == 0) return 1.0e-44f;
        return static_cast<float>(k % 3 == 0 ? -1 : 1) * (1.0f / static_cast<float>(k % 9 + 3)) *
               std::pow(10.0f, static_cast<float>(k % 7 - 3));
    }
    double d() {
        ++k;
        return 15.0 + 1.0 / (3.0 + k) + 1.0e-13 * k;
    }
    int i() { return ++k % 11 - 5; }
    bool b() { return ++k % 2 == 0; }
};

template <class T, int N, class G>
void fill_table(Fixed1<T, N>& t, G g) {
    for (int k = 1; k <= N; ++k) t(k) = g();
}

// Gives every value the file carries a value of its own, within the range
// of what it is (storages, depths and concentrations not negative) where
// the reader holds it to one: a cell that is not simulated keeps negative
// values, which nothing reads.
void fill_state(Model& m) {
    Awkward a;
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i) {
            const bool held = m.cell_par(i, j).active;
            auto f = [&] { return held ? std::fabs(a.f()) : a.f(); };
            cell_state_type& s = m.cell_state(i, j);
            for (float* x : {&s.icept, &s.surs, &s.uzs, &s.ifws, &s.lzs, &s.ret_store, &s.surs_imp}) *x = f();
            fill_table(s.hs_spare, [&] { return a.f(); });
            if (m.nwq > 0) {
                for (float* x : {&s.runoff_tn, &s.runoff_tp, &s.runoff_bod}) *x = f();
                for (int k = 1; k <= m.nwq; ++k) s.canal_conc(k) = f();
                for (int k = 1; k <= m.nwq; ++k) m.cell_step(i, j).runoff_conc(k) = f();
            }
            m.cell_land(i, j).infil_index = f();
            m.cell_land(i, j).recess_const = a.f();
            s.gwhgt = a.d();
            s.high_wt = a.b();
            // Only a canal cell holds canal water, only a local storage water.
            s.SW_depth = holds_canal(m.cell_par(i, j)) ? a.d() : 0.0;
            s.ls_vol = m.cell_par(i, j).ls_cap > 0.0f ? f() : 0.0f;
            s.can_outlet_open = holds_canal(m.cell_par(i, j));
        }
    for (int r = 1; r <= m.nreach; ++r) {
        m.reach_state(r).depth = a.d();
        m.reach_day(r).stage_sum = a.f();
        for (int k = 1; k <= m.nwq; ++k) m.reach_state(r).conc(k) = std::fabs(a.f());
        for (int k = 1; k <= m.nwq; ++k) m.reach_state(r).conc_lower(k) = std::fabs(a.f());
    }
    for (int b = 1; b <= m.ntrans; ++b) m.trans(b).bc_flow = a.f();
    // The generator some way into its sequence.
    for (int k = 0; k < 1000 + a.i(); ++k) m.random.next();
    for (int l = 1; l <= m.nreachcon; ++l) m.link_flow(l).flow = a.f();
    for (int n = 1; n <= m.nres; ++n) {
        m.res_state(n).depth = std::fabs(a.f());
        for (int layer = 1; layer <= 5; ++layer)
            for (int k = 1; k <= m.nwq; ++k) m.res_state(n).conc(layer, k) = std::fabs(a.f());
    }
    for (int p = 1; p <= m.npumps; ++p) {
        pump_type& x = m.pump(p);
        for (int* v : {&x.from_reach, &x.to_reach, &x.pump_spare_a, &x.direction, &x.pump_spare_b}) *v = a.i();
        for (auto* t : {&x.in_from_max, &x.in_to_min, &x.out_to_max, &x.out_from_min})
            fill_table(*t, [&] { return a.f(); });
        for (float* v : {&x.rate_in, &x.rate_out, &x.flow, &x.pump_spare_c}) *v = a.f();
        x.pump_text = "it's 1/2, \"half\"";
        x.outfall = a.b();
        x.pump_on_in = a.b();
        x.pump_on_out = a.b();
        // What the table's checks allow: reaches of the network, rates
        // that are not negative, and the flags that follow from them.
        x.from_reach = 2;
        x.to_reach = 0;
        x.direction = -1;
        x.rate_in = std::fabs(x.rate_in);
        x.rate_out = std::fabs(x.rate_out);
        x.outfall = true;
    }
    for (int g = 1; g <= m.ngates; ++g) {
        gate_type& x = m.gate(g);
        for (int* v : {&x.from_reach, &x.to_reach, &x.direction, &x.gate_spare, &x.unit}) *v = a.i();
        fill_table(x.bc_ymd1, [&] { return a.i(); });
        fill_table(x.bc_ymd2, [&] { return a.i(); });
        for (float* v : {&x.gate_width, &x.sill_elev, &x.open_rate, &x.close_rate, &x.max_opening}) *v = a.f();
        for (auto* t : {&x.open_above, &x.open_tail_below, &x.close_below}) fill_table(*t, [&] { return a.f(); });
        for (float* v : {&x.opening, &x.flow, &x.bc_value1, &x.bc_value2, &x.tailwater}) *v = a.f();
        x.has_bc_file = a.b();
        x.file_name = g == 1 ? "" : "  tides/gate 2.csv";
        x.from_reach = 1;
        x.to_reach = g == 1 ? 0 : 2;
        x.direction = g == 1 ? 0 : 1;
        for (float* v : {&x.gate_width, &x.open_rate, &x.close_rate, &x.max_opening, &x.opening}) *v = std::fabs(*v);
        x.opening = std::min(x.opening, x.max_opening);
        x.has_bc_file = x.to_reach == 0;
    }
}

struct HotStart : test::ProjectTest {
    HotStart() { dir.write("output/.keep", ""); }

    // The file the model writes, put where a run looks for it.
    std::string written(Model& from) {
        write_hotstart(from);
        const std::string text = dir.read("output/hotstart.txt");
        dir.write("hotstart.txt", text);
        return text;
    }
};

TEST_F(HotStart, RoundTripGivesTheSameFileBitForBit) {
    for (bool quality : {false, true}) {
        Model a{tavo_behaviours(), out};
        a.project_dir = dir.dir();
        shape(a, quality);
        fill_state(a);
        const std::string first = written(a);

        // Every record on a line of its own: the header, two per cell, one
        // per reach, link, pump and gate, two per reservoir; with water
        // quality one more per cell, one per cell and variable, one per
        // reach and variable, five per reservoir and variable. Then the
        // continuation line, the random states, one per cell and one per
        // boundary; with water quality one more per cell and one per reach
        // and variable.
        const std::size_t cells = 6, nwq = quality ? 5 : 0;
        const std::vector<std::string> l = lines_of(first);
        const std::size_t earlier = 1 + 2 * cells + 2 + 3 + 2 * 1 + 1 + 2 +
                                    (quality ? cells * (1 + nwq) + 2 * nwq + 5 * 1 * nwq : 0);
        EXPECT_EQ(l.size(), earlier + 1 + 1 + cells + 1 + (quality ? cells + 2 * nwq : 0)) << quality;
        ASSERT_GT(l.size(), earlier);
        // The header: the grid, the counts and the program that wrote it.
        EXPECT_EQ(l[0], (ListLine() << 3 << 2 << 2 << 1 << static_cast<int>(nwq) << "'tavo'").str());
        EXPECT_EQ(l[earlier], " continuation");
        EXPECT_EQ(l[earlier + 1], (ListLine() << static_cast<int>(a.random.state1())
                                              << static_cast<int>(a.random.state2())).str());

        out.str("");
        Model b{tavo_behaviours(), out};
        b.project_dir = dir.dir();
        shape(b, quality);
        read_hotstart(b);
        EXPECT_EQ(out.str(), " Hotstart file exists - attempting hotstart\n");
        EXPECT_TRUE(b.hotstart);
        write_hotstart(b);
        EXPECT_EQ(dir.read("output/hotstart.txt"), first) << quality;

        // The values came back exactly, each in its own precision; the cell
        // that is not listed is carried all the same.
        for (int j = 1; j <= 2; ++j)
            for (int i = 1; i <= 3; ++i) {
                EXPECT_TRUE(b.cell_state(i, j) == a.cell_state(i, j)) << i << "," << j;
                EXPECT_TRUE(b.cell_land(i, j) == a.cell_land(i, j)) << i << "," << j;
            }
        for (int j = 1; j <= 2; ++j)
            for (int i = 1; i <= 3; ++i)
                EXPECT_TRUE(b.cell_step(i, j).runoff_conc == a.cell_step(i, j).runoff_conc) << i << "," << j;
        EXPECT_TRUE(b.cell_state(1, 1).can_outlet_open);
        EXPECT_EQ(b.reach_state(2).depth, a.reach_state(2).depth);
        EXPECT_TRUE(b.reach_state(2).conc_lower == a.reach_state(2).conc_lower);
        EXPECT_EQ(b.trans(1).bc_flow, a.trans(1).bc_flow);
        // The random sequence goes on where it stood.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(b.random.next(), a.random.next());
        EXPECT_EQ(b.pump(1).pump_text, "it's 1/2, \"half\"");
        EXPECT_EQ(b.gate(1).file_name, "");
        EXPECT_EQ(b.gate(2).file_name, "  tides/gate 2.csv");
        EXPECT_EQ(b.gate(2).close_below(12), a.gate(2).close_below(12));
        EXPECT_EQ(b.res_state(1).conc(5, 5), a.res_state(1).conc(5, 5));
    }
}

// tavo-beta writes its own name, and takes its own file back whole.
TEST_F(HotStart, TheEarlierBuildNamesItself) {
    Model a{beta_behaviours(), out};
    a.project_dir = dir.dir();
    shape(a, true);
    fill_state(a);
    const std::string first = written(a);
    EXPECT_EQ(lines_of(first)[0], (ListLine() << 3 << 2 << 2 << 1 << 5 << "'tavo-beta'").str());
    out.str("");
    Model b{beta_behaviours(), out};
    b.project_dir = dir.dir();
    shape(b, true);
    read_hotstart(b);
    EXPECT_EQ(out.str(), " Hotstart file exists - attempting hotstart\n");
    write_hotstart(b);
    EXPECT_EQ(dir.read("output/hotstart.txt"), first);
}

// Replaces item n (1-based) of a line of blank-separated items.
void set_item(std::string& line, int n, const std::string& v) {
    std::vector<std::string> items;
    std::istringstream in(line);
    for (std::string s; in >> s;) items.push_back(s);
    items[static_cast<std::size_t>(n - 1)] = v;
    line.clear();
    for (const std::string& s : items) line += " " + s;
}

// A file of the run's own network, as an earlier run wrote it.
struct HotStartFile : HotStart {
    std::vector<std::string> lines;
    HotStartFile() {
        Model a{tavo_behaviours(), out};
        a.project_dir = dir.dir();
        shape(a, false);
        fill_state(a);
        lines = lines_of(written(a));
        out.str("");
        shape(m, false);
    }
    void put(const std::vector<std::string>& l) {
        std::string text;
        for (const std::string& s : l) text += s + "\n";
        dir.write("hotstart.txt", text);
    }
    std::string read_error() {
        return test::error_of<InputError>([&] { read_hotstart(m); });
    }
    // Line numbers of the file (1-based) of the items after the cells.
    static constexpr int kFirstCanal = 2 + 6, kFirstReach = kFirstCanal + 6, kFirstLink = kFirstReach + 2,
                         kFirstRes = kFirstLink + 3, kPump = kFirstRes + 1, kFirstGate = kPump + 1,
                         kSecondRes = kFirstGate + 2, kContinuation = kSecondRes + 1, kRandom = kContinuation + 1,
                         kFirstOutlet = kRandom + 1, kBoundary = kFirstOutlet + 6;
};

// Canal water only in canal cells, local-storage water only where there is
// a local storage; reach volumes follow the depths; the second reservoir
// depth is the one kept; the pump and gate records replace the tables'.
TEST_F(HotStartFile, ReadTimeRules) {
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kBoundary));
    lines[kFirstCanal - 1] = " 2.25";     // cell (1, 1), a canal cell
    lines[kFirstCanal - 1 + 1] = " 3.5";  // cell (1, 2), not a canal cell
    // ls_vol is value 14 of a cell's first record: cell (1, 2) has no local
    // storage, cell (2, 1) has one.
    set_item(lines[2], 14, "7.5");
    set_item(lines[3], 14, "0.5");
    lines[kFirstReach - 1] = " 2.5 100.0";
    lines[kFirstRes - 1] = " 1.0";
    lines[kSecondRes - 1] = " 4.0";
    // Only a canal cell has an outlet to be open.
    lines[kFirstOutlet - 1] = " T";      // cell (1, 1)
    lines[kFirstOutlet - 1 + 1] = " T";  // cell (1, 2)
    put(lines);
    m.pump(1).pump_text = "from the table";
    m.pump(1).rate_in = 99.0f;
    m.gate(2).opening = 99.0f;
    read_hotstart(m);
    EXPECT_EQ(m.cell_state(1, 1).SW_depth, 2.25);
    EXPECT_EQ(m.cell_state(1, 2).SW_depth, 0.0);
    EXPECT_EQ(m.cell_state(1, 2).ls_vol, 0.0f);
    EXPECT_EQ(m.cell_state(2, 1).ls_vol, 0.5f);
    EXPECT_EQ(m.reach_state(1).depth, 2.5);
    EXPECT_EQ(m.reach_day(1).stage_sum, 100.0f);
    EXPECT_EQ(m.reach_state(1).volume, 50000.0);  // 20 ft x 2.5 ft x 1000 ft
    EXPECT_EQ(m.res_state(1).depth, 4.0f);
    EXPECT_TRUE(m.cell_state(1, 1).can_outlet_open);
    EXPECT_FALSE(m.cell_state(1, 2).can_outlet_open);
    EXPECT_EQ(m.pump(1).pump_text, "it's 1/2, \"half\"");
    EXPECT_NE(m.pump(1).rate_in, 99.0f);
    EXPECT_NE(m.gate(2).opening, 99.0f);
}

TEST_F(HotStartFile, ColdStartWithoutTheFile) {
    std::filesystem::remove(dir.path() / "hotstart.txt");
    m.cell_state(1, 1).SW_depth = 3.0;
    read_hotstart(m);
    EXPECT_EQ(out.str(), " No hotstart file found - proceeding with cold start\n");
    EXPECT_FALSE(m.hotstart);
    EXPECT_EQ(m.cell_state(1, 1).SW_depth, 3.0);
    EXPECT_EQ(m.cell_state(2, 2).gwhgt, 0.0);

    // The file in the project folder is the one looked for and the one read,
    // also when the folder is given without its trailing separator; a file
    // whose name runs into the folder's is neither.
    put(lines);
    std::filesystem::rename(dir.path() / "hotstart.txt", dir.path().string() + "hotstart.txt");
    m.project_dir = dir.path().string();
    read_hotstart(m);
    EXPECT_FALSE(m.hotstart);
    std::filesystem::remove(dir.path().string() + "hotstart.txt");
    put(lines);
    read_hotstart(m);
    EXPECT_TRUE(m.hotstart);
    EXPECT_NE(m.cell_state(2, 2).gwhgt, 0.0);
}

// The header must describe the run's grid and counts; the first difference
// is named on the console and ends the run, naming the file.
TEST_F(HotStartFile, HeaderMismatches) {
    const struct {
        const char* header;
        const char* message;
    } cases[] = {
        {"4 2 2 1 0", "# of cells is different in hotstart file"},
        {"3 3 2 1 0", "# of cells is different in hotstart file"},
        {"3 2 1 1 0", "# of reaches is different in hotstart file"},
        {"3 2 2 0 0", "# of reserviors is different in hotstart file"},
        {"3 2 2 1 5", "# of WQ variables is different in hotstart file"},
        {"3 2 3 1 8", "# of reaches is different in hotstart file"},  // the first difference only
    };
    for (const auto& c : cases) {
        lines[0] = c.header;
        put(lines);
        out.str("");
        const std::string e = read_error();
        EXPECT_EQ(out.str(), std::string(" Hotstart file exists - attempting hotstart\n ") + c.message + "\n")
            << c.header;
        EXPECT_THAT(e, HasSubstr("/hotstart.txt line 1: the file holds the state of ")) << c.header;
        EXPECT_THAT(e, HasSubstr("; this run has 3 x 2 cells, 2 reaches, 1 reservoirs and 0 WQ variables"));
    }
}

// Anything but a whole record on its line ends the run, naming the line.
TEST_F(HotStartFile, StrictRecords) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* what;
        std::function<void(Lines&)> change;
        std::string message;
    } cases[] = {
        {"a text for a real", [](Lines& l) { set_item(l[2], 3, "x"); },
         "line 3: value 3 (uzs) must be a number, found 'x'"},
        {"a real for an integer", [](Lines& l) { set_item(l[kPump - 1], 1, "1.5"); },
         "line 20: value 1 (from_reach) must be an integer, found '1.5'"},
        {"a word for a logical", [](Lines& l) { set_item(l[1], 13, "yes"); },
         "line 2: value 13 (high_wt) must be a logical (T or F), found 'yes'"},
        {"a record short of a value", [](Lines& l) { l[kFirstReach - 1] = " 2.5"; },
         "line 14: a record of 2 values was expected, 1 found on the line"},
        {"a value after the last", [](Lines& l) { l[kFirstLink - 1] += " 0.0"; },
         "line 16: a record of 1 value was expected; the line goes on after value 1"},
        {"an empty field", [](Lines& l) { l[0] = "3,,2,2,1,0"; },
         "line 1: value 2 (num_j) is empty"},
        {"a slash", [](Lines& l) { l[kFirstRes - 1] = " /"; },
         "line 19: value 1 (depth) is missing: the record ends at a slash"},
        {"another network: a link more", [](Lines& l) { l.insert(l.begin() + kFirstRes - 1, " 0.0"); },
         "line 20: value 1 (from_reach) must be an integer, found '"},
        {"a record more before the continuation", [](Lines& l) { l.insert(l.begin() + kContinuation - 1, " 0.0"); },
         "line 24: the file goes on after its last record: it was written for other numbers of links (3 here), "
         "pumps (1) or gates (2)"},
        {"a record more at the end", [](Lines& l) { l.push_back(" 0.0"); },
         "line 33: the file goes on after its last record: it was written for other numbers of links (3 here), "
         "pumps (1), gates (2) or water-level boundaries (1)"},
        {"the file ends early", [](Lines& l) { l.pop_back(); },
         "line 31: unexpected end of file; a record of 1 value was expected, 0 found"},
        {"the continuation records cut short", [](Lines& l) { l.resize(kRandom); },
         "line 25: unexpected end of file; a record of 1 value was expected, 0 found"},
        // A blank line is named where it stands, not where the records run
        // out of step after it; blank lines may end the file.
        {"a blank line between records", [](Lines& l) { l.insert(l.begin() + kFirstLink - 1, "  "); },
         "line 16: the line is blank, and a record follows on line 17 (blank lines may only end the file)"},
        {"a record left blank", [](Lines& l) { l[kFirstReach - 1] = ""; },
         "line 14: the line is blank, and a record follows on line 15"},
        {"blank lines at the end", [](Lines& l) { l.insert(l.end(), {"", " ,", ""}); }, "no error"},
    };
    for (const auto& c : cases) {
        Lines l = lines;
        c.change(l);
        put(l);
        if (c.message == "no error")
            EXPECT_EQ(read_error(), "no error") << c.what;
        else
            EXPECT_THAT(read_error(), HasSubstr("/hotstart.txt " + c.message)) << c.what;
    }
}

// The pump and gate records take the place of the tables' records: their
// values pass the tables' checks (a reach number of 99 in a network of 2
// would index past the reaches on the first day), and depths and heads
// must be numbers.
TEST_F(HotStartFile, ValuesPassTheChecksOfTheValuesTheyReplace) {
    using Lines = std::vector<std::string>;
    const int gate = kFirstGate + 1;  // the gate between reaches 1 and 2
    const struct {
        const char* what;
        std::function<void(Lines&)> change;
        std::string message;
    } cases[] = {
        {"a pump from reach 99", [](Lines& l) { set_item(l[kPump - 1], 1, "99"); },
         "line 20: from reach (value 1) must be a reach number 0..2 (0 is the outfall), found 99"},
        {"a pump to reach -1", [](Lines& l) { set_item(l[kPump - 1], 2, "-1"); },
         "line 20: to reach (value 2) must be a reach number 0..2"},
        {"a negative pumping rate", [](Lines& l) { set_item(l[kPump - 1], 55, "-2.5"); },
         "line 20: value 55 (rate_out) is out of range: it must be >= 0, found -2.5"},
        {"a pump direction of 5", [](Lines& l) { set_item(l[kPump - 1], 4, "5"); },
         "line 20: value 4 (direction) must be 1, -1 or 0, found 5"},
        // The outfall flag is the third value from the end, after the text.
        {"a pump to the outfall that is not one",
         [](Lines& l) { l[kPump - 1].replace(l[kPump - 1].size() - 5, 1, "F"); },
         "line 20: value 59 (outfall) must be T for a structure to reach 0, found F"},
        {"a gate to reach 3", [&](Lines& l) { set_item(l[gate - 1], 2, "3"); },
         "line 22: to reach (value 2) must be a reach number 0..2"},
        {"a negative gate width", [&](Lines& l) { set_item(l[gate - 1], 12, "-20"); },
         "line 22: value 12 (gate_width) is out of range: it must be >= 0, found -20.0"},
        {"a negative closing speed", [&](Lines& l) { set_item(l[gate - 1], 15, "-0.1"); },
         "line 22: value 15 (close_speed) is out of range: it must be >= 0, found -0.1"},
        {"an opening beyond the largest", [&](Lines& l) { set_item(l[gate - 1], 53, "1e30"); },
         "line 22: value 53 (opening) must lie within 0 and the largest opening"},
        {"a boundary file on a gate between reaches", [&](Lines& l) { set_item(l[gate - 1], 58, "T"); },
         "line 22: value 58 (has_bc_file) must be F for a structure to reach 2, found T"},
        {"a reach depth that is no number", [](Lines& l) { set_item(l[kFirstReach - 1], 1, "nan"); },
         "line 14: value 1 (depth) must be a number, found 'nan'"},
        {"an infinite groundwater head", [](Lines& l) { set_item(l[1], 10, "inf"); },
         "line 2: value 10 (gwhgt) must be a number, found 'inf'"},
        {"a head beyond the double range", [](Lines& l) { set_item(l[1], 10, "1e400"); },
         "line 2: value 10 (gwhgt) is out of range: it must be within -1.8e+308 to 1.8e+308, the numbers the "
         "column holds, found 1e400"},
        {"a reservoir depth beyond the float range", [](Lines& l) { set_item(l[kSecondRes - 1], 1, "1e39"); },
         "line 23: value 1 (depth) is out of range: it must be within -3.4e+38 to 3.4e+38, the numbers the column "
         "holds, found 1e39"},
        // A generator state outside 1 .. modulus - 1 would not continue the
        // run's sequence.
        {"a random state of 0", [](Lines& l) { set_item(l[kRandom - 1], 1, "0"); },
         "line 25: value 1 (random_state1) must lie within 1 and 2147483562, found 0"},
        {"a random state of its modulus", [](Lines& l) { set_item(l[kRandom - 1], 2, "2147483399"); },
         "line 25: value 2 (random_state2) must lie within 1 and 2147483398, found 2147483399"},
        {"a random state beyond the integers", [](Lines& l) { set_item(l[kRandom - 1], 1, "4294967296"); },
         "line 25: value 1 (random_state1) is out of range: it must be a whole number from -2147483648 to "
         "2147483647, found 4294967296"},
        {"an infinite boundary flow", [](Lines& l) { set_item(l[kBoundary - 1], 1, "inf"); },
         "line 32: value 1 (bc_flow) must be a number, found 'inf'"},
    };
    for (const auto& c : cases) {
        Lines l = lines;
        c.change(l);
        put(l);
        EXPECT_THAT(read_error(), HasSubstr("/hotstart.txt " + c.message)) << c.what;
    }
}

// The header of a file of an earlier layout ends with its counts.
std::string without_program(const std::string& header) { return header.substr(0, header.rfind(' ')); }

// A file whose header does not name its program (written before it did)
// is taken as this program's, and the console says so; the rest of it
// reads as it always did.
TEST_F(HotStartFile, EarlierLayoutWithoutTheProgramStillReads) {
    for (Behaviours b : {tavo_behaviours(), beta_behaviours()}) {
        std::vector<std::string> l = lines;
        l[0] = without_program(l[0]);
        put(l);
        out.str("");
        Model r{b, out};
        r.project_dir = dir.dir();
        shape(r, false);
        EXPECT_EQ(test::error_of<InputError>([&] { read_hotstart(r); }), "no error") << b.program_name;
        EXPECT_EQ(out.str(), std::string(" Hotstart file exists - attempting hotstart\n"
                                         " hotstart.txt does not name the program that wrote it (a file of an "
                                         "earlier layout): it is taken as written by ") +
                                 b.program_name + "\n");
        EXPECT_TRUE(r.cell_state(1, 1).can_outlet_open);
    }
}

// The state is held to the ranges of what it is, as the input tables'
// values are: land storages, canal, reach and reservoir depths and
// concentrations are not negative (a reach's depth is its water above its
// bed), the infiltration index keeps its table's range, and a head lies
// within the aquifer's thickness of it (here elev 20 ft, aq_bot 0 ft: -20
// to 40 ft). What the reader discards or never runs is not held: the
// canal depth of a cell without a canal, the local storage of a cell
// without one, the values of a cell that is not simulated (3, 2).
TEST_F(HotStartFile, StateHeldToTheRangesOfWhatItIs) {
    using Lines = std::vector<std::string>;
    // Line numbers (1-based) of the records with water quality, five
    // constituents: the items before the concentrations as without them,
    // then one record per cell, per cell and constituent, per reach and
    // constituent, per reservoir layer and constituent; after the
    // continuation, the last runoff of each cell and the lower layers.
    constexpr int kRunoff = kSecondRes + 1, kCanalConc = kRunoff + 6, kReachConc = kCanalConc + 30,
                  kResConc = kReachConc + 10, kQContinuation = kResConc + 25, kLastRunoff = kQContinuation + 1 + 1 + 6 + 1,
                  kLower = kLastRunoff + 6;
    Lines quality_lines;
    {
        Model a{tavo_behaviours(), out};
        a.project_dir = dir.dir();
        shape(a, true);
        fill_state(a);
        quality_lines = lines_of(written(a));
        ASSERT_EQ(quality_lines.size(), static_cast<std::size_t>(kLower + 10 - 1));
        ASSERT_EQ(quality_lines[kQContinuation - 1], " continuation");
    }
    const struct {
        const char* what;
        bool quality;
        std::function<void(Lines&)> change;
        std::string message;
    } cases[] = {
        {"a negative surface storage", false, [](Lines& l) { set_item(l[1], 2, "-1.0"); },
         "line 2: value 2 (surs) of cell (1, 1) is out of range: it must be >= 0, found -1.0"},
        {"a negative upper zone", false, [](Lines& l) { set_item(l[2], 3, "-0.25"); },
         "line 3: value 3 (uzs) of cell (1, 2) is out of range: it must be >= 0, found -0.25"},
        {"a negative lower zone", false, [](Lines& l) { set_item(l[3], 5, "-2"); },
         "line 4: value 5 (lzs) of cell (2, 1) is out of range: it must be >= 0, found -2.0"},
        {"a negative impervious retention", false, [](Lines& l) { set_item(l[4], 15, "-1e-3"); },
         "line 5: value 15 (ret_store) of cell (2, 2) is out of range: it must be >= 0, found -0.001"},
        {"a negative local storage", false, [](Lines& l) { set_item(l[3], 14, "-7.5"); },
         "line 4: value 14 (ls_vol) of cell (2, 1) is out of range: it must be >= 0, found -7.5"},
        {"a negative infiltration index", false, [](Lines& l) { set_item(l[1], 8, "-0.5"); },
         "line 2: value 8 (infil_index) of cell (1, 1) is out of range: it must be >= 0, found -0.5"},
        {"a head far above the land", false, [](Lines& l) { set_item(l[1], 10, "34000"); },
         "line 2: value 10 (gwhgt) of cell (1, 1) is out of range: it must be within -20 and 40 ft (no further "
         "beyond elev 20 ft and aq_bot 0 ft than the aquifer's thickness of 20 ft between them), found 34000.0"},
        {"a head just above the range", false, [](Lines& l) { set_item(l[1], 10, "40.001"); },
         "line 2: value 10 (gwhgt) of cell (1, 1) is out of range: it must be within -20 and 40 ft"},
        {"a head just below the range", false, [](Lines& l) { set_item(l[2], 10, "-20.001"); },
         "line 3: value 10 (gwhgt) of cell (1, 2) is out of range: it must be within -20 and 40 ft"},
        {"a canal depth of -1e22", false, [](Lines& l) { l[kFirstCanal - 1] = " -1e22"; },
         "line 8: value 1 (SW_depth) of cell (1, 1) is out of range: it must be >= 0, found -1e+22"},
        {"a reach 3 ft below its bed", false, [](Lines& l) { set_item(l[kFirstReach - 1], 1, "-3"); },
         "line 14: value 1 (depth) of reach 1 is out of range: it must be >= 0 (the water surface at or above the "
         "bed), found -3.0"},
        {"a negative reservoir depth", false, [](Lines& l) { l[kSecondRes - 1] = " -0.5"; },
         "line 23: value 1 (depth) of reservoir 1 is out of range: it must be >= 0, found -0.5"},
        {"a negative first reservoir depth", false, [](Lines& l) { l[kFirstRes - 1] = " -0.5"; },
         "line 19: value 1 (depth) of reservoir 1 is out of range: it must be >= 0, found -0.5"},
        {"a negative runoff nitrogen", true, [](Lines& l) { set_item(l[kRunoff - 1], 1, "-1"); },
         "line 24: value 1 (runoff_tn) of cell (1, 1) is out of range: it must be >= 0, found -1.0"},
        {"a negative canal concentration", true, [](Lines& l) { l[kCanalConc - 1 + 4] = " -28.3"; },
         "line 34: value 1 (canal_conc) of cell (1, 1) is out of range: it must be >= 0, found -28.3"},
        {"a negative reach concentration", true, [](Lines& l) { l[kReachConc - 1 + 5] = " -1e-6"; },
         "line 65: value 1 (conc) of reach 2 is out of range: it must be >= 0, found -1e-06"},
        {"a negative reservoir concentration", true, [](Lines& l) { l[kResConc - 1 + 24] = " -3"; },
         "line 94: value 1 (conc) of reservoir 1 is out of range: it must be >= 0, found -3.0"},
        {"a negative last runoff", true, [](Lines& l) { set_item(l[kLastRunoff - 1 + 1], 3, "-0.1"); },
         "line 105: value 3 (runoff_conc) of cell (1, 2) is out of range: it must be >= 0, found -0.1"},
        {"a negative lower layer", true, [](Lines& l) { l[kLower - 1] = " -2"; },
         "line 110: value 1 (conc_lower) of reach 1 is out of range: it must be >= 0, found -2.0"},
        // At the edges, and what is not held.
        {"heads at the edges of the range", false,
         [](Lines& l) {
             set_item(l[1], 10, "40");
             set_item(l[2], 10, "-20");
         },
         "no error"},
        {"a concentration of -0", true, [](Lines& l) { l[kReachConc - 1] = " -0.0"; }, "no error"},
        {"a dry reach", false, [](Lines& l) { set_item(l[kFirstReach - 1], 1, "0"); }, "no error"},
        {"negative values of a cell that is not simulated", true,
         [](Lines& l) {
             l[6] = " -1 -1 -1 -1 -1 -1 -1 -1 -1 -1e30 -1 -1 F -1 -1 -1";
             set_item(l[kRunoff - 1 + 5], 2, "-1");
             l[kCanalConc - 1 + 25] = " -1";
         },
         "no error"},
        {"the canal depth of a cell without a canal", false, [](Lines& l) { l[kFirstCanal] = " -1e22"; }, "no error"},
        {"the local storage of a cell without one", false, [](Lines& l) { set_item(l[2], 14, "-7.5"); }, "no error"},
    };
    for (const auto& c : cases) {
        Lines l = c.quality ? quality_lines : lines;
        c.change(l);
        put(l);
        Model r{tavo_behaviours(), out};
        r.project_dir = dir.dir();
        shape(r, c.quality);
        const std::string e = test::error_of<InputError>([&] { read_hotstart(r); });
        if (c.message == "no error")
            EXPECT_EQ(e, "no error") << c.what;
        else
            EXPECT_THAT(e, HasSubstr("/hotstart.txt " + c.message)) << c.what;
    }
}

// An aquifer thinner than the 5 ft by which the start state's water table
// lies below the land is given those 5 ft: with the land at 20 ft and the
// bottom at 18 ft, heads from 13 to 25 ft, the start state's 15 ft among
// them.
TEST_F(HotStartFile, AThinAquiferIsGivenTheStartStatesDepth) {
    const struct {
        const char* head;
        std::string message;
    } cases[] = {
        {"13", "no error"},
        {"25", "no error"},
        {"12.99", "line 2: value 10 (gwhgt) of cell (1, 1) is out of range: it must be within 13 and 25 ft (no "
                  "further beyond elev 20 ft and aq_bot 18 ft than 5 ft, the depth of the start state's water table "
                  "below the land (the aquifer is 2 ft thick)), found 12.99"},
        {"25.01", "line 2: value 10 (gwhgt) of cell (1, 1) is out of range: it must be within 13 and 25 ft"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> l = lines;
        set_item(l[1], 10, c.head);
        put(l);
        Model r{tavo_behaviours(), out};
        r.project_dir = dir.dir();
        shape(r, false);
        r.cell_par(1, 1).aq_bot = 18.0f;
        const std::string e = test::error_of<InputError>([&] { read_hotstart(r); });
        if (c.message == "no error")
            EXPECT_EQ(e, "no error") << c.head;
        else
            EXPECT_THAT(e, HasSubstr("/hotstart.txt " + c.message)) << c.head;
    }
}

// A file written by the other program, or by none the run knows, is
// refused on its first line: the state of one program is not the other's.
TEST_F(HotStartFile, TheOtherProgramsFileIsRefused) {
    const std::string counts = without_program(lines[0]);
    const struct {
        Behaviours reader;
        std::string writer;
        std::string message;
    } cases[] = {
        {tavo_behaviours(), "'tavo-beta'",
         "line 1: value 6 (program): the file was written by tavo-beta, and this is tavo: the programs differ in "
         "values the file carries (tavo-beta fixes the infiltration indexes by land use) and in how they run the "
         "state on, so the continued run would repeat neither program's run, and would add tavo's days to the daily "
         "files tavo-beta wrote; continue the run with tavo-beta, or remove hotstart.txt to start tavo from its "
         "start state"},
        {beta_behaviours(), "'tavo'",
         "line 1: value 6 (program): the file was written by tavo, and this is tavo-beta: "},
        {tavo_behaviours(), "'Tavo'", "line 1: value 6 (program): the file was written by 'Tavo', and this is tavo: "},
    };
    for (const auto& c : cases) {
        lines[0] = counts + " " + c.writer;
        put(lines);
        out.str("");
        Model r{c.reader, out};
        r.project_dir = dir.dir();
        shape(r, false);
        EXPECT_THAT(test::error_of<InputError>([&] { read_hotstart(r); }), HasSubstr("/hotstart.txt " + c.message))
            << c.writer;
        EXPECT_EQ(out.str(), " Hotstart file exists - attempting hotstart\n") << c.writer;
    }
}

// A file written before the continuation records existed ends with the
// concentrations. It still reads: the canal outlets, boundary flows,
// random sequence, last runoff and lower layers keep their start values,
// and the console says so.
TEST_F(HotStartFile, EarlierLayoutStillReads) {
    for (bool quality : {false, true}) {
        Model a{tavo_behaviours(), out};
        a.project_dir = dir.dir();
        shape(a, quality);
        fill_state(a);
        std::vector<std::string> l = lines_of(written(a));
        const auto tag = std::find(l.begin(), l.end(), " continuation");
        ASSERT_NE(tag, l.end());
        l.erase(tag, l.end());
        l[0] = without_program(l[0]);
        l.push_back("");  // blank lines may still end it
        put(l);

        out.str("");
        Model b{tavo_behaviours(), out};
        b.project_dir = dir.dir();
        shape(b, quality);
        EXPECT_EQ(test::error_of<InputError>([&] { read_hotstart(b); }), "no error") << quality;
        EXPECT_EQ(out.str(), " Hotstart file exists - attempting hotstart\n"
                             " hotstart.txt does not name the program that wrote it (a file of an earlier layout): "
                             "it is taken as written by tavo\n"
                             " hotstart.txt is of the earlier layout, without the continuation records: canal "
                             "outlets start closed, boundary flows at 0, the random sequence and lower-layer "
                             "concentrations anew\n");
        EXPECT_TRUE(b.hotstart);
        EXPECT_EQ(b.cell_state(2, 1).gwhgt, a.cell_state(2, 1).gwhgt);
        EXPECT_EQ(b.res_state(1).depth, a.res_state(1).depth);
        EXPECT_FALSE(b.cell_state(1, 1).can_outlet_open);
        EXPECT_EQ(b.trans(1).bc_flow, 0.0f);
        EXPECT_EQ(b.reach_state(1).conc_lower(1), 0.0f);
        EXPECT_EQ(b.cell_step(1, 1).runoff_conc(1), 0.0f);
        if (quality) {
            EXPECT_EQ(b.reach_state(1).conc(1), a.reach_state(1).conc(1));
        }
        EXPECT_EQ(b.random.next(), UniformRandom().next());
    }
}

}  // namespace
}  // namespace tavo

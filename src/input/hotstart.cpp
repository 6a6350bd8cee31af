// The hot-start file: the state a run ends with, from which a later run
// continues.
//
// One record a line, list-style: a header of the grid and the counts and
// the name of the program that wrote the file (tavo or tavo-beta), then
// the land storages and groundwater head of every cell, canal depths, reach
// depths, link flows, reservoir depths, the pump and gate records whole
// (settings included), the reservoir depths again and, in water-quality
// runs, the runoff, canal, reach and reservoir concentrations. Then, after
// a line "continuation", the rest of what a run carries from one day to
// the next: the random generator's states, the outlet state of every
// canal, the flow of every water-level boundary and, in water-quality runs,
// the runoff concentrations of every cell's last step and the lower-layer
// concentrations of every reach. Cells run i outer, j
// inner, every cell of the grid. Reals are written with the shortest digits
// that read back to the same float or double, and texts in quotes, so a
// continued run starts from exactly the state the earlier run ended with
// and repeats, day for day, the run it continues. The reader is strict:
// each record must be whole on its line, and the file must end with its
// last record. Every value is held to the range of what it is (storages,
// depths and concentrations not negative, a head within reason of the
// land), as the input tables' values are. Files of the earlier layouts
// still read: one whose header ends with the counts does not name its
// program, and one written before the continuation records existed ends
// with the concentrations, what those records carry then starting anew.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/behaviours.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "input/check_input_files.h"
#include "input/input.h"
#include "input/input_tables.h"
#include "water/water.h"

namespace tavo {

namespace {

using Record = std::vector<Field>;

template <class T, int N>
void add_all(Record& r, Fixed1<T, N>& table, const char* label) {
    for (int k = 1; k <= N; ++k) r.push_back(Field(table(k)).named(label));
}

Record pump_record(pump_type& p) {
    Record r{Field(p.from_reach).named("from_reach"), Field(p.to_reach).named("to_reach"),
             Field(p.pump_spare_a).named("pump_spare_a"), Field(p.direction).named("direction"),
             Field(p.pump_spare_b).named("pump_spare_b")};
    add_all(r, p.in_from_max, "in_from_max");
    add_all(r, p.in_to_min, "in_to_min");
    add_all(r, p.out_to_max, "out_to_max");
    add_all(r, p.out_from_min, "out_from_min");
    r.insert(r.end(), {Field(p.rate_in).named("rate_in"), Field(p.rate_out).named("rate_out"),
                       Field(p.flow).named("flow"), Field(p.pump_spare_c).named("pump_spare_c"),
                       text(p.pump_text, 120).named("pump_text"), Field(p.outfall).named("outfall"),
                       Field(p.pump_on_in).named("pump_on_in"), Field(p.pump_on_out).named("pump_on_out")});
    return r;
}

Record gate_record(gate_type& g) {
    Record r{Field(g.from_reach).named("from_reach"), Field(g.to_reach).named("to_reach"),
             Field(g.direction).named("direction"), Field(g.gate_spare).named("gate_spare"),
             Field(g.unit).named("unit")};
    add_all(r, g.bc_ymd1, "bc_ymd1");
    add_all(r, g.bc_ymd2, "bc_ymd2");
    r.insert(r.end(), {Field(g.gate_width).named("gate_width"), Field(g.sill_elev).named("sill_elev"),
                       Field(g.open_rate).named("open_rate"), Field(g.close_rate).named("close_rate"),
                       Field(g.max_opening).named("max_opening")});
    add_all(r, g.open_above, "open_above");
    add_all(r, g.open_tail_below, "open_tail_below");
    add_all(r, g.close_below, "close_below");
    r.insert(r.end(), {Field(g.opening).named("opening"), Field(g.flow).named("flow"),
                       Field(g.bc_value1).named("bc_value1"), Field(g.bc_value2).named("bc_value2"),
                       Field(g.tailwater).named("tailwater"), Field(g.has_bc_file).named("has_bc_file"),
                       text(g.file_name, 120).named("file_name")});
    return r;
}

// The cell, reach or reservoir whose state a record holds: its values are
// held to the ranges of what they are (see check_record).
struct Owner {
    enum class Kind : std::uint8_t { cell, reach, reservoir } kind;
    int a = 0, b = 0;
    static Owner cell(int i, int j) { return {Kind::cell, i, j}; }
    static Owner reach(int r) { return {Kind::reach, r, 0}; }
    static Owner reservoir(int n) { return {Kind::reservoir, n, 0}; }
};

// Hands the targets of every record after the header, in file order, to
// `each`: the writer writes them, the reader fills them, so the two cannot
// drift apart. A record whose values must pass checks beyond their type
// comes with what it fills (a pump, a gate, the random states) or whose
// state it holds (a cell, a reach, a reservoir), which the reader checks.
template <class Each>
void for_each_record(Model& m, Each&& each) {
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j) {
            cell_state_type& s = m.cell_state(i, j);
            cell_land_type& l = m.cell_land(i, j);
            each(Record{Field(s.icept).named("icept"), Field(s.surs).named("surs"), Field(s.uzs).named("uzs"),
                        Field(s.ifws).named("ifws"), Field(s.lzs).named("lzs"),
                        Field(s.hs_spare(1)).named("hs_spare"), Field(s.hs_spare(2)).named("hs_spare"),
                        Field(l.infil_index).named("infil_index"), Field(l.recess_const).named("recess_const"),
                        Field(s.gwhgt).named("gwhgt"), Field(s.hs_spare(3)).named("hs_spare"),
                        Field(s.hs_spare(4)).named("hs_spare"), Field(s.high_wt).named("high_wt"),
                        Field(s.ls_vol).named("ls_vol"), Field(s.ret_store).named("ret_store"),
                        Field(s.surs_imp).named("surs_imp")},
                 Owner::cell(i, j));
        }
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j)
            each(Record{Field(m.cell_state(i, j).SW_depth).named("SW_depth")}, Owner::cell(i, j));
    for (int r = 1; r <= m.nreach; ++r)
        each(Record{Field(m.reach_state(r).depth).named("depth"), Field(m.reach_day(r).stage_sum).named("stage_sum")},
             Owner::reach(r));
    for (int l = 1; l <= m.nreachcon; ++l) each(Record{Field(m.link_flow(l).flow).named("flow")});
    for (int n = 1; n <= m.nres; ++n) each(Record{Field(m.res_state(n).depth).named("depth")}, Owner::reservoir(n));
    for (int p = 1; p <= m.npumps; ++p) each(pump_record(m.pump(p)), m.pump(p));
    for (int g = 1; g <= m.ngates; ++g) each(gate_record(m.gate(g)), m.gate(g));
    for (int n = 1; n <= m.nres; ++n) each(Record{Field(m.res_state(n).depth).named("depth")}, Owner::reservoir(n));
    if (!m.basic_wq && !m.advanced_wq) return;
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j) {
            cell_state_type& s = m.cell_state(i, j);
            each(Record{Field(s.runoff_tn).named("runoff_tn"), Field(s.runoff_tp).named("runoff_tp"),
                        Field(s.runoff_bod).named("runoff_bod")},
                 Owner::cell(i, j));
        }
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j)
            for (int k = 1; k <= m.nwq; ++k)
                each(Record{Field(m.cell_state(i, j).canal_conc(k)).named("canal_conc")}, Owner::cell(i, j));
    for (int r = 1; r <= m.nreach; ++r)
        for (int k = 1; k <= m.nwq; ++k) each(Record{Field(m.reach_state(r).conc(k)).named("conc")}, Owner::reach(r));
    for (int n = 1; n <= m.nres; ++n)
        for (int layer = 1; layer <= 5; ++layer)
            for (int k = 1; k <= m.nwq; ++k)
                each(Record{Field(m.res_state(n).conc(layer, k)).named("conc")}, Owner::reservoir(n));
}

// The line that opens the continuation records.
constexpr std::string_view kContinuation = "continuation";

// The generator's states as the file holds them: integers below 2^31.
struct RandomStates {
    int s1 = 0, s2 = 0;
};

// Hands the targets of every continuation record, in file order, to `each`
// (see for_each_record). What they carry changes from step to step and
// decides how the next days run: the generator draws the daily
// runoff-quality factors; an outlet between its canal's closing and
// opening depths stays as it was; the routing's momentum balance takes up
// a boundary's flow as it does a link's; advanced runs take the next day's
// groundwater concentrations from the runoff of the day's last step; and
// the lower layer of a two-layer reach mixes with the upper one and
// settles.
template <class Each>
void for_each_continuation_record(Model& m, RandomStates& random, Each&& each) {
    each(Record{Field(random.s1).named("random_state1"), Field(random.s2).named("random_state2")}, random);
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j)
            each(Record{Field(m.cell_state(i, j).can_outlet_open).named("can_outlet_open")});
    for (int b = 1; b <= m.ntrans; ++b) each(Record{Field(m.trans(b).bc_flow).named("bc_flow")});
    if (!m.basic_wq && !m.advanced_wq) return;
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j) {
            Record runoff;
            for (int k = 1; k <= m.nwq; ++k) runoff.push_back(Field(m.cell_step(i, j).runoff_conc(k)).named("runoff_conc"));
            each(runoff, Owner::cell(i, j));
        }
    for (int r = 1; r <= m.nreach; ++r)
        for (int k = 1; k <= m.nwq; ++k)
            each(Record{Field(m.reach_state(r).conc_lower(k)).named("conc_lower")}, Owner::reach(r));
}

// Where a pump or gate record of the file holds the values its table's
// checks test.
constexpr PumpColumns kPumpRecord{1, 2, 54, 55};
constexpr GateColumns kGateRecord{1, 2, 12, 14, 15, 16};

// A structure lies along its link or against it, or on no link.
void check_direction(const ListReader& r, int column, int direction) {
    if (direction < -1 || direction > 1)
        r.fail("value " + std::to_string(column) + " (direction) must be 1, -1 or 0, found " + std::to_string(direction));
}

// A flag that the table reader derives from the to-reach.
void check_outfall_flag(const ListReader& r, int column, const char* what, bool flag, int to_reach) {
    if (flag != (to_reach == 0))
        r.fail("value " + std::to_string(column) + " (" + what + ") must be " + (to_reach == 0 ? "T" : "F") +
               " for a structure to reach " + std::to_string(to_reach) + ", found " + (flag ? "T" : "F"));
}

// The pump and gate records replace the tables' records: their values pass
// the tables' checks, so that a reach number indexes a reach and rates,
// widths and speeds are not negative.
void check_record(const Model& m, const ListReader& r, const Record&, const pump_type& p) {
    check_pump(m, r, p, kPumpRecord);
    check_direction(r, 4, p.direction);
    check_outfall_flag(r, 59, "outfall", p.outfall, p.to_reach);
}

void check_record(const Model& m, const ListReader& r, const Record&, const gate_type& g) {
    check_gate(m, r, g, g.open_rate, g.close_rate, kGateRecord);
    check_direction(r, 3, g.direction);
    if (!(g.opening >= 0.0f && g.opening <= g.max_opening))
        r.fail("value 53 (opening) must lie within 0 and the largest opening " + shortest(g.max_opening) +
               ", found " + shortest(g.opening));
    check_outfall_flag(r, 58, "has_bc_file", g.has_bc_file, g.to_reach);
}

const HotstartNotNegative* not_negative(const char* label) {
    for (const HotstartNotNegative& n : kHotstartNotNegative)
        if (std::string_view(n.label) == label) return &n;
    return nullptr;
}

bool holds(const Model& m, const Owner& o, HotstartHeld where) {
    if (o.kind != Owner::Kind::cell || where == HotstartHeld::every) return true;
    const cell_par_type& p = m.cell_par(o.a, o.b);
    switch (where) {
        case HotstartHeld::simulated: return p.active;
        case HotstartHeld::canal: return p.active && holds_canal(p);
        case HotstartHeld::local_storage: return p.active && p.ls_cap > 0.0f;
        case HotstartHeld::every: break;
    }
    return true;
}

std::string owner_text(const Model& m, const Owner& o) {
    switch (o.kind) {
        case Owner::Kind::cell: return "cell " + cell_text(o.a, o.b);
        case Owner::Kind::reach: return "reach " + std::to_string(o.a);
        case Owner::Kind::reservoir: {
            const std::string_view name = rtrim(m.res_par(o.a).name);
            return "reservoir " + std::to_string(o.a) + (name.empty() ? "" : " (" + std::string(name) + ")");
        }
    }
    return {};
}

// The heads a cell's water table may take: within the aquifer's thickness
// (the height between the land and the aquifer bottom) of it, no further
// below the lower of the two nor above the higher. Lower, the aquifer has
// been drawn down by more than it holds; higher, water stands on the land
// deeper than the aquifer is thick. The run gives neither from sound
// inputs; either is a figure from elsewhere. An aquifer thinner than the
// 5 ft by which the start state's water table lies below the land is
// given those 5 ft, so that a run that starts from the start state and
// ends near it writes a file it can continue.
struct HeadRange {
    double lo, hi, margin;
};
HeadRange head_range(const cell_par_type& p) {
    const double land = p.elev, bottom = p.aq_bot;
    const double margin = std::max(std::fabs(land - bottom), static_cast<double>(kStartWaterTableDepth));
    return {std::min(land, bottom) - margin, std::max(land, bottom) + margin, margin};
}

// The state of a cell, reach or reservoir is held to the ranges of what it
// is, as the input tables hold the values they give: storages, depths and
// concentrations are not negative, a reach does not lie below its bed, the
// infiltration index keeps its table's range and a head lies within
// reason of the land.
void check_record(const Model& m, const ListReader& r, const Record& fields, const Owner& o) {
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const Field& f = fields[k];
        const std::string_view label = f.label();
        // "value 3 (uzs) of cell (1, 2)", for a message.
        const auto what = [&] {
            return "value " + std::to_string(k + 1) + " (" + std::string(label) + ") of " + owner_text(m, o);
        };
        if (const HotstartNotNegative* n = not_negative(f.label())) {
            if (value_of(f) >= 0.0 || !holds(m, o, n->where)) continue;
            const bool reach_depth = o.kind == Owner::Kind::reach && label == "depth";
            r.fail(out_of_range(what(), reach_depth ? ">= 0 (the water surface at or above the bed)" : ">= 0",
                                found_text(f)));
        }
        if (o.kind != Owner::Kind::cell || !m.cell_par(o.a, o.b).active) continue;
        if (label == "infil_index") {
            // The table's range of the value the file's replaces.
            const Column& c = column_at(table::cells1, column_named(columns::kCells1, "infil_index"));
            const float v = m.cell_land(o.a, o.b).infil_index;
            if (c.range.holds(v)) continue;
            r.fail(out_of_range(what(), range_text(c), found_text(f)));
        }
        if (label == "gwhgt") {
            const cell_par_type& p = m.cell_par(o.a, o.b);
            const double h = m.cell_state(o.a, o.b).gwhgt;
            const HeadRange range = head_range(p);
            if (h >= range.lo && h <= range.hi) continue;
            const double thick = std::fabs(p.elev - static_cast<double>(p.aq_bot));
            const std::string by = thick >= range.margin
                                       ? "the aquifer's thickness of " + approx(thick) + " ft between them"
                                       : approx(range.margin) + " ft, the depth of the start state's water table " +
                                             "below the land (the aquifer is " + approx(thick) + " ft thick)";
            r.fail(out_of_range(what(),
                                "within " + approx_up(range.lo) + " and " + approx_down(range.hi) +
                                    " ft (no further beyond elev " + approx(p.elev) + " ft and aq_bot " +
                                    approx(p.aq_bot) + " ft than " + by + ")",
                                found_text(f)));
        }
    }
}

// One value of a record as the list-style line writes it; texts quoted.
void put(ListLine& line, const Field& f) {
    switch (f.kind()) {
        case Field::Kind::Int: line << *static_cast<const int*>(f.target()); break;
        case Field::Kind::Real: line << *static_cast<const float*>(f.target()); break;
        case Field::Kind::Double: line << *static_cast<const double*>(f.target()); break;
        case Field::Kind::Logical: line << *static_cast<const bool*>(f.target()); break;
        case Field::Kind::Text: line << quoted(rtrim(*static_cast<const std::string*>(f.target()))); break;
    }
}

// A generator state outside 1 .. modulus - 1 would draw a sequence of its
// own, or none.
void check_record(const Model&, const ListReader& r, const Record&, const RandomStates& x) {
    const auto check = [&](int column, int v, std::int64_t modulus) {
        if (v < 1 || v > modulus - 1)
            r.fail("value " + std::to_string(column) + " (random_state" + std::to_string(column) +
                   ") must lie within 1 and " + std::to_string(modulus - 1) + ", found " + std::to_string(v));
    };
    check(1, x.s1, UniformRandom::kModulus1);
    check(2, x.s2, UniformRandom::kModulus2);
}

// The header: the grid and the counts the rest of the file is laid out by.
struct Header {
    int num_i = 0, num_j = 0, nreach = 0, nres = 0, nwq = 0;
};

// The console message of the first count of the file that differs from the
// run's, or nullptr when they all agree.
const char* mismatch(const Header& h, const Model& m) {
    if (h.num_i != m.num_i) return "# of cells is different in hotstart file";
    if (h.num_j != m.num_j) return "# of cells is different in hotstart file";
    if (h.nreach != m.nreach) return "# of reaches is different in hotstart file";
    if (h.nres != m.nres) return "# of reserviors is different in hotstart file";
    if (h.nwq != m.nwq) return "# of WQ variables is different in hotstart file";
    return nullptr;
}

// The state of one program is not the other's: tavo-beta fixes land
// values by land use, among them the infiltration indexes the file
// carries, and the two run the state on differently, so a run continued in
// the other program repeats neither program's run and adds its days to the
// daily files of the other. A file of an earlier layout does not say who
// wrote it: it is taken, and the console says so.
void check_program(Model& m, const ListReader& r, const std::string& program) {
    const std::string self = m.behaviours.program_name;
    if (program.empty()) {
        say(m, "hotstart.txt does not name the program that wrote it (a file of an earlier layout): it is taken as "
               "written by " + self);
        return;
    }
    if (program == self) return;
    const std::string other = program == tavo_behaviours().program_name || program == beta_behaviours().program_name
                                  ? program
                                  : "'" + program + "'";
    r.fail("value 6 (program): the file was written by " + other + ", and this is " + self +
           ": the programs differ in values the file carries (tavo-beta fixes the infiltration indexes by land use) "
           "and in how they run the state on, so the continued run would repeat neither program's run, and would "
           "add " + self + "'s days to the daily files " + other + " wrote; continue the run with " + other +
           ", or remove hotstart.txt to start " + self + " from its start state");
}

std::string describe(int num_i, int num_j, int nreach, int nres, int nwq) {
    return std::to_string(num_i) + " x " + std::to_string(num_j) + " cells, " + std::to_string(nreach) +
           " reaches, " + std::to_string(nres) + " reservoirs and " + std::to_string(nwq) + " WQ variables";
}

}  // namespace

void read_hotstart(Model& m) {
    if (!hotstart_present(m)) {
        say(m, "No hotstart file found - proceeding with cold start");
        return;
    }
    say(m, "Hotstart file exists - attempting hotstart");
    m.hotstart = true;
    ListReader r = ListReader::open(hotstart_input_file(m));
    r.set_strict(true);

    // The header, and after its counts the program that wrote the file;
    // files of the earlier layouts end the header with the counts.
    Header h;
    std::string program;
    std::vector<Field> header{Field(h.num_i).named("num_i"), Field(h.num_j).named("num_j"),
                              Field(h.nreach).named("nreach"), Field(h.nres).named("nres"), Field(h.nwq).named("nwq")};
    std::string first;
    if (r.read_record_line(first)) {
        if (r.count_text_values(first) > static_cast<long>(header.size()))
            header.push_back(text(program, 0).named("program"));
        r.backspace();
    }
    r.read(header);
    if (const char* message = mismatch(h, m)) {
        say(m, message);
        r.fail("the file holds the state of " + describe(h.num_i, h.num_j, h.nreach, h.nres, h.nwq) +
               "; this run has " + describe(m.num_i, m.num_j, m.nreach, m.nres, m.nwq));
    }
    check_program(m, r, program);

    auto read = [&](const Record& fields, const auto&... checked) {
        r.read(fields);
        (check_record(m, r, fields, checked), ...);
    };
    for_each_record(m, read);
    const std::string links = "links (" + std::to_string(m.nreachcon) + " here), pumps (" + std::to_string(m.npumps) + ")";
    const std::string gates = "gates (" + std::to_string(m.ngates) + ")";
    std::string line;
    if (!r.read_record_line(line)) {
        say(m, "hotstart.txt is of the earlier layout, without the continuation records: canal outlets start "
               "closed, boundary flows at 0, the random sequence and lower-layer concentrations anew");
    } else {
        if (trim(line) != kContinuation)
            r.fail("the file goes on after its last record: it was written for other numbers of " + links + " or " +
                   gates);
        RandomStates random;
        for_each_continuation_record(m, random, read);
        m.random.resume(random.s1, random.s2);
        r.expect_end("the file goes on after its last record: it was written for other numbers of " + links + ", " +
                     gates + " or water-level boundaries (" + std::to_string(m.ntrans) + ")");
    }

    // Only canal cells hold canal water (and an outlet), and only cells
    // with a local storage hold water in it.
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i) {
            cell_state_type& s = m.cell_state(i, j);
            if (!holds_canal(m.cell_par(i, j))) {
                s.SW_depth = 0.0;
                s.can_outlet_open = false;
            }
            if (!(m.cell_par(i, j).ls_cap > 0.0f)) s.ls_vol = 0.0f;
        }
    for (int n = 1; n <= m.nreach; ++n) {
        reach_state_type& rs = m.reach_state(n);
        const reach_par_type& rp = m.reach_par(n);
        rs.volume = rp.width * rs.depth * rp.length;
    }
}

namespace {
std::string hotstart_output_file(const Model& m) { return project_file(m, "output/hotstart.txt"); }
}  // namespace

void empty_previous_hotstart(Model& m) { empty_output(hotstart_output_file(m)); }

void write_hotstart(Model& m) {
    const std::string path = hotstart_output_file(m);
    OutputFile f = create_output(path);
    f << (ListLine() << m.num_i << m.num_j << m.nreach << m.nres << m.nwq
                     << quoted(m.behaviours.program_name)).str()
      << '\n';
    auto write = [&](const Record& fields, const auto&...) {
        ListLine line;
        for (const Field& x : fields) put(line, x);
        f << line.str() << '\n';
    };
    for_each_record(m, write);
    f << (ListLine() << kContinuation).str() << '\n';
    RandomStates random{static_cast<int>(m.random.state1()), static_cast<int>(m.random.state2())};
    for_each_continuation_record(m, random, write);
    f.close();
}

}  // namespace tavo

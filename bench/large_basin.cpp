// The large generated basin (see large_basin.h).
//
// Layout. Rows i run north to south, columns j west to east. A main stem
// runs down column 68 from row 1 to the outlet at row 135, one reach per
// cell, widening and deepening towards the outlet, where a tidal water
// level holds the network and an outfall gate and a storm pump can also
// let water out. Fifteen tributaries run west and east from the stem along
// rows 5, 14, ..., 131 almost to the edges, in reaches of two cells that
// widen towards the stem; every other tributary has a second link into the
// stem a row further down, which closes a loop. Weirs, culverts and gates
// sit on tributary links. Canals run north and south from the tributaries
// in every sixth column and drain into them; two reservoirs lie between
// tributaries, fed by their own cells, a canal and a diversion, and let
// water go over weirs, through a release, a bank exchange and a transfer,
// and out of the basin over emergency spillways. Every other cell drains
// by the shortest way over land to the nearest canal, reach or reservoir
// cell, so every flow path ends.
//
// The reach beds lie below the start level of 8 ft and the tidal level
// (about 0.4 ft), so the network drains to the tide in its first hours and
// never runs dry; the reach lengths keep the routing sub-step at 20 s or
// 40 s in ordinary flows.
#include "large_basin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <fstream>
#include <numeric>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/format.h"
#include "core/random.h"
#include "core/utility_routines.h"

namespace tavo::bench {

namespace {

constexpr int kSide = 135;
constexpr double kCellSize = 1000.0;  // ft
constexpr double kCellArea = kCellSize * kCellSize;
constexpr int kStemColumn = 68;
constexpr int kPumpReach = 120;  // the stem reach of the storm pump
constexpr int kTributaries = 15;
constexpr int kGauges = 9;
constexpr double kYearRain = 50.0;  // inches over the first year, mean of the gauges
constexpr int kWetDays = 96;
constexpr int kStartYear = 2001;
constexpr double kPi = 3.14159265358979323846;

int tributary_row(int k) { return 5 + 9 * k; }
// The tips of the tributaries stop a few cells short of the edges, each at
// its own column.
int west_tip(int k) { return 3 + (k * 7) % 5; }
int east_tip(int k) { return 133 - (k * 3) % 5; }

int nearest_tributary_distance(int i) {
    int best = kSide;
    for (int k = 0; k < kTributaries; ++k) best = std::min(best, std::abs(i - tributary_row(k)));
    return best;
}

// Canals run in every sixth column, clear of the stem.
bool is_canal_column(int j) { return j % 6 == 3 && std::abs(j - kStemColumn) >= 3; }
// Canal columns whose tributary cell is a reach cell holding a canal.
bool is_reach_canal_column(int j) { return j == 57 || j == 81; }

struct Block {
    int i1, i2, j1, j2;
    bool holds(int i, int j) const { return i >= i1 && i <= i2 && j >= j1 && j <= j2; }
    int cells() const { return (i2 - i1 + 1) * (j2 - j1 + 1); }
};
// The two reservoirs, each between two tributaries.
constexpr Block kLake{42, 49, 96, 105};
constexpr Block kMarsh{87, 94, 18, 25};

struct CellInfo {
    bool listed = false;
    bool active = false;
    char kind = 'F';  // F no feature, C canal, G reach, R reach with canal, T reservoir, S reservoir with canal
    int reach = 0;    // reach of a reach cell
    int res = 0;      // reservoir id of a reservoir cell
    int to_i = 0, to_j = 0;
    int land_use = 310;
    double elev = 0.0;
    int gauge = 0;
    bool irrigated_canal = false;  // citrus on a canal: canal, wells and outside water
    bool irrigated_lawn = false;   // lawn watered from wells and outside water
    bool holds_canal() const { return kind == 'C' || kind == 'R' || kind == 'S'; }
    bool on_reach() const { return kind == 'G' || kind == 'R'; }
    bool on_res() const { return kind == 'T' || kind == 'S'; }
};

struct ReachInfo {
    double length = kCellSize, width = 20.0, bottom = -6.0, manning = 0.035;
    std::vector<std::pair<int, int>> cells;
};

// The reaches of one side of a tributary, from the stem outwards.
struct TributarySide {
    int row = 0;
    std::vector<int> reaches;
};

struct Basin {
    std::vector<CellInfo> cells;  // (i, j) at (i - 1) * kSide + (j - 1)
    std::vector<ReachInfo> reaches{1};   // 1-based; element 0 unused
    std::vector<std::pair<int, int>> links;  // (from, to), in link order
    std::vector<TributarySide> sides;  // 2k west, 2k + 1 east
    CellInfo& at(int i, int j) { return cells[static_cast<std::size_t>((i - 1) * kSide + (j - 1))]; }
    const CellInfo& at(int i, int j) const { return cells[static_cast<std::size_t>((i - 1) * kSide + (j - 1))]; }
    int reach_at(int i, int j) const {
        const int r = at(i, j).reach;
        if (r == 0) throw std::logic_error("large basin: no reach on the cell chosen for an outlet");
        return r;
    }
    int add_reach(ReachInfo r) {
        reaches.push_back(std::move(r));
        return static_cast<int>(reaches.size()) - 1;
    }
};

// ---- text helpers ---------------------------------------------------------

std::string num(double v) { return shortest(v); }
std::string num(int v) { return std::to_string(v); }
double round_to(double v, double unit) { return std::round(v / unit) * unit; }

void join(std::string& out, const std::vector<std::string>& values) {
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k > 0) out += ',';
        out += values[k];
    }
    out += '\n';
}

void write_file(const std::filesystem::path& dir, const std::string& name, const std::string& text) {
    const std::filesystem::path p = dir / name;
    std::ofstream f(p, std::ios::binary);
    f << text;
    f.close();
    if (!f) throw std::runtime_error("large basin: cannot write " + p.string());
}

std::string header(const std::string& first, const char* prefix, int from, int to, const std::string& last = "") {
    std::string h = first;
    for (int n = from; n <= to; ++n) h += std::string(",") + prefix + std::to_string(n);
    if (!last.empty()) h += "," + last;
    return h + "\n";
}

// Month/day/year of a day number, and the day of its year (0 = 1 January).
struct Day {
    int year, month, day, doy;
};
Day day_of(int jd) {
    Day d{};
    jd_to_cal(jd, d.year, d.month, d.day);
    d.doy = jd - cal_to_jd(d.year, 1, 1);
    return d;
}
std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }
std::string mdy(const Day& d) { return two(d.month) + "/" + two(d.day) + "/" + std::to_string(d.year); }
std::string ymd(const Day& d) {
    return std::to_string(d.year) + "," + std::to_string(d.month) + "," + std::to_string(d.day);
}

// ---- the grid ---------------------------------------------------------------

// Cells cut from the rectangle: three unlisted and three excluded cells at
// each corner.
void lay_outline(Basin& b) {
    b.cells.assign(static_cast<std::size_t>(kSide * kSide), CellInfo{});
    for (int i = 1; i <= kSide; ++i)
        for (int j = 1; j <= kSide; ++j) {
            const int a = std::min(i - 1, kSide - i);
            const int c = std::min(j - 1, kSide - j);
            CellInfo& cell = b.at(i, j);
            cell.listed = a + c >= 2;
            cell.active = a + c >= 3;
        }
}

void lay_network(Basin& b) {
    // The stem: reach i on row i.
    for (int i = 1; i <= kSide; ++i) {
        ReachInfo r;
        r.width = 60.0 + 2.5 * i;
        r.bottom = round_to(-7.0 - 0.03 * i, 0.01);
        r.manning = 0.032;
        // The reaches with a link to the outfall (the outlet and the pump's
        // reach) are estuary reaches of twice the length: a link's half
        // length sets the routing sub-step, and the outfall has none.
        if (i == kSide || i == kPumpReach) r.length = 2.0 * kCellSize;
        r.cells = {{i, kStemColumn}};
        b.at(i, kStemColumn).reach = b.add_reach(r);
        b.at(i, kStemColumn).kind = 'G';
    }
    for (int i = 1; i < kSide; ++i) b.links.emplace_back(i, i + 1);
    b.links.emplace_back(kSide, 0);  // the outfall gate

    // The tributaries, in reaches of two cells from the stem outwards.
    for (int k = 0; k < kTributaries; ++k) {
        const int row = tributary_row(k);
        for (int side = 0; side < 2; ++side) {
            const int step = side == 0 ? -1 : 1;
            const int tip = side == 0 ? west_tip(k) : east_tip(k);
            std::vector<int> cols;
            for (int j = kStemColumn + step; j != tip + step; j += step) cols.push_back(j);
            // Reaches of two cells, the last three at the tip of one cell.
            std::vector<std::vector<int>> groups;
            const std::size_t paired = cols.size() - 3;
            for (std::size_t c = 0; c < cols.size(); ++c) {
                if (c >= paired || c % 2 == 0) groups.emplace_back();
                groups.back().push_back(cols[c]);
            }
            const int n = static_cast<int>(groups.size());
            TributarySide ts;
            ts.row = row;
            for (int p = 0; p < n; ++p) {
                ReachInfo r;
                const double x = static_cast<double>(n - 1 - p) / (n - 1);  // 1 at the mouth, 0 at the tip
                r.width = round_to(14.0 + 56.0 * x, 0.1);
                r.bottom = round_to(-5.5 - 1.5 * x, 0.01);
                r.manning = 0.04;
                for (int j : groups[static_cast<std::size_t>(p)]) r.cells.emplace_back(row, j);
                r.length = kCellSize * static_cast<double>(r.cells.size());
                const int id = b.add_reach(r);
                for (const auto& [ci, cj] : b.reaches[static_cast<std::size_t>(id)].cells) {
                    b.at(ci, cj).reach = id;
                    b.at(ci, cj).kind = is_reach_canal_column(cj) ? 'R' : 'G';
                }
                b.links.emplace_back(id, p == 0 ? row : ts.reaches.back());
                ts.reaches.push_back(id);
            }
            b.sides.push_back(ts);
        }
    }
    // Loops: the second reach of one side of every tributary also drains
    // into the stem a row further down.
    for (int k = 0; k < kTributaries; ++k) {
        const int row = tributary_row(k);
        if (row + 1 > kSide) continue;
        b.links.emplace_back(b.sides[static_cast<std::size_t>(2 * k + k % 2)].reaches[1], row + 1);
    }
    b.links.emplace_back(kPumpReach, 0);  // the storm pump
}

void lay_reservoirs(Basin& b) {
    for (int i = 1; i <= kSide; ++i)
        for (int j = 1; j <= kSide; ++j) {
            const int id = kLake.holds(i, j) ? 1 : kMarsh.holds(i, j) ? 2 : 0;
            if (id == 0) continue;
            b.at(i, j).res = id;
            b.at(i, j).kind = 'T';
        }
}

// Canal cells: three north and three south of each tributary in every
// canal column the tributary reaches (the outermost dropped in a third of
// the columns); inside a reservoir they hold a canal that drains to it.
void lay_canals(Basin& b) {
    for (int k = 0; k < kTributaries; ++k) {
        const int row = tributary_row(k);
        for (int j = 1; j <= kSide; ++j) {
            if (!is_canal_column(j) || b.at(row, j).reach == 0) continue;
            const int reach_len = (j / 6 + k) % 3 == 0 ? 2 : 3;
            for (int dir : {-1, 1}) {
                for (int d = 1; d <= reach_len; ++d) {
                    const int i = row + dir * d;
                    if (i < 1 || i > kSide) break;
                    CellInfo& c = b.at(i, j);
                    if (!c.active || c.reach != 0) break;
                    c.kind = c.res != 0 ? 'S' : 'C';
                    if (c.kind == 'S') continue;  // drains to its reservoir
                    // Down the canal towards the tributary.
                    c.to_i = i - dir;
                    c.to_j = j;
                }
            }
        }
    }
}

void lay_land(Basin& b) {
    static constexpr int kBlockUse[7] = {221, 310, 410, 110, 310, 221, 410};
    const Block lake_ring{kLake.i1 - 1, kLake.i2 + 1, kLake.j1 - 1, kLake.j2 + 1};
    const Block marsh_ring{kMarsh.i1 - 1, kMarsh.i2 + 1, kMarsh.j1 - 1, kMarsh.j2 + 1};
    for (int i = 1; i <= kSide; ++i)
        for (int j = 1; j <= kSide; ++j) {
            CellInfo& c = b.at(i, j);
            int use = kBlockUse[(((i - 1) / 15) * 5 + ((j - 1) / 15) * 3) % 7];
            if (((i / 6) * 13 + (j / 6) * 7) % 19 == 0) use = 640;  // wetlands
            if (i == 60 || i == 106 || j == 30) use = 814;        // roads
            if (c.on_res() || lake_ring.holds(i, j) || marsh_ring.holds(i, j)) use = 520;
            c.land_use = use;
            c.elev = round_to(3.0 + 0.08 * (kSide - i) + 0.03 * std::abs(j - kStemColumn) +
                                  0.35 * nearest_tributary_distance(i),
                              0.01);
            // Nine gauges over three by three blocks of the grid.
            c.gauge = c.active ? 1 + 3 * ((i - 1) / 45) + (j - 1) / 45 : 0;
        }
    // Irrigation: citrus on canals and residential lawns, 200 cells.
    int groves = 0, lawns = 0, seen = 0;
    for (int i = 1; i <= kSide; ++i)
        for (int j = 1; j <= kSide; ++j) {
            CellInfo& c = b.at(i, j);
            if (!c.active) continue;
            if (c.kind == 'C' && c.land_use == 221 && groves < 120 && seen++ % 3 == 0) {
                c.irrigated_canal = true;
                ++groves;
            }
            if (c.kind == 'F' && c.land_use == 110 && lawns < 80 && (i * 7 + j * 3) % 11 == 0) {
                c.irrigated_lawn = true;
                ++lawns;
            }
        }
}

// Overland flow paths: every cell without a feature takes the first step
// of a shortest path (four neighbours, fixed order) to the nearest canal,
// reach or reservoir cell; an excluded cell points at its nearest active
// neighbour on such a path.
void lay_flow_paths(Basin& b) {
    std::vector<int> dist(b.cells.size(), -1);
    std::deque<std::pair<int, int>> queue;
    for (int i = 1; i <= kSide; ++i)
        for (int j = 1; j <= kSide; ++j) {
            const CellInfo& c = b.at(i, j);
            if (c.active && c.kind != 'F') {
                dist[static_cast<std::size_t>((i - 1) * kSide + j - 1)] = 0;
                queue.emplace_back(i, j);
            }
        }
    static constexpr int kDi[4] = {-1, 1, 0, 0};
    static constexpr int kDj[4] = {0, 0, -1, 1};
    auto inside = [](int i, int j) { return i >= 1 && i <= kSide && j >= 1 && j <= kSide; };
    while (!queue.empty()) {
        const auto [i, j] = queue.front();
        queue.pop_front();
        const int d = dist[static_cast<std::size_t>((i - 1) * kSide + j - 1)];
        for (int n = 0; n < 4; ++n) {
            const int ni = i + kDi[n], nj = j + kDj[n];
            if (!inside(ni, nj)) continue;
            CellInfo& c = b.at(ni, nj);
            int& nd = dist[static_cast<std::size_t>((ni - 1) * kSide + nj - 1)];
            if (!c.active || nd >= 0) continue;
            nd = d + 1;
            c.to_i = i;
            c.to_j = j;
            queue.emplace_back(ni, nj);
        }
    }
    for (int i = 1; i <= kSide; ++i)
        for (int j = 1; j <= kSide; ++j) {
            CellInfo& c = b.at(i, j);
            if (c.active) {
                if (c.kind == 'F' && dist[static_cast<std::size_t>((i - 1) * kSide + j - 1)] < 0)
                    throw std::logic_error("large basin: a cell without a flow path");
                continue;
            }
            if (!c.listed) continue;
            int best = -1;
            for (int n = 0; n < 4; ++n) {
                const int ni = i + kDi[n], nj = j + kDj[n];
                if (!inside(ni, nj) || !b.at(ni, nj).active) continue;
                const int nd = dist[static_cast<std::size_t>((ni - 1) * kSide + nj - 1)];
                if (best < 0 || nd < best) {
                    best = nd;
                    c.to_i = ni;
                    c.to_j = nj;
                }
            }
            if (best < 0) throw std::logic_error("large basin: an excluded cell without an active neighbour");
        }
}

// ---- tables -------------------------------------------------------------------

const char* feature_text(char kind) {
    switch (kind) {
        case 'C': return "'Canal'";
        case 'R': return "'Reach-Canal'";
        case 'G': return "'Reach'";
        case 'T': return "'Reservoir'";
        case 'S': return "'Can-Res'";
        default: return "'No Features'";
    }
}

void write_grid(const std::filesystem::path& dir, const Basin& b) {
    std::string grid =
        "Name,I,J,Zone,Reach,Canal,Res,Exclude,Slope,AltArea,Soil,Geo,LandUse,Basin,"
        "Xc,Yc,Row,Col,Elev,Depth,Label,Remark,Area,Flag\n";
    std::string flow = "Id,Name,I,J,ToRow,ToCol\n";
    std::string rain = std::to_string(kGauges) + "\nI,J,Gauge\n";
    int k = 0;
    for (int i = 1; i <= kSide; ++i)
        for (int j = 1; j <= kSide; ++j) {
            const CellInfo& c = b.at(i, j);
            if (!c.listed) continue;
            ++k;
            const std::string area = num(kCellArea);
            join(grid, {"'C" + std::to_string(i * 1000 + j) + "'", num(i), num(j), "A", c.on_reach() ? "Y" : "N",
                        c.holds_canal() ? "Y" : "N", c.on_res() ? "Y" : "N", c.active ? "N" : "Y", "0.2", area, "1",
                        "1", num(c.land_use), "'B1'", num(kCellSize * j - 500.0), num(kCellSize * i - 500.0), num(i),
                        num(j), num(c.elev), "2.0", "'cell " + num(i) + " " + num(j) + "'", "'large basin'", area,
                        "0"});
            join(flow, {num(k), num(k), num(i), num(j), num(c.to_i), num(c.to_j)});
            join(rain, {num(i), num(j), num(c.gauge)});
        }
    write_file(dir, "TavoGrid.csv", grid);
    write_file(dir, "flowlines.csv", flow);
    write_file(dir, "RFmap_index.csv", rain);
    // Area factors by land-use band; the groves are planted on 95 percent
    // of their cells.
    write_file(dir, "area_adjustments.csv",
               "Band,Factor\n1,1.0\n2,1.0\n3,0.95\n4,1.0\n5,1.0\n6,1.0\n7,1.0\n8,1.0\n9,1.0\n");
}

// Land parameters by land use: interception, upper zone, overland n,
// interflow index, interflow recession, lower-zone ET, lower zone,
// infiltration, infiltration ratio, impervious share, retention.
struct Land {
    int code;
    std::array<double, 11> v;
    double n, p, tss, cbod;  // runoff event-mean concentrations, mg/l
    double pet;              // crop coefficient on the day's evaporation
};
constexpr Land kLand[] = {
    {110, {0.08, 0.6, 0.20, 1.5, 0.5, 0.40, 4.0, 0.12, 2.0, 0.25, 0.08}, 2.0, 0.35, 40.0, 8.0, 0.75},
    {221, {0.12, 0.8, 0.25, 2.0, 0.6, 0.60, 5.0, 0.15, 2.0, 0.00, 0.05}, 2.5, 0.40, 25.0, 4.0, 0.85},
    {310, {0.10, 0.7, 0.30, 2.0, 0.6, 0.50, 5.0, 0.15, 2.0, 0.00, 0.05}, 1.5, 0.10, 15.0, 3.0, 0.8},
    {410, {0.20, 1.0, 0.35, 2.5, 0.7, 0.70, 6.0, 0.20, 2.0, 0.00, 0.05}, 1.1, 0.05, 8.0, 2.0, 0.95},
    {520, {0.05, 1.5, 0.40, 1.0, 0.5, 0.80, 8.0, 0.10, 1.5, 0.00, 0.05}, 1.2, 0.07, 5.0, 2.5, 1.05},
    {640, {0.10, 1.2, 0.45, 1.0, 0.5, 0.80, 6.0, 0.05, 1.5, 0.00, 0.05}, 1.4, 0.09, 6.0, 5.0, 1.1},
    {814, {0.02, 0.3, 0.15, 1.0, 0.5, 0.20, 2.5, 0.08, 2.0, 0.45, 0.06}, 2.2, 0.30, 80.0, 10.0, 0.5},
};
const Land& land_of(int code) {
    for (const Land& l : kLand)
        if (l.code == code) return l;
    throw std::logic_error("large basin: unknown land use");
}

// Kinetic parameters by reaches.csv column (26-63); a reservoir line holds
// them 11 columns to the left, a canal cell 176 columns to the right.
constexpr std::array<std::pair<int, double>, 38> kKinetics{{
    {26, 0.3},   {27, 0.02},  {28, 0.0},   {29, 2.0},   {30, 1.066}, {31, 0.0},   {32, 250.0}, {33, 0.025},
    {34, 0.001}, {35, 0.1},   {36, 1.08},  {37, 0.1},   {38, 0.02},  {39, 0.176}, {40, 0.02},  {41, 1.08},
    {42, 0.1},   {43, 0.0},   {44, 2.0},   {45, 0.09},  {46, 1.045}, {47, 0.1},   {48, 0.5},   {49, 0.001},
    {50, 0.024}, {51, 0.03},  {52, 1.08},  {53, 1.0},   {54, 0.5},   {55, 0.001}, {56, 2.67},  {57, 0.002},
    {58, 0.2},   {59, 1.047}, {60, 0.5},   {61, 0.2},   {62, 1.08},  {63, 0.5},
}};

std::array<double, 12> season(double base, double amplitude) {
    std::array<double, 12> s{};
    for (int m = 0; m < 12; ++m) s[static_cast<std::size_t>(m)] = base * (1.0 + amplitude * std::sin(2.0 * kPi * (m - 3) / 12.0));
    return s;
}

std::vector<std::string> leading(int i, int j, const CellInfo& c) {
    const double slope = c.land_use == 640 ? 0.05 : 0.1 + 0.05 * ((i + j) % 3);
    return {num(i), num(j), num(100 * i + j), "'A'", "'cell " + num(i) + " " + num(j) + "'", num(slope), "1000.0",
            feature_text(c.kind), "'N'"};
}

std::vector<double> cell1_values(const CellInfo& c) {
    const Land& l = land_of(c.land_use);
    std::vector<double> v(239, 0.0);  // v[n] is value n
    for (int n = 1; n <= 9; ++n) v[static_cast<std::size_t>(n)] = l.v[static_cast<std::size_t>(n - 1)];
    v[11] = l.v[9];
    v[12] = l.v[10];
    v[14] = 0.1;
    if (c.land_use == 640) {
        // Ponded wetland: no outflow until the surface storage passes 2 in.
        v[13] = 1.0;
        const double out[5] = {0.0, 0.0, 0.02, 0.08, 0.3};
        const double store[5] = {0.0, 2.0, 4.0, 6.0, 12.0};
        for (int p = 0; p < 5; ++p) {
            v[static_cast<std::size_t>(15 + p)] = out[p];
            v[static_cast<std::size_t>(20 + p)] = store[p];
        }
    }
    v[25] = 0.01;
    v[26] = 0.3;
    const auto s = season(1.0, 0.15);
    for (int m = 0; m < 12; ++m) {
        const double f = s[static_cast<std::size_t>(m)];
        v[static_cast<std::size_t>(27 + m)] = round_to(l.n * f, 0.001);
        v[static_cast<std::size_t>(40 + m)] = round_to(l.p * f, 0.001);
        v[static_cast<std::size_t>(53 + m)] = round_to(l.tss * f, 0.01);
        v[static_cast<std::size_t>(65 + m)] = v[static_cast<std::size_t>(27 + m)];
        v[static_cast<std::size_t>(79 + m)] = v[static_cast<std::size_t>(40 + m)];
        v[static_cast<std::size_t>(92 + m)] = round_to(l.cbod * f, 0.01);
    }
    v[39] = 0.6;
    v[52] = 0.4;
    v[77] = 0.1;
    v[78] = 0.35;
    v[91] = 0.4;
    v[104] = 1.0;
    // Aquifer: conductivity ft/day, bottom 50 ft below the land, porosity,
    // drain depth and coefficient.
    v[105] = 25.0;
    v[106] = round_to(c.elev - 50.0, 0.01);
    v[108] = 0.2;
    v[109] = 8.0;
    const double gw_n = c.land_use == 221 ? 1.5 : 0.5;  // fertilised groves
    for (int m = 0; m < 12; ++m) {
        v[static_cast<std::size_t>(111 + m)] = gw_n;
        v[static_cast<std::size_t>(124 + m)] = 0.04;
        v[static_cast<std::size_t>(146 + m)] = gw_n + 0.1;
        v[static_cast<std::size_t>(160 + m)] = 0.05;
        v[static_cast<std::size_t>(173 + m)] = 1.5;
    }
    v[123] = 0.95;
    v[136] = 0.95;
    const double ratios[8] = {0.3, 0.5, 1.5, 0.2, 0.8, 0.3, 0.2, 0.0};
    for (int n = 0; n < 8; ++n) v[static_cast<std::size_t>(138 + n)] = ratios[n];
    v[158] = 0.15;
    v[159] = 0.7;
    v[172] = 0.8;
    if (c.holds_canal()) {
        // Length, depth below the land, width, bed leakance, outlet
        // capacity (in/day over the land it drains), opening and closing
        // depths, half-lives of soluble phosphorus and solids.
        v[185] = 1000.0;
        v[186] = 6.0;
        v[187] = 30.0;
        v[188] = 0.05;
        v[190] = 4.0;
        v[191] = 2.0;
        v[192] = 1.5;
        v[196] = 96.0;
        v[197] = 240.0;
        for (const auto& [column, x] : kKinetics)
            if (column + 176 <= 238) v[static_cast<std::size_t>(column + 176)] = x;
    }
    return v;
}

std::vector<double> cell2_values(const CellInfo& c) {
    const Land& l = land_of(c.land_use);
    std::vector<double> w(107, 0.0);  // w[n] is value n
    static constexpr double kPetSeason[12] = {0.8, 0.85, 0.95, 1.0, 1.05, 1.1, 1.1, 1.1, 1.05, 0.95, 0.85, 0.8};
    for (int m = 0; m < 12; ++m) w[static_cast<std::size_t>(9 + m)] = round_to(l.pet * kPetSeason[m], 0.001);
    if (c.irrigated_canal) {
        // Micro-jets under the canopy: 60 percent canal water, 30 percent
        // wells, the rest bought in.
        w[21] = 0.03, w[22] = 1.1, w[23] = 12.0, w[25] = 60.0, w[26] = 30.0;
        w[28] = 0.0, w[29] = 30.0, w[30] = 70.0;
    } else if (c.irrigated_lawn) {
        // Sprinklers: 80 percent wells, the rest from the town supply.
        w[21] = 0.02, w[22] = 1.0, w[23] = 12.0, w[25] = 0.0, w[26] = 80.0;
        w[28] = 100.0;
    }
    w[34] = 0.35;
    for (int m = 0; m < 12; ++m) {
        w[static_cast<std::size_t>(35 + m)] = 0.5;
        w[static_cast<std::size_t>(47 + m)] = 20.0;
        w[static_cast<std::size_t>(59 + m)] = 0.1;
        w[static_cast<std::size_t>(71 + m)] = 4.0;
        w[static_cast<std::size_t>(83 + m)] = 10.0;
        w[static_cast<std::size_t>(95 + m)] = 200.0;
    }
    return w;
}

void write_cells(const std::filesystem::path& dir, const Basin& b) {
    const std::string lead = "I,J,Id,Zone,Name,Slope,Length,Feature,Flag";
    std::string t1 = header(lead, "V", 1, 238);
    std::string t2 = header(lead, "W", 1, 106);
    for (int i = 1; i <= kSide; ++i)
        for (int j = 1; j <= kSide; ++j) {
            const CellInfo& c = b.at(i, j);
            if (!c.listed) continue;
            std::vector<std::string> r = leading(i, j, c);
            const std::vector<double> v = cell1_values(c);
            for (std::size_t n = 1; n < v.size(); ++n) r.push_back(v[n] == 0.0 ? "0" : num(v[n]));
            join(t1, r);
            r = leading(i, j, c);
            const std::vector<double> w = cell2_values(c);
            for (std::size_t n = 1; n < w.size(); ++n) r.push_back(w[n] == 0.0 ? "0" : num(w[n]));
            join(t2, r);
        }
    write_file(dir, "CellData_1.csv", t1);
    write_file(dir, "CellData_2.csv", t2);
}

void write_network(const std::filesystem::path& dir, const Basin& b) {
    std::string reaches = header("C1", "C", 2, 63);
    for (std::size_t n = 1; n < b.reaches.size(); ++n) {
        const ReachInfo& r = b.reaches[n];
        std::vector<std::string> cols = {num(static_cast<int>(n)), num(static_cast<int>(n)), num(r.length), "0.0",
                                         "0.0", "0.0", "0.0", "0", "'R'", "'N'", num(r.width), num(r.bottom),
                                         num(r.manning), "0.001",
                                         // half-lives of SP and TSS (steps); PP, SN factors x 2; PN kept
                                         "96.0", "192.0", "1.99", "1.98", "0.0", "2.0", "0.0", "0.0", "0.0", "0.0",
                                         "0.05"};
        for (const auto& kv : kKinetics) cols.push_back(num(kv.second));
        join(reaches, cols);
    }
    write_file(dir, "reaches.csv", reaches);
    std::string links = "FromReach,ToReach\n";
    for (const auto& [from, to] : b.links) join(links, {num(from), num(to)});
    write_file(dir, "reachcon.csv", links);
    std::string grid = "Reach,I,J,Weight\n";
    for (std::size_t n = 1; n < b.reaches.size(); ++n)
        for (const auto& [i, j] : b.reaches[n].cells) join(grid, {num(static_cast<int>(n)), num(i), num(j), "1.0"});
    write_file(dir, "reachgrid.csv", grid);
}

std::string monthly(const std::array<double, 12>& v) {
    std::string s;
    for (std::size_t m = 0; m < 12; ++m) s += (m ? "," : "") + num(v[m]);
    return s;
}
std::string repeated(double v) {
    std::array<double, 12> a{};
    a.fill(v);
    return monthly(a);
}

// Weirs on the link from the fourth to the third reach of twelve tributary
// sides, culverts on the link from the seventh to the sixth of twelve
// others, gates at the mouths of three more and at the outfall, and a storm
// pump from the lower stem out of the basin.
void write_structures(const std::filesystem::path& dir, const Basin& b, LargeBasinFacts& facts, int first_day,
                      int last_day) {
    std::string weirs = header("Label,From,To,Coef", "Crest", 1, 12, "Length");
    std::string culverts = "Label,From,To,Invert,Col5,Kind,Height,Coef,Col9\n";
    std::string gates = "Label,From,To,Width,Sill,OpenSpeed,CloseSpeed,MaxOpening";
    for (const char* name : {"OpenAbove", "OpenTailBelow", "CloseBelow"})
        for (int m = 1; m <= 12; ++m) gates += std::string(",") + name + std::to_string(m);
    gates += ",File\n";
    // Crests drop a little over the dry spring.
    std::array<double, 12> crest{};
    crest.fill(-1.5);
    crest[2] = crest[3] = crest[4] = -2.0;
    for (std::size_t s = 0; s < b.sides.size(); ++s) {
        const TributarySide& side = b.sides[s];
        const std::string where = "row " + num(side.row) + (s % 2 == 0 ? " west" : " east");
        if (s % 5 == 0 || s % 5 == 2) {
            weirs += "'weir " + where + "'," + num(side.reaches[3]) + "," + num(side.reaches[2]) + ",3.0," +
                     monthly(crest) + ",40.0\n";
            ++facts.weirs;
        } else if (s % 5 == 1 || s % 5 == 3) {
            culverts += "'culvert " + where + "'," + num(side.reaches[6]) + "," + num(side.reaches[5]) +
                        ",-6.0,0.0,'box',6.0,8.0,0.0\n";
            ++facts.culverts;
        } else if (s == 4 || s == 14 || s == 24) {
            gates += "'gate " + where + "'," + num(side.reaches[0]) + "," + num(side.row) +
                     ",12.0,-6.0,0.5,0.5,4.0," + repeated(0.5) + "," + repeated(6.0) + "," + repeated(0.0) + ",''\n";
            ++facts.gates;
        }
    }
    // The outfall gate opens while the outlet stands above 1.5 ft and shuts
    // below 1 ft; its boundary file is read at start-up only.
    gates += "'outfall gate'," + num(kSide) + ",0,20.0,-6.0,0.5,0.5,3.0," + repeated(1.5) + "," + repeated(3.0) + "," +
             repeated(1.0) + ",'gate_outfall.csv'\n";
    ++facts.gates;
    std::string gate_file = "Year,Month,Day,Level\n";
    for (int jd = first_day; jd <= std::min(first_day + 9, last_day); ++jd) gate_file += ymd(day_of(jd)) + ",0.0\n";
    write_file(dir, "gate_outfall.csv", gate_file);

    std::string pumps = "Label,From,To,RateIn,RateOut";
    for (const char* name : {"InFromMax", "InToMin", "OutToMax", "OutFromMin"})
        for (int m = 1; m <= 12; ++m) pumps += std::string(",") + name + std::to_string(m);
    pumps += ",Text\n";
    // Pumping out 40 cfs while the lower stem stands above 2.5 ft.
    pumps += "'storm pump'," + num(kPumpReach) + ",0,0.0,40.0," + repeated(-50.0) + "," + repeated(0.0) + "," + repeated(5.0) + "," +
             repeated(2.5) + ",'lifts storm water out of the lower stem'\n";
    facts.pumps = 1;
    write_file(dir, "structures_Weirs.csv", weirs);
    write_file(dir, "structures_Culverts.csv", culverts);
    write_file(dir, "structures_Gates.csv", gates);
    write_file(dir, "structures_Pumps.csv", pumps);
}

void write_reservoirs(const std::filesystem::path& dir, const Basin& b, LargeBasinFacts& facts) {
    auto line = [](int id, const std::string& name, double bottom, double acres, double settling) {
        std::vector<std::string> cols(55);
        cols[1] = num(id);
        cols[2] = "'" + name + "'";
        cols[3] = num(bottom);
        cols[4] = "0.0005";
        cols[5] = cols[6] = "0.0";
        cols[7] = num(round_to(acres, 0.01));
        cols[8] = "'" + name + "'";
        cols[9] = "0.05";
        cols[10] = "0.02";
        cols[11] = cols[12] = cols[13] = "0.0";
        cols[14] = num(settling);
        for (const auto& [c, x] : kKinetics)
            if (c - 11 <= 52) cols[static_cast<std::size_t>(c - 11)] = num(x);
        cols[53] = cols[54] = "0.0";
        std::string s;
        join(s, std::vector<std::string>(cols.begin() + 1, cols.end()));
        return s;
    };
    write_file(dir, "Reservoirs.csv",
               header("C1", "C", 2, 54) + line(1, "NorthLake", -2.0, kLake.cells() * kCellArea / 43560.0, 2.5) +
                   line(2, "WestMarsh", 0.0, kMarsh.cells() * kCellArea / 43560.0, 4.0));
    std::string c = "N,Type,Label,ResId,Reach,ToRes,DivFrac,DivQ,LowStage,LowQ,Level,Coef,Width,Exp,Exch\n";
    auto outlet = [&](int type, const std::string& label, int res, int reach, int to_res,
                      const std::array<double, 9>& v) {
        std::vector<std::string> cols = {num(++facts.reservoir_outlets), num(type), "'" + label + "'", num(res),
                                         num(reach), num(to_res)};
        for (double x : v) cols.push_back(num(x));
        join(c, cols);
    };
    // The lake: a weir into the tributary south of it above 3 ft, a
    // spillway out of the basin above 4.5 ft, a fifth of the flow of the
    // tributary north of it above 5 cfs, a bank exchange with that
    // tributary, and a transfer to the marsh once it is 5 ft deep.
    outlet(5, "lake weir", 1, b.reach_at(50, 100), 0, {0, 0, 0, 0, 3.0, 3.0, 30.0, 0, 0});
    outlet(3, "lake spillway", 1, 0, 0, {0, 0, 0, 0, 4.5, 3.1, 60.0, 0, 0});
    outlet(1, "lake intake", 1, b.reach_at(41, 100), 0, {0.2, 5.0, 0, 0, 0, 0, 0, 0, 0});
    outlet(4, "lake bank", 1, b.reach_at(41, 104), 0, {0, 0, 0, 0, 0, 0, 0, 0, 0.5});
    outlet(6, "lake to marsh", 1, 0, 2, {0, 0, 0, 0, 5.0, 0.5, 4.0, 1.5, 0});
    // The marsh: a weir into the tributary south of it above 2.5 ft, a
    // release of 2 cfs while the tributary north of it is below 0 ft, and a
    // spillway above 4 ft.
    outlet(5, "marsh weir", 2, b.reach_at(95, 22), 0, {0, 0, 0, 0, 2.5, 3.0, 20.0, 0, 0});
    outlet(2, "marsh release", 2, b.reach_at(86, 22), 0, {0, 0, 0.0, 2.0, 0, 0, 0, 0, 0});
    outlet(3, "marsh spillway", 2, 0, 0, {0, 0, 0, 0, 4.0, 3.1, 40.0, 0, 0});
    write_file(dir, "connections.csv", c);
    std::string g = "ResId,I,J,Weight\n";
    for (int i = 1; i <= kSide; ++i)
        for (int j = 1; j <= kSide; ++j)
            if (b.at(i, j).on_res()) join(g, {num(b.at(i, j).res), num(i), num(j), "1.0"});
    write_file(dir, "resgrid.csv", g);
    facts.reservoirs = 2;
}

// ---- forcing ------------------------------------------------------------------

// The first year's rain: 96 wet days chosen with a summer-wet weighting,
// storm depths of an exponential spread scaled to 50 in on average over
// the gauges, each storm a few hours long with its own share per gauge.
struct RainYear {
    std::array<bool, 365> wet{};
    std::array<double, 365> depth{};  // inches, mean gauge
    std::array<int, 365> start{}, hours{};
    std::array<std::array<double, kGauges>, 365> share{};
};

RainYear rain_year() {
    UniformRandom rng;
    RainYear y;
    std::array<double, 365> key{};
    for (int d = 0; d < 365; ++d) {
        const std::size_t k = static_cast<std::size_t>(d);
        const double weight = 1.0 + 0.7 * std::sin(2.0 * kPi * (d - 100) / 365.0);
        key[k] = std::log(static_cast<double>(rng.next())) / weight;
        y.depth[k] = -std::log(static_cast<double>(rng.next()));
        y.start[k] = 1 + static_cast<int>(rng.next() * 17.0f);
        y.hours[k] = 2 + static_cast<int>(rng.next() * 7.0f);
        for (int g = 0; g < kGauges; ++g)
            y.share[k][static_cast<std::size_t>(g)] = (0.9 + 0.025 * g) * (0.75 + 0.5 * static_cast<double>(rng.next()));
    }
    std::vector<int> order(365);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int c) { return key[static_cast<std::size_t>(a)] > key[static_cast<std::size_t>(c)]; });
    for (int n = 0; n < kWetDays; ++n) y.wet[static_cast<std::size_t>(order[static_cast<std::size_t>(n)])] = true;
    // The second day always rains, so that a run of a few days sees a storm.
    if (!y.wet[1]) {
        y.wet[static_cast<std::size_t>(order[kWetDays - 1])] = false;
        y.wet[1] = true;
    }
    double total = 0.0;
    for (std::size_t d = 0; d < 365; ++d) {
        if (!y.wet[d]) {
            y.depth[d] = 0.0;
            continue;
        }
        double mean_share = 0.0;
        for (double s : y.share[d]) mean_share += s / kGauges;
        total += y.depth[d] * mean_share;
    }
    for (double& d : y.depth) d *= kYearRain / total;
    return y;
}

// Rain at gauge g in hour h (1..24) of day k of the year, inches: the
// storm's hours take a triangle of its depth, peaking midway.
double storm_hour(const RainYear& y, std::size_t k, std::size_t g, int h) {
    const int s = y.start[k], n = y.hours[k];
    if (!y.wet[k] || h < s || h >= s + n) return 0.0;
    auto weight = [&](int hour) { return 1.0 + std::min(hour - s, s + n - 1 - hour); };
    double weights = 0.0;
    for (int hour = s; hour < s + n; ++hour) weights += weight(hour);
    return round_to(y.depth[k] * y.share[k][g] * weight(h) / weights, 0.0001);
}

void write_forcing(const std::filesystem::path& dir, int first_day, int start_day, int last_day,
                   LargeBasinFacts& facts) {
    const RainYear y = rain_year();
    std::string evap, solar = "Year,Month,Day,Solar\n", temp = "Year,Month,Day,AirTemp\n";
    std::string rain = "Year,Month,Day,Hour";
    for (int g = 1; g <= kGauges; ++g) rain += ",Gauge" + std::to_string(g);
    rain += "\n";
    for (int jd = first_day; jd <= last_day; ++jd) {
        const Day d = day_of(jd);
        const int t = jd - start_day;  // day of the run, 0 first
        const std::size_t k = static_cast<std::size_t>(t >= 0 ? t % 365 : 0);
        const bool wet = t >= 0 && y.wet[k];
        const double season = std::sin(2.0 * kPi * (d.doy - 110) / 365.0);
        evap += ymd(d) + "," + num(round_to((0.11 + 0.07 * season) * (wet ? 0.6 : 1.0), 0.001)) + "\n";
        solar += ymd(d) + "," +
                 num(round_to((360.0 + 120.0 * std::sin(2.0 * kPi * (d.doy - 80) / 365.0)) * (wet ? 0.6 : 1.0), 0.1)) +
                 "\n";
        temp += ymd(d) + "," + num(round_to(25.0 + 5.0 * season - (wet ? 1.5 : 0.0), 0.1)) + "\n";
        for (int h = 1; h <= 24; ++h) {
            rain += ymd(d) + "," + std::to_string(h);
            for (std::size_t g = 0; g < kGauges; ++g) {
                const double v = t >= 0 ? storm_hour(y, k, g, h) : 0.0;
                rain += "," + (v == 0.0 ? std::string("0") : num(v));
            }
            rain += "\n";
        }
    }
    write_file(dir, "evap.csv", evap);
    write_file(dir, "rainfall.csv", rain);
    write_file(dir, "solar.csv", solar);
    write_file(dir, "temperature.csv", temp);
    facts.rain_gauges = kGauges;
    facts.wet_days = static_cast<int>(std::count(y.wet.begin(), y.wet.end(), true));
    // The year's rain as written, whatever days the series cover.
    double year_total = 0.0;
    for (std::size_t k = 0; k < 365; ++k)
        for (std::size_t g = 0; g < kGauges; ++g)
            for (int h = 1; h <= 24; ++h) year_total += storm_hour(y, k, g, h);
    facts.rain_inches = year_total / kGauges;
}

// The tide at the outlet, hourly: a semi-diurnal swing of 0.6 ft about
// 0.4 ft with a spring-neap cycle.
void write_boundary(const std::filesystem::path& dir, int first_day, int last_day) {
    std::string values;
    for (int c = 6; c <= 26; ++c) values += "0,";
    write_file(dir, "transport.csv",
               header("Seg,Kind,Level,File,Kind2", "Value", 6, 26, "File2") + num(kSide) + ",'F',0.0,'sea_level.csv','N'," +
                   values + "''\n");
    std::string s = "Year,Month,Day,Hour,Level\n";
    for (int jd = first_day; jd <= last_day; ++jd) {
        const Day d = day_of(jd);
        for (int h = 0; h < 24; ++h) {
            const double t = 24.0 * (jd - first_day) + h;  // hours
            const double level = 0.4 + 0.6 * std::sin(2.0 * kPi * t / 12.42) + 0.2 * std::sin(2.0 * kPi * t / (14.77 * 24.0));
            s += ymd(d) + "," + std::to_string(h) + "," + num(round_to(level, 0.001)) + "\n";
        }
    }
    write_file(dir, "sea_level.csv", s);
}

// Treated effluents into the stem and a tributary, an intake on the lower
// stem; small discharges into three canals on weekdays. Concentrations in
// mg/l: a basic run reads the first five, an advanced run all eight.
void write_point_sources(const std::filesystem::path& dir, const Basin& b, const LargeBasinOptions& o,
                         int first_day, int start_day, int last_day, LargeBasinFacts& facts) {
    struct Source {
        int reach;
        const char* series;
        double flow;
        std::array<double, 8> conc;
    };
    const Source reach_sources[] = {
        {30, "ps_town_north.csv", 6.0, {2.0, 0.5, 8.0, 1.0, 15.0, 6.0, 1.5, 0.3}},
        {b.reach_at(68, 40), "ps_mill.csv", 1.5, {3.0, 0.8, 10.0, 1.5, 30.0, 5.0, 2.0, 0.4}},
        {90, "ps_town_south.csv", 3.0, {2.0, 0.5, 8.0, 1.0, 15.0, 6.0, 1.5, 0.3}},
        {110, "ps_intake.csv", -2.0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    std::string table = "Reach,SeriesFile\n";
    for (const Source& s : reach_sources) {
        std::string series = o.beta_series ? "Year,Month,Day,Flow,C1,C2,C3,C4,C5,C6,C7,C8\n"
                                           : "Date,Flow,Spare,C1,C2,C3,C4,C5,C6,C7,C8\n";
        std::string conc;
        for (double x : s.conc) conc += "," + num(x);
        for (int jd = first_day; jd <= last_day; ++jd) {
            const Day d = day_of(jd);
            const std::string q = num(round_to(s.flow * (1.0 + 0.1 * std::sin((jd - first_day) / 5.0)), 0.0001));
            series += o.beta_series ? ymd(d) + "," + q + conc + "\n" : mdy(d) + "," + q + ",0" + conc + "\n";
        }
        write_file(dir, s.series, series);
        table += num(s.reach) + ",'" + s.series + "'\n";
        ++facts.reach_point_sources;
    }
    write_file(dir, "pointsource_reach.csv", table);

    std::string grid = "I,J,SeriesFile\n";
    for (int k : {2, 7, 12}) {
        const int i = tributary_row(k) - 1, j = 33;
        if (b.at(i, j).kind != 'C') throw std::logic_error("large basin: a cell point source off the canals");
        const std::string name = "ps_canal_" + num(i) + "_" + num(j) + ".csv";
        std::string series = "Year,Month,Day,Flow,C1,C2,C3,C4,C5,C6,C7,C8\n";
        for (int jd = start_day; jd <= last_day; ++jd) {
            const double q = (jd - start_day) % 7 < 5 ? 0.05 : 0.0;
            series += ymd(day_of(jd)) + "," + num(q) + ",1.0,0.2,4.0,0.4,10.0,5.0,0.8,0.1\n";
        }
        write_file(dir, name, series);
        grid += num(i) + "," + num(j) + ",'" + name + "'\n";
        ++facts.cell_point_sources;
    }
    write_file(dir, "PointSource_Grid.csv", grid);
}

// ---- output control -----------------------------------------------------------

// 24 output cells of every kind, 12 output reaches along the stem and the
// tributaries, and one polygon over the farms of the third tributary.
void write_output_control(const std::filesystem::path& dir, const Basin& b, LargeBasinFacts& facts) {
    struct Pick {
        const char* label;
        int i, j;
        bool (*fits)(const CellInfo&);
    };
    static constexpr auto is_f = [](const CellInfo& c) { return c.active && c.kind == 'F' && !c.irrigated_lawn; };
    static constexpr auto is_c = [](const CellInfo& c) { return c.kind == 'C' && !c.irrigated_canal; };
    static constexpr auto is_grove = [](const CellInfo& c) { return c.irrigated_canal; };
    static constexpr auto is_lawn = [](const CellInfo& c) { return c.irrigated_lawn; };
    static constexpr auto is_g = [](const CellInfo& c) { return c.kind == 'G'; };
    static constexpr auto is_r = [](const CellInfo& c) { return c.kind == 'R'; };
    static constexpr auto is_t = [](const CellInfo& c) { return c.kind == 'T'; };
    static constexpr auto is_s = [](const CellInfo& c) { return c.kind == 'S'; };
    static constexpr auto is_wet = [](const CellInfo& c) { return c.active && c.kind == 'F' && c.land_use == 640; };
    static constexpr auto is_road = [](const CellInfo& c) { return c.active && c.kind == 'F' && c.land_use == 814; };
    const Pick picks[] = {
        {"upland_nw", 9, 40, is_f},     {"upland_ne", 30, 110, is_f},   {"upland_w", 64, 12, is_f},
        {"upland_se", 100, 90, is_f},   {"upland_s", 118, 50, is_f},    {"upland_e", 133, 100, is_f},
        {"wetland", 40, 20, is_wet},    {"road", 60, 80, is_road},      {"canal_1", 4, 9, is_c},
        {"canal_2", 22, 45, is_c},      {"canal_3", 58, 81, is_c},      {"canal_4", 76, 117, is_c},
        {"canal_5", 103, 27, is_c},     {"canal_6", 128, 99, is_c},     {"grove_1", 1, 1, is_grove},
        {"grove_2", 90, 1, is_grove},   {"lawn_1", 1, 1, is_lawn},      {"lawn_2", 90, 1, is_lawn},
        {"reach_1", 5, 30, is_g},       {"reach_2", 68, 100, is_g},     {"stem_pump", kPumpReach, kStemColumn, is_g},
        {"reach_canal", 50, 57, is_r},  {"lake", 45, 100, is_t},        {"lake_canal", 40, 1, is_s},
    };
    std::string t = "I,J,Label,Id\n";
    int id = 0;
    std::set<int> taken;
    for (const Pick& p : picks) {
        // The first cell that fits and is not taken, from the given one on
        // in grid order (coming round to the first row).
        int fi = 0, fj = 0;
        const int seed = (p.i - 1) * kSide + (p.j - 1);
        for (int k = 0; k < kSide * kSide && fi == 0; ++k) {
            const int n = (seed + k) % (kSide * kSide);
            const int i = n / kSide + 1, j = n % kSide + 1;
            if (p.fits(b.at(i, j)) && !taken.contains(n)) fi = i, fj = j, taken.insert(n);
        }
        if (fi == 0) throw std::logic_error(std::string("large basin: no cell for output ") + p.label);
        t += num(fi) + "," + num(fj) + ",'" + p.label + "'," + num(++id) + "\n";
    }
    facts.output_cells = id;
    write_file(dir, "outputcontrol_grid.csv", t);

    const TributarySide& w0 = b.sides[0];
    const TributarySide& e5 = b.sides[11];
    const std::pair<int, const char*> reaches[] = {
        {1, "stem_head"},         {23, "stem_23"},          {50, "stem_50"},
        {77, "stem_77"},          {104, "stem_104"},        {kPumpReach, "stem_pump"},
        {kSide, "stem_outlet"},   {w0.reaches[0], "trib_1w_mouth"}, {w0.reaches[3], "trib_1w_weir"},
        {w0.reaches.back(), "trib_1w_tip"}, {e5.reaches[0], "trib_6e_mouth"}, {b.sides[4].reaches[0], "trib_3w_gate"},
    };
    std::string r = "Reach,Label,Spare\n";
    for (const auto& [reach, label] : reaches) r += num(reach) + ",'" + label + "',0.0\n";
    facts.output_reaches = static_cast<int>(std::size(reaches));
    write_file(dir, "outputcontrol_reachseg.csv", r);

    write_file(dir, "OutputPolygons.csv", "Name,Id\n'central farms',1\n");
    std::string poly = "I,J,Weight\n";
    for (int i = 19; i <= 28; ++i)
        for (int j = 1; j <= kSide; ++j)
            if (b.at(i, j).listed) poly += num(i) + "," + num(j) + (i == 28 ? ",0.5\n" : ",1.0\n");
    write_file(dir, "outputpolygon_central farms.csv", poly);
    facts.polygons = 1;
}

void count_facts(const Basin& b, LargeBasinFacts& f) {
    f.num_i = f.num_j = kSide;
    for (const CellInfo& c : b.cells) {
        if (!c.active) continue;
        ++f.active_cells;
        if (c.holds_canal()) ++f.canal_cells;
        if (c.irrigated_canal || c.irrigated_lawn) ++f.irrigated_cells;
        if (c.on_reach()) ++f.reach_cells;
        if (c.on_res()) ++f.reservoir_cells;
    }
    f.reaches = static_cast<int>(b.reaches.size()) - 1;
    f.links = static_cast<int>(b.links.size());
}

bool known_option(const std::string& t) {
    return t == "none" || t == "Basic" || t == "Advanced: Single Layer" || t == "Advanced: Multiple Layers";
}

}  // namespace

LargeBasinFacts write_large_basin(const std::filesystem::path& dir, const LargeBasinOptions& o) {
    if (o.days < 1 || o.days > 36500) throw std::runtime_error("large basin: days must be 1 to 36500");
    if (!known_option(o.transport_option))
        throw std::runtime_error("large basin: unknown water-quality mode '" + o.transport_option + "'");
    std::filesystem::create_directories(dir / "output");

    Basin b;
    lay_outline(b);
    lay_network(b);
    lay_reservoirs(b);
    lay_canals(b);
    lay_land(b);
    lay_flow_paths(b);

    LargeBasinFacts facts;
    count_facts(b, facts);
    const int start_day = cal_to_jd(kStartYear, 1, 1);
    const int end_day = start_day + o.days - 1;
    const int first_day = start_day - 31;  // the series begin a month early
    const int last_day = end_day + 3;      // and run a few days past the end

    write_file(dir, "modelparams.csv",
               "RunName,Description,CellSize,TransportOption,StartDate,EndDate,EvapFile,SolarFile,TempFile\n"
               "'large','Generated large basin',1000.0," +
                   tavo::quoted(o.transport_option) + ",'" + mdy(day_of(start_day)) + "','" + mdy(day_of(end_day)) +
                   "','evap.csv','solar.csv','temperature.csv'\n");
    write_file(dir, "Chem_Parms.csv",
               "Label,Coef1,Coef2,Coef3,Coef4,Coef5\n"
               "'basic build-up',1.5,0.002,0.015,0.008,0.30\n"
               "'basic wash-off',0.8,0.001,0.010,0.004,0.20\n"
               "'basic limit',5.0,0.010,0.050,0.020,1.00\n"
               "'advanced build-up',2.0,0.003,0.02,0.01,0.35\n"
               "'advanced wash-off',2.0,0.003,0.02,0.01,0.35\n"
               "'advanced limit',2.0,0.003,0.02,0.01,0.35\n");
    write_grid(dir, b);
    write_cells(dir, b);
    write_network(dir, b);
    write_structures(dir, b, facts, first_day, last_day);
    write_reservoirs(dir, b, facts);
    write_boundary(dir, first_day, last_day);
    write_point_sources(dir, b, o, first_day, start_day, last_day, facts);
    write_forcing(dir, first_day, start_day, last_day, facts);
    write_output_control(dir, b, facts);
    return facts;
}

}  // namespace tavo::bench

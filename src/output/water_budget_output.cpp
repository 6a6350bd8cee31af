// End-of-run water budgets: the surface-water and groundwater budget of
// every active cell, the surface-water fluxes summed by land-use group, and
// both budgets as weighted means over each output polygon.
// Every flux is a mean rate in inches per year: run totals and storage
// changes are scaled from the simulated days to a 365-day year.
#include <array>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "core/units.h"
#include "input/input_tables.h"
#include "output/output.h"

namespace tavo {

namespace {

// Header lines are written as one field of this width, padded with blanks.
constexpr std::size_t kHeaderWidth = 240;
constexpr int kKeyWidth = 5;

constexpr std::string_view kSurfaceHeader =
    "Row,Col,FLX1,FLX2,FLX3,Cell_Type,Rain(in),Tot Irr(in),External Irr(in),Canal Irr(in),GrndWater Irr(in),"
    "ET(in),Runoff(in),IFWO(in),Infiltration(in),Storage(in),Balance(in),area(ft2),max_can_depth(ft)";
constexpr std::string_view kGroundwaterHeader =
    "Row,Col,FLX1,FLX2,FLX3,Cell Type,Infiltration(in),Storage(in),gwET(in),GWirr(in),Discharge(in),"
    "Dsch_D(in),DschR_to(in),DschR_frm(in),DschC_to(in),DschC_frm(in),Dsch_Tr_in(in),Dsch_Tr_out(in),"
    "Balance(in),area(ft^2)";
constexpr std::string_view kLandUse1Header = "FluxCode,Rain(in),Tot Irr(in),ET(in),Runoff(in),area(acres)";
constexpr std::string_view kLandUse2Header =
    "FluxCode,Rain(in),Tot Irr(in),Irr_ext(in),Irr_can(in),Irr_gw(in),ET(in),Runoff(in),IFWO(in),"
    "Infiltration(in),area(acres)";

constexpr std::string_view kPolygonSurfaceHeader =
    "Rain(in),Tot Irr(in),External Irr(in),Canal Irr(in),GrndWater Irr(in),ET(in),Runoff(in),IFWO(in),"
    "Infiltration(in),Storage(in),Balance(in),area(ft2),name";
constexpr std::string_view kPolygonGroundwaterHeader =
    "Infiltration(in),Storage(in),gwET(in),GWirr(in),Discharge(in),Dsch_D(in),DschR_to(in),DschR_frm(in),"
    "DschC_to(in),DschC_frm(in),Dsch_Tr_in(in),Dsch_Tr_out(in),Balance(in),area(ft^2),name";
// Polygon names close their budget lines, right-justified in this width.
constexpr std::size_t kPolygonNameWidth = 60;

// The land-use groups in the order the summaries list them: the hundreds
// of the land-use code, with citrus (221) a group of its own.
constexpr int kGroupCodes[] = {100, 200, 221, 300, 400, 500, 600, 700, 800};
constexpr int kGroups = 9;

// Position of a land-use code's group in kGroupCodes; -1 for a code that
// has none.
int group_of(int flux_code) {
    if (flux_code == 221) return 2;
    if (flux_code < 100 || flux_code > 899) return -1;
    const int band = flux_code / 100;
    return band <= 2 ? band - 1 : band;
}

// The sums of a group: nine fluxes times cell area, then the area.
enum Sum { kRain, kIrr, kEt, kRunoff, kIfwo, kInfil, kIrrExt, kIrrCan, kIrrGw, kArea, kSums };
using GroupSums = std::array<std::array<double, kSums>, kGroups>;

// The values of a budget line: each followed by a comma.
void append_values(std::string& line, std::initializer_list<float> values) {
    for (float v : values) {
        append_e(line, v);
        line += ',';
    }
}

// A run total as a rate: scaled in double precision, then rounded.
float annual(float r, double total) { return static_cast<float>(r * total); }

// The annual surface-water budget of an active cell, inches per year: its
// fluxes, then the changes of its five land storages since the start.
namespace sw {
enum : int { rain, irr, irr_ext, irr_can, irr_gw, et, gw_et, runoff, ifwo, infil, dI, dS, dF, dL, dU, count };
}
using SurfaceBudget = std::array<float, sw::count>;

// Needs both storage snapshots of the cell.
SurfaceBudget surface_budget(float r, const cell_tot_type& t) {
    SurfaceBudget b;
    b[sw::rain] = annual(r, t.tot_rain);
    b[sw::irr] = annual(r, t.tot_irr);
    b[sw::irr_ext] = r * t.irr_ext_sum;
    b[sw::irr_can] = r * t.irr_can_sum;
    b[sw::irr_gw] = r * t.irr_gw_sum;
    b[sw::et] = annual(r, t.tot_et);
    b[sw::gw_et] = annual(r, t.tot_gw_et);
    b[sw::runoff] = annual(r, t.tot_runoff);
    b[sw::ifwo] = annual(r, t.tot_ifwo);
    b[sw::infil] = annual(r, t.tot_infil);
    b[sw::dI] = r * (t.st_icept(2) - t.st_icept(1));
    b[sw::dS] = r * (t.st_surf(2) - t.st_surf(1));
    b[sw::dF] = r * (t.st_ifws(2) - t.st_ifws(1));
    b[sw::dL] = r * (t.st_lzs(2) - t.st_lzs(1));
    b[sw::dU] = r * (t.st_uzs(2) - t.st_uzs(1));
    return b;
}

// Rain(in) to Balance(in) of a surface budget line, each followed by a
// comma. The ET column is what the land surface evaporated: the aquifer's
// share is booked in the groundwater budget.
void append_surface_values(std::string& line, const SurfaceBudget& b) {
    // Evaluated left to right in single precision.
    const float storage = b[sw::dI] + b[sw::dS] + b[sw::dF] + b[sw::dL] + b[sw::dU];
    const float balance = b[sw::rain] - b[sw::dI] - b[sw::dS] - b[sw::dF] - b[sw::dL] - b[sw::dU] + b[sw::irr] -
                          b[sw::et] + b[sw::gw_et] - b[sw::runoff] - b[sw::ifwo] - b[sw::infil];
    append_values(line, {b[sw::rain], b[sw::irr], b[sw::irr_ext], b[sw::irr_can], b[sw::irr_gw],
                         b[sw::et] - b[sw::gw_et], b[sw::runoff], b[sw::ifwo], b[sw::infil], storage, balance});
}

// The annual groundwater budget of an active cell, inches per year: what
// enters the aquifer, what leaves it and its storage change.
namespace gw {
enum : int {
    infil, storage, gw_et, gw_irr, drain, reach_in, reach_out, canal_in, canal_out, lateral_in, lateral_out,
    res_in, res_out, pumped, irr_to_gw, count
};
}
using GroundwaterBudget = std::array<float, gw::count>;

// Needs both head snapshots of the cell.
GroundwaterBudget groundwater_budget(float r, const cell_par_type& cp, const cell_tot_type& t) {
    // Totals in feet over the cell become inches.
    const float r_in = kInchesPerFoot * r;
    GroundwaterBudget b;
    b[gw::infil] = annual(r, t.tot_infil);
    b[gw::storage] = r * kInchesPerFoot * (t.st_gwhgt(2) - t.st_gwhgt(1)) * cp.porosity;
    b[gw::gw_et] = annual(r, t.tot_gw_et);
    b[gw::gw_irr] = r * t.irr_gw_sum;
    b[gw::drain] = annual(r_in, t.tot_drain);
    b[gw::reach_in] = annual(r_in, t.tot_gw_frm_R);
    b[gw::reach_out] = annual(r_in, t.tot_gw_to_R);
    b[gw::canal_in] = annual(r_in, t.tot_gw_frm_can);
    b[gw::canal_out] = annual(r_in, t.tot_gw_to_can);
    b[gw::lateral_in] = static_cast<float>(r_in * t.tot_GW_fluxin / cp.area);
    b[gw::lateral_out] = static_cast<float>(r_in * t.tot_GW_fluxout / cp.area);
    // The exchange with a reservoir and the pumping gain have no column of
    // their own, but they move the head like the others.
    b[gw::res_in] = annual(r_in, t.tot_gw_frm_Res);
    b[gw::res_out] = annual(r_in, t.tot_gw_to_Res);
    b[gw::pumped] = annual(r_in, t.tot_gw_pmp);
    b[gw::irr_to_gw] = annual(r_in, t.tot_irr_to_gw);
    return b;
}

// Infiltration(in) to Balance(in) of a groundwater budget line, each
// followed by a comma.
void append_groundwater_values(std::string& line, const GroundwaterBudget& b) {
    const float discharge = b[gw::drain] + b[gw::reach_in] + b[gw::reach_out] + b[gw::canal_in] + b[gw::canal_out];
    // Gains of the aquifer less its losses and its storage change, left to
    // right in single precision: about 0 when the budget closes. Irrigation
    // applied to the aquifer is a gain, the wells' water (GWirr) a loss.
    const float balance = b[gw::infil] + b[gw::reach_in] + b[gw::canal_in] + b[gw::res_in] + b[gw::pumped] +
                          b[gw::irr_to_gw] + b[gw::lateral_in] - b[gw::reach_out] - b[gw::canal_out] -
                          b[gw::res_out] - b[gw::drain] - b[gw::lateral_out] - b[gw::gw_et] - b[gw::gw_irr] -
                          b[gw::storage];
    append_values(line, {b[gw::infil], b[gw::storage], b[gw::gw_et], b[gw::gw_irr], discharge, b[gw::drain],
                         b[gw::reach_in], b[gw::reach_out], b[gw::canal_in], b[gw::canal_out], b[gw::lateral_in],
                         b[gw::lateral_out], balance});
}

void write_header(std::ostream& f, std::string_view header) { f << fit(header, kHeaderWidth) << '\n'; }

// The budget files, named after the run.
constexpr std::string_view kCellSurfaceSuffix = "_CWB1.csv";
constexpr std::string_view kCellGroundwaterSuffix = "_CWB2.csv";
constexpr std::string_view kLandUse1Suffix = "SummaryByLandUse1.csv";
constexpr std::string_view kLandUse2Suffix = "SummaryByLandUse2.csv";
constexpr std::string_view kPolygonSuffix = "_POLYGON_CWB.csv";
// The budgets every run writes; the polygon budget only a run with polygons.
constexpr std::array<std::string_view, 4> kCellBudgetSuffixes = {kCellSurfaceSuffix, kCellGroundwaterSuffix,
                                                                 kLandUse1Suffix, kLandUse2Suffix};

std::string budget_file(const Model& m, std::string_view suffix) {
    return project_file(m, "output/" + std::string(rtrim(m.run_name)) + std::string(suffix));
}

// Creates a budget file named after the run and writes its header line.
OutputFile open_budget(const Model& m, std::string_view suffix, std::string_view header) {
    OutputFile f = create_output(budget_file(m, suffix));
    write_header(f, header);
    return f;
}

// Row, column, the land-use code at three levels of detail and the cell's
// feature code: the leading columns of both cell budgets.
void append_cell_key(std::string& line, int i, int j, const cell_par_type& cp) {
    const int code = cp.flux_code;
    for (int v : {i, j, code / 100 * 100, code / 10 * 10}) {
        line += fmt_i(v, kKeyWidth);
        line += ',';
    }
    line += fmt_i(code, kKeyWidth);
    line += ", ";
    line += cp.feature == '\0' ? ' ' : cp.feature;
    line += ',';
}

// The values of a land-use line: a comma between them.
void append_group_line(std::ostream& f, int code, std::initializer_list<double> values) {
    std::string line = fmt_i(code, kKeyWidth);
    for (double v : values) {
        line += ',';
        append_e(line, v);
    }
    line += '\n';
    f << line;
}

// The surface-water budget of every active cell, j outer and i inner. It
// takes the cells' end snapshots and sums the fluxes by land-use group in
// the same order.
void write_surface_budget(Model& m, float r, GroupSums& groups) {
    OutputFile f = open_budget(m, kCellSurfaceSuffix, kSurfaceHeader);
    std::set<int> warned;
    std::string line;
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& cp = m.cell_par(i, j);
            if (!cp.active) continue;
            const cell_state_type& cs = m.cell_state(i, j);
            cell_tot_type& t = m.cell_tot(i, j);
            take_storage_snapshot(cp, cs, t, 2);
            const SurfaceBudget b = surface_budget(r, t);

            line.clear();
            append_cell_key(line, i, j, cp);
            append_surface_values(line, b);
            append_values(line, {cp.area, cs.max_can_depth});
            line += '\n';
            f << line;

            const int g = group_of(cp.flux_code);
            if (g < 0) {
                if (warned.insert(cp.flux_code).second)
                    say(m, "warning: land-use code " + std::to_string(cp.flux_code) + " of cell " + cell_text(i, j) +
                               " lies outside 100 to 899: cells of this code are left out of the land-use "
                               "summaries");
                continue;
            }
            auto& sums = groups[static_cast<std::size_t>(g)];
            const float a = cp.area;
            sums[kRain] += b[sw::rain] * a;
            sums[kIrr] += b[sw::irr] * a;
            sums[kEt] += b[sw::et] * a;
            sums[kRunoff] += b[sw::runoff] * a;
            sums[kIfwo] += b[sw::ifwo] * a;
            sums[kInfil] += b[sw::infil] * a;
            sums[kIrrExt] += b[sw::irr_ext] * a;
            sums[kIrrCan] += b[sw::irr_can] * a;
            sums[kIrrGw] += b[sw::irr_gw] * a;
            sums[kArea] += a;
        }
    }
    f.close();
}

// The groundwater budget of every active cell, i outer and j inner.
void write_groundwater_budget(Model& m, float r) {
    OutputFile f = open_budget(m, kCellGroundwaterSuffix, kGroundwaterHeader);
    std::string line;
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_par_type& cp = m.cell_par(i, j);
            if (!cp.active) continue;
            line.clear();
            append_cell_key(line, i, j, cp);
            append_groundwater_values(line, groundwater_budget(r, cp, m.cell_tot(i, j)));
            append_values(line, {cp.area});
            line += '\n';
            f << line;
        }
    }
    f.close();
}

// The two land-use summaries, from the groups' area-weighted means.
void write_land_use_summaries(Model& m, GroupSums& groups) {
    for (auto& sums : groups) {
        if (sums[kArea] <= 0.0) continue;
        for (int k = 0; k < kArea; ++k) sums[static_cast<std::size_t>(k)] /= sums[kArea];
    }

    OutputFile f = open_budget(m, kLandUse1Suffix, kLandUse1Header);
    for (int g = 0; g < kGroups; ++g) {
        const auto& s = groups[static_cast<std::size_t>(g)];
        const double supplied = s[kRain] + s[kIrr];
        const double outflow = s[kRunoff] + s[kIfwo] + s[kInfil];
        // Shares of the water supplied that evaporated and that left the
        // land surface, percent.
        float et_share = 0.0f, outflow_share = 0.0f;
        if (supplied > 0.0) {
            et_share = static_cast<float>(s[kEt] * 100.0 / supplied);
            outflow_share = static_cast<float>(outflow * 100.0 / supplied);
        }
        append_group_line(f, kGroupCodes[g],
                          {s[kRain], s[kIrr], s[kEt], outflow, s[kArea] / kSqFtPerAcre, et_share, outflow_share});
    }
    f.close();

    f = open_budget(m, kLandUse2Suffix, kLandUse2Header);
    for (int g = 0; g < kGroups; ++g) {
        const auto& s = groups[static_cast<std::size_t>(g)];
        append_group_line(f, kGroupCodes[g],
                          {s[kRain], s[kIrr], s[kIrrExt], s[kIrrCan], s[kIrrGw], s[kEt], s[kRunoff], s[kIfwo],
                           s[kInfil], s[kArea] / kSqFtPerAcre});
    }
    f.close();
}

// The mean of a cell budget over a polygon, each member counted with the
// share of the cell that lies in the polygon. Members that are not
// simulated add their weight only, so they dilute the mean. `area` is the
// polygon's simulated area. A polygon without weight has no mean: its values
// are 0.
template <std::size_t N, class CellBudget>
std::array<float, N> polygon_mean(const Model& m, const output_polygon_type& p, CellBudget cell_budget,
                                  float& area) {
    std::array<float, N> sum{};
    float weights = 0.0f;
    area = 0.0f;
    for (int k = 1; k <= p.poly_ncells; ++k) {
        const int i = p.cell_i(k), j = p.cell_j(k);
        const float w = p.weight(k);
        weights += w;
        const cell_par_type& cp = m.cell_par(i, j);
        if (!cp.active) continue;
        const std::array<float, N> b = cell_budget(cp, i, j);
        for (std::size_t t = 0; t < N; ++t) sum[t] += w * b[t];
        area += w * cp.area;
    }
    for (float& v : sum) v = weights > 0.0f ? v / weights : 0.0f;
    return sum;
}

// The area and the name that close a polygon budget line.
void end_polygon_line(std::ostream& f, std::string& line, float area, const std::string& name) {
    append_values(line, {area});
    if (name.size() < kPolygonNameWidth) line.append(kPolygonNameWidth - name.size(), ' ');
    line += name;
    line += '\n';
    f << line;
}

}  // namespace

void water_budget_output(Model& m) {
    const float r = 365.0f / m.ndays_real;
    GroupSums groups{};
    write_surface_budget(m, r, groups);
    write_groundwater_budget(m, r);
    write_land_use_summaries(m, groups);
}

void claim_budget_files(Model& m) {
    const std::string owner = "the budget files named after the run name of modelparams.csv";
    for (std::string_view suffix : kCellBudgetSuffixes) claim_output_file(m, budget_file(m, suffix), owner);
    if (m.poly_on) claim_output_file(m, budget_file(m, kPolygonSuffix), owner);
}

void empty_previous_budgets(Model& m) {
    // The polygon budget too: the previous run may have had polygons.
    for (std::string_view suffix : kCellBudgetSuffixes) empty_output(budget_file(m, suffix));
    empty_output(budget_file(m, kPolygonSuffix));
}

void polygon_water_budget_output(Model& m) {
    if (!m.poly_on) return;
    const float r = 365.0f / m.ndays_real;
    OutputFile f = open_budget(m, kPolygonSuffix, kPolygonSurfaceHeader);
    std::string line;
    float area = 0.0f;
    for (int p = 1; p <= m.num_output_polygons; ++p) {
        const output_polygon_type& poly = m.output_polygons(p);
        const SurfaceBudget b = polygon_mean<sw::count>(
            m, poly,
            [&](const cell_par_type&, int i, int j) { return surface_budget(r, m.cell_tot(i, j)); },
            area);
        line.clear();
        append_surface_values(line, b);
        end_polygon_line(f, line, area, poly.name);
    }

    f << "\n\n";
    write_header(f, kPolygonGroundwaterHeader);
    for (int p = 1; p <= m.num_output_polygons; ++p) {
        const output_polygon_type& poly = m.output_polygons(p);
        const GroundwaterBudget b = polygon_mean<gw::count>(
            m, poly,
            [&](const cell_par_type& cp, int i, int j) {
                return groundwater_budget(r, cp, m.cell_tot(i, j));
            },
            area);
        line.clear();
        append_groundwater_values(line, b);
        end_polygon_line(f, line, area, poly.name);
    }
    f.close();
}

}  // namespace tavo

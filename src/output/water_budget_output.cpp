// End-of-run water budgets: the surface-water and groundwater budget of
// every active cell and the surface-water fluxes summed by land-use group.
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
constexpr double kSqFtPerAcre = 43560.0;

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

// A run total as a rate: scaled in double precision, then rounded.
float annual(float r, double total) { return static_cast<float>(r * total); }

// The annual surface-water fluxes of a cell, in inches.
struct SurfaceFluxes {
    float rain, irr, irr_ext, irr_can, irr_gw, et, gw_et, runoff, ifwo, infil;
};

SurfaceFluxes surface_fluxes(float r, const cell_tot_type& t, const cell_irr_type& ir) {
    SurfaceFluxes s;
    s.rain = annual(r, t.tot_rain);
    s.irr = annual(r, t.tot_irr);
    s.irr_ext = r * ir.irr_ext_sum;
    s.irr_can = r * ir.irr_can_sum;
    s.irr_gw = kInchesPerFoot * r * ir.irr_gw_sum;  // the sum is in feet
    s.et = annual(r, t.tot_et);
    s.gw_et = annual(r, t.tot_gw_et);
    s.runoff = annual(r, t.tot_runoff);
    s.ifwo = annual(r, t.tot_ifwo);
    s.infil = annual(r, t.tot_infil);
    return s;
}

// Creates a budget file named after the run and writes its header line.
std::ofstream open_budget(const Model& m, std::string_view suffix, std::string_view header) {
    std::ofstream f = create_output(project_file(m, "output/" + std::string(rtrim(m.run_name)) + std::string(suffix)));
    f << fit(header, kHeaderWidth) << '\n';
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

// The values of a cell budget line: each followed by a comma.
void append_values(std::string& line, std::initializer_list<float> values) {
    for (float v : values) {
        append_e(line, v);
        line += ',';
    }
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
    std::ofstream f = open_budget(m, "_CWB1.csv", kSurfaceHeader);
    std::set<int> warned;
    std::string line;
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& cp = m.cell_par(i, j);
            if (!cp.active) continue;
            const cell_state_type& cs = m.cell_state(i, j);
            cell_tot_type& t = m.cell_tot(i, j);
            take_storage_snapshot(cp, cs, t, 2);
            const float dI = r * (t.st_icept(2) - t.st_icept(1));
            const float dS = r * (t.st_surf(2) - t.st_surf(1));
            const float dF = r * (t.st_ifws(2) - t.st_ifws(1));
            const float dL = r * (t.st_lzs(2) - t.st_lzs(1));
            const float dU = r * (t.st_uzs(2) - t.st_uzs(1));
            const SurfaceFluxes s = surface_fluxes(r, t, m.cell_irr(i, j));
            // Evaluated left to right in single precision.
            const float storage = dI + dS + dF + dL + dU;
            const float balance = s.rain - dI - dS - dF - dL - dU + s.irr - s.et + s.gw_et - s.runoff - s.ifwo - s.infil;

            line.clear();
            append_cell_key(line, i, j, cp);
            append_values(line, {s.rain, s.irr, s.irr_ext, s.irr_can, s.irr_gw, s.et - s.gw_et, s.runoff, s.ifwo,
                                 s.infil, storage, balance, cp.area, cs.max_can_depth});
            line += '\n';
            f << line;

            const int g = group_of(cp.flux_code);
            if (g < 0) {
                if (warned.insert(cp.flux_code).second)
                    say(m, "land-use code " + std::to_string(cp.flux_code) + " of cell " + cell_text(i, j) +
                               " lies outside 100 to 899: cells of this code are left out of the land-use "
                               "summaries");
                continue;
            }
            auto& sums = groups[static_cast<std::size_t>(g)];
            const float a = cp.area;
            sums[kRain] += s.rain * a;
            sums[kIrr] += s.irr * a;
            sums[kEt] += s.et * a;
            sums[kRunoff] += s.runoff * a;
            sums[kIfwo] += s.ifwo * a;
            sums[kInfil] += s.infil * a;
            sums[kIrrExt] += s.irr_ext * a;
            sums[kIrrCan] += s.irr_can * a;
            sums[kIrrGw] += s.irr_gw * a;
            sums[kArea] += a;
        }
    }
}

// The groundwater budget of every active cell, i outer and j inner.
void write_groundwater_budget(Model& m, float r) {
    std::ofstream f = open_budget(m, "_CWB2.csv", kGroundwaterHeader);
    // Totals in feet over the cell become inches.
    const float r_in = kInchesPerFoot * r;
    std::string line;
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_par_type& cp = m.cell_par(i, j);
            if (!cp.active) continue;
            const cell_tot_type& t = m.cell_tot(i, j);
            const float infil = annual(r, t.tot_infil);
            const float storage = r * kInchesPerFoot * (t.st_gwhgt(2) - t.st_gwhgt(1)) * cp.porosity;
            const float gw_et = annual(r, t.tot_gw_et);
            const float gw_irr = kInchesPerFoot * r * m.cell_irr(i, j).irr_gw_sum;
            const float drain = annual(r_in, t.tot_drain);
            const float reach_in = annual(r_in, t.tot_gw_frm_R);
            const float reach_out = annual(r_in, t.tot_gw_to_R);
            const float canal_in = annual(r_in, t.tot_gw_frm_can);
            const float canal_out = annual(r_in, t.tot_gw_to_can);
            const float lateral_in = static_cast<float>(r_in * t.tot_GW_fluxin / cp.area);
            const float lateral_out = static_cast<float>(r_in * t.tot_GW_fluxout / cp.area);
            const float discharge = drain + reach_in + reach_out + canal_in + canal_out;
            // The exchange with a reservoir and the pumping gain have no
            // column of their own, but they move the head like the others.
            const float res_in = annual(r_in, t.tot_gw_frm_Res);
            const float res_out = annual(r_in, t.tot_gw_to_Res);
            const float pumped = annual(r_in, t.tot_gw_pmp);
            // Irrigation applied to the aquifer is a gain, the wells' water
            // (GWirr) a loss.
            const float irr_to_gw = annual(r_in, t.tot_irr_to_gw);
            // Gains of the aquifer less its losses and its storage change,
            // left to right in single precision: about 0 when the budget
            // closes.
            const float balance = infil + reach_in + canal_in + res_in + pumped + irr_to_gw + lateral_in - reach_out -
                                  canal_out - res_out - drain - lateral_out - gw_et - gw_irr - storage;

            line.clear();
            append_cell_key(line, i, j, cp);
            append_values(line, {infil, storage, gw_et, gw_irr, discharge, drain, reach_in, reach_out, canal_in,
                                 canal_out, lateral_in, lateral_out, balance, cp.area});
            line += '\n';
            f << line;
        }
    }
}

// The two land-use summaries, from the groups' area-weighted means.
void write_land_use_summaries(Model& m, GroupSums& groups) {
    for (auto& sums : groups) {
        if (sums[kArea] <= 0.0) continue;
        for (int k = 0; k < kArea; ++k) sums[static_cast<std::size_t>(k)] /= sums[kArea];
    }

    std::ofstream f = open_budget(m, "SummaryByLandUse1.csv", kLandUse1Header);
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

    f = open_budget(m, "SummaryByLandUse2.csv", kLandUse2Header);
    for (int g = 0; g < kGroups; ++g) {
        const auto& s = groups[static_cast<std::size_t>(g)];
        append_group_line(f, kGroupCodes[g],
                          {s[kRain], s[kIrr], s[kIrrExt], s[kIrrCan], s[kIrrGw], s[kEt], s[kRunoff], s[kIfwo],
                           s[kInfil], s[kArea] / kSqFtPerAcre});
    }
}

}  // namespace

void water_budget_output(Model& m) {
    const float r = 365.0f / m.ndays_real;
    GroupSums groups{};
    write_surface_budget(m, r, groups);
    write_groundwater_budget(m, r);
    write_land_use_summaries(m, groups);
}

void polygon_water_budget_output(Model&) {}

}  // namespace tavo

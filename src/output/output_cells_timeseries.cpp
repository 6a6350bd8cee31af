// Daily series of the output cells chosen in outputcontrol_grid.csv: the
// cell file (land-surface balance and runoff loads), the groundwater file,
// the canal file of a canal cell and the irrigation file of an irrigated
// cell, each in the basic or the advanced water-quality layout.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/units.h"
#include "input/input.h"
#include "input/input_tables.h"
#include "output/output.h"

namespace tavo {

namespace {

using namespace cell_file;

// Milligrams to kilograms.
constexpr double kMgPerKg = 1.0e6;

// The widest line has 26 values (advanced groundwater file).
constexpr int kMaxValues = 26;

using Names = std::span<const std::string_view>;

// Column names by kind, the date column first. Longer names are cut to the
// field when written.
constexpr std::string_view kCellBasic[] = {
    " day", "rain", "irrigation", "ET", "PET", "surf_runoff", "interflow", "preculation", "gwhgt", "surs",
    "lzs", "uzs", "ifws", "elev", "area", "L_TSS", "L_PN", "L_PP", "L_SN", "L_SP"};
constexpr std::string_view kCellAdvanced[] = {
    " day", "rain", "irrigation", "ET", "PET", "surf_runoff", "interflow", "percolation", "gwhgt",
    "surs", "lzs", "uzs", "ifws", "elev", "area", "L_NH3-N", "L_Nitr-N", "L_IORG-P",
    "L_Phyt-C", "L_CBOD", "L_DissOx", "L_ON-N", "L_OP-P", "C_TN", "C_TP", "C_BOD"};
constexpr std::string_view kGwBasic[] = {
    " day", "hgt", "ground level", "soil zone bottom", "percolation", "ET", "GW_fluxin", "GW_fluxout",
    "gw_to_can", "gw_frm_can", "gw_to_R", "gw_frm_R", "gw_to_Res", "gw_frm_Res", "gw_pmp", "drain",
    "Irr_withdraw", "Irr_added", "area", "C_TSS", "C_PN", "C_PP", "C_SN", "C_SP"};
constexpr std::string_view kGwAdvanced[] = {
    " day", "hgt", "ground level", "soil zone bottom", "percolation", "ET", "GW_fluxin",
    "GW_fluxout", "gw_to_can", "gw_frm_can", "gw_to_R", "gw_frm_R", "gw_to_Res", "gw_frm_Res",
    "gw_pmp", "drain", "Irr_withdraw", "Irr_added", "area", "C_NH3-N", "C_Nitr-N",
    "C_IORG-P", "C_Phyt-C", "C_CBOD", "C_DissOx", "C_ON-N", "C_OP-P"};
constexpr std::string_view kCanalBasic[] = {
    " day", "SW_elev", "Grd_elev", "Bot_elev", "SW_depth", "SW_inputs", "GW_inputs",
    "Reach_inputs", "Disch_GW", "Disch_pump", "Disch_weir", "Can_rain", "Can_evap", "Cann_irr",
    "Can_area", "C_TSS", "C_PN", "C_PP", "C_SN", "C_SP"};
constexpr std::string_view kCanalAdvanced[] = {
    " day", "SW_elev", "Grd_elev", "Bot_elev", "SW_depth", "SW_inputs", "GW_inputs", "Reach_inputs",
    "Disch_GW", "Disch_pump", "Disch_weir", "Can_rain", "Can_evap", "Cann_irr", "Can_area", "C_NH3-N",
    "C_Nitr-N", "C_IORG-P", "C_Phyt-C", "C_CBOD", "C_DissOx", "C_ON-N", "C_OP-P"};
constexpr std::string_view kIrrigation[] = {" day", "irrigation", "IrrSrc_can", "IrrSrc_ext", "IrrSrc_gw",
                                            "IrrApp_spr", "IrrApp_surf", "IrrApp_LZ", "IrrApp_UZ",
                                            "IrrApp_GW"};

Names names_of(int kind) {
    switch (kind) {
        case cell_basic: return kCellBasic;
        case cell_advanced: return kCellAdvanced;
        case gw_basic: return kGwBasic;
        case gw_advanced: return kGwAdvanced;
        case canal_basic: return kCanalBasic;
        case canal_advanced: return kCanalAdvanced;
        default: return kIrrigation;
    }
}

// The part of the file name after "cell_" and the label.
constexpr std::string_view kSuffix[kinds] = {".csv", ".csv", "_gw.csv", "_gw.csv", "_canal.csv", "_canal.csv",
                                              "_irrigation.csv"};

bool advanced_layout(int kind) { return kind == cell_advanced || kind == gw_advanced || kind == canal_advanced; }

std::span<const int> wq_order(int kind) {
    if (advanced_layout(kind)) return kAdvancedColumnOrder;
    return kBasicColumnOrder;
}

// The records of one output cell that its files print.
struct CellView {
    const cell_par_type& cp;
    const cell_state_type& cs;
    const cell_day_type& cd;
    const cell_irr_type& ci;
};

CellView view_of(const Model& m, int i, int j) {
    return {m.cell_par(i, j), m.cell_state(i, j), m.cell_day(i, j), m.cell_irr(i, j)};
}

using Values = DailyRow<kMaxValues>;

// The storages and the cell's size at the end of the day (the cell file).
void land_state(const CellView& c, Values& v) {
    const auto& [cp, cs, cd, ci] = c;
    v.add(cs.gwhgt);
    v.add(cs.surs);
    v.add(cs.lzs);
    v.add(cs.uzs);
    v.add(cs.ifws);
    v.add(cp.elev);
    v.add(cp.area);
}

// The head, the ground and the bottom of the soil zone (the land surface
// less the soil water spread over the aquifer's porosity). A soil that
// holds no water, as a cell left out of the run, reaches the surface
// whatever its porosity.
void aquifer_levels(const CellView& c, Values& v) {
    const auto& [cp, cs, cd, ci] = c;
    v.add(cs.gwhgt);
    v.add(cp.elev);
    const float soil_water = cs.uzs + cs.lzs;
    v.add(soil_water == 0.0f ? cp.elev : cp.elev - soil_water / (kInchesPerFoot * cp.porosity));
}

// Water surface, ground, bottom and depth of the canal.
void canal_state(const CellView& c, Values& v) {
    const auto& [cp, cs, cd, ci] = c;
    v.add(static_cast<double>(cp.Bot_elev) + cs.SW_depth);
    v.add(cp.elev);
    v.add(cp.Bot_elev);
    v.add(cs.SW_depth);
}

// The day's line of a file kind.
void day_values(int kind, const CellView& c, Values& v) {
    const auto& [cp, cs, cd, ci] = c;
    const auto order = wq_order(kind);
    switch (kind) {
        case cell_basic:
        case cell_advanced:
            v.add(cd.rain);
            v.add(cd.irrigation);
            v.add(cd.ET);
            v.add(cd.PET);
            v.add(cd.surf_runoff);
            v.add(cd.interflow);
            v.add(cd.percolation);
            land_state(c, v);
            for (int k : order) v.add(cd.runoff_load(k) / kMgPerKg);
            if (kind == cell_advanced) {
                v.add(cs.runoff_tn / kConcPerMgL);
                v.add(cs.runoff_tp / kConcPerMgL);
                v.add(cs.runoff_bod / kConcPerMgL);
            }
            break;
        case gw_basic:
        case gw_advanced:
            aquifer_levels(c, v);
            v.add(cd.percolation / static_cast<double>(kInchesPerFoot));
            v.add(cd.gw_et);
            v.add(cd.GW_fluxin / static_cast<double>(cp.area));
            v.add(cd.GW_fluxout / static_cast<double>(cp.area));
            v.add(cd.gw_to_can);
            v.add(cd.gw_frm_can);
            v.add(cd.gw_to_R);
            v.add(cd.gw_frm_R);
            v.add(cd.gw_to_Res);
            v.add(cd.gw_frm_Res);
            v.add(cd.gw_pmp);
            v.add(cd.drain);
            v.add(ci.irr_gw_vol / cp.area);
            v.add(ci.app_gw / kInchesPerFoot);
            v.add(cp.area);
            for (int k : order) v.add(cs.gw_conc(k) / kConcPerMgL);
            break;
        case canal_basic:
        case canal_advanced:
            canal_state(c, v);
            v.add(cd.SW_inputs);
            v.add(cd.GW_inputs);
            v.add(cd.Reach_inputs);
            v.add(cd.Disch_GW);
            v.add(cd.Disch_pump);
            v.add(0.0f);  // no weir discharges from a canal cell
            v.add(cd.Can_rain);
            v.add(cd.Can_evap);
            v.add(ci.Cann_irr);
            v.add(cp.can_len * cp.can_wid);
            for (int k : order) v.add(cs.canal_conc(k) / kConcPerMgL);
            break;
        default: {
            // Every column over the whole cell, as the day's irrigation:
            // the stores' amounts are per unit of pervious land.
            const float steps = (1.0f - cp.fimp) * static_cast<float>(ci.irr_nsteps);
            v.add(ci.irr_depth);
            v.add(kInchesPerFoot * ci.Cann_irr / cp.area);
            v.add(kInchesPerFoot * ci.irr_ext_all / cp.area);
            v.add(kInchesPerFoot * ci.irr_gw_vol / cp.area);
            v.add(steps * ci.app_step_spr);
            v.add(steps * ci.app_step_surf);
            v.add(steps * ci.app_step_lz);
            v.add(steps * ci.app_step_uz);
            v.add(0.0f);  // groundwater application is not tracked by the day
            break;
        }
    }
}

// The start state of a cold start: storages as they stand, fluxes and loads 0.
void initial_values(int kind, const CellView& c, Values& v) {
    const auto& [cp, cs, cd, ci] = c;
    const int nwq = static_cast<int>(wq_order(kind).size());
    switch (kind) {
        case cell_basic:
        case cell_advanced:
            v.zeros(7);
            land_state(c, v);
            v.zeros(nwq + (kind == cell_advanced ? 3 : 0));
            break;
        case gw_basic:
        case gw_advanced:
            aquifer_levels(c, v);
            v.zeros(14);
            v.add(cp.area);
            v.zeros(nwq);
            break;
        default:  // the canal files
            canal_state(c, v);
            v.zeros(9);
            v.add(cp.can_len * cp.can_wid);
            v.zeros(nwq);
            break;
    }
}

// Gives kind k of record o its file name and the next unit.
void assign_file(Model& m, output_cell_type& o, int k, const std::string& label) {
    o.file_name(k) = project_file(m, "output/cell_" + label + std::string(kSuffix[k - 1]));
    o.unit(k) = next_unit(m);
    o.file_on(k) = true;
}

}  // namespace

void read_cell_output(Model& m) {
    m.num_cell_output = 0;
    ListReader r = open_table(m, table::output_cells);

    // The same targets serve every record, so an empty field repeats the
    // previous record's value.
    int i = 0, j = 0, echoed = 0;
    std::string label;
    const std::vector<Field> fields = {Field(i).named("i"), Field(j).named("j"), text(label, 0).named("label"),
                                       Field(echoed)};
    auto allocate = [&](int n) {
        m.num_cell_output = n;
        m.output_cells.allocate(n);
        for (int k = 1; k <= n; ++k) m.output_cells(k).file_on.fill(false);
    };
    read_counted_table(m, r, table::output_cells, "num_cell_output = ", fields, allocate, [&](int n) {
        say(m, ListLine() << i << j << label << echoed);
        // The label names files inside the output folder, never a path.
        if (const std::string fault = output_name_fault(label, kOutputLabelLength); !fault.empty())
            r.fail("the label '" + label + "' " + fault);
        check_listed_cell(m, r, i, j);
        const cell_par_type& cp = m.cell_par(i, j);
        // A cell left out of the run keeps its start values and gains no
        // flux: its files would hold nothing but those.
        if (!cp.active)
            say(m, "warning: " + ListReader::location(r.name(), r.record_line(), 0) + ": output cell " +
                       cell_text(i, j) + " is excluded from the simulation (line " +
                       std::to_string(m.cell_listed(i, j)) + " of " + project_file(m, table::grid.name) +
                       "): its files will hold zeros");
        output_cell_type& o = m.output_cells(n);
        o.i = i;
        o.j = j;

        assign_file(m, o, m.advanced_wq ? cell_advanced : cell_basic, label);
        assign_file(m, o, m.advanced_wq ? gw_advanced : gw_basic, label);
        if (holds_canal(cp)) assign_file(m, o, m.advanced_wq ? canal_advanced : canal_basic, label);
        if (cp.irrigated) assign_file(m, o, irrigation, label);

        for (int k = 1; k <= kinds; ++k) {
            if (!o.file_on(k)) continue;
            claim_output_file(m, o.file_name(k), "the output cell on line " + std::to_string(r.record_line()) + " of " +
                                                     r.name());
            say(m, ListLine() << n << o.file_name(k));
        }
    });
}

void open_cell_output(Model& m) {
    for (int n = 1; n <= m.num_cell_output; ++n) {
        const output_cell_type& o = m.output_cells(n);
        ListLine flags;
        flags << n;
        for (int k = 1; k <= kinds; ++k) flags << o.file_on(k);
        say(m, flags);
        const CellView c = view_of(m, o.i, o.j);
        for (int k = 1; k <= kinds; ++k) {
            if (!o.file_on(k)) continue;
            if (!open_daily_output(m, o.unit(k), o.file_name(k), names_of(k))) continue;
            if (k != irrigation && !m.hotstart) {
                Values v;
                initial_values(k, c, v);
                write_daily_line(m.daily_files.at(o.unit(k)), m.date_text, v.span());
            }
        }
    }
}

void cell_output(Model& m) {
    for (int n = 1; n <= m.num_cell_output; ++n) {
        const output_cell_type& o = m.output_cells(n);
        const CellView c = view_of(m, o.i, o.j);
        for (int k = 1; k <= kinds; ++k) {
            if (!o.file_on(k)) continue;
            Values v;
            day_values(k, c, v);
            write_daily_line(m.daily_files.at(o.unit(k)), m.date_text, v.span());
        }
    }
}

}  // namespace tavo

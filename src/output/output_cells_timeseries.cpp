// Daily series of the output cells chosen in outputcontrol_grid.csv: the
// cell file (land-surface balance and runoff loads), the groundwater file,
// the canal file of a canal cell and the irrigation file of an irrigated
// cell, each in the basic or the advanced water-quality layout.
#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "input/input.h"
#include "output/output.h"

namespace tavo {

namespace {

constexpr int kKinds = 7;
constexpr int kIrrigationKind = 7;

// Mass per cubic foot to milligrams per litre; milligrams to kilograms.
constexpr float kConcPerMgL = 28.3f;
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
        case 1: return kCellBasic;
        case 2: return kCellAdvanced;
        case 3: return kGwBasic;
        case 4: return kGwAdvanced;
        case 5: return kCanalBasic;
        case 6: return kCanalAdvanced;
        default: return kIrrigation;
    }
}

// The part of the file name after "cell_" and the label.
constexpr std::string_view kSuffix[kKinds] = {".csv", ".csv", "_gw.csv", "_gw.csv", "_canal.csv", "_canal.csv",
                                              "_irrigation.csv"};

// Constituents in file order: the basic layouts put suspended solids
// (index 5) first, the advanced ones keep the index order.
constexpr int kBasicOrder[] = {5, 1, 2, 3, 4};
constexpr int kAdvancedOrder[] = {1, 2, 3, 4, 5, 6, 7, 8};

bool advanced_layout(int kind) { return kind == 2 || kind == 4 || kind == 6; }

std::span<const int> wq_order(int kind) {
    if (advanced_layout(kind)) return kAdvancedOrder;
    return kBasicOrder;
}

bool holds_canal(const cell_type& c) { return c.feature == 'C' || c.feature == 'R' || c.feature == 'S'; }

// One line's values, rounded to single precision as they are added.
class Values {
public:
    void add(float v) { v_[static_cast<std::size_t>(n_++)] = v; }
    void add(double v) { add(static_cast<float>(v)); }
    void zeros(int n) {
        for (int k = 0; k < n; ++k) add(0.0f);
    }
    std::span<const float> span() const { return {v_.data(), static_cast<std::size_t>(n_)}; }

private:
    std::array<float, kMaxValues> v_{};
    int n_ = 0;
};

// The storages and the cell's size at the end of the day (the cell file).
void land_state(const cell_type& c, Values& v) {
    v.add(c.gwhgt);
    v.add(c.surs);
    v.add(c.lzs);
    v.add(c.uzs);
    v.add(c.ifws);
    v.add(c.elev);
    v.add(c.area);
}

// Water surface, ground, bottom and depth of the canal.
void canal_state(const cell_type& c, Values& v) {
    v.add(static_cast<double>(c.Bot_elev) + c.SW_depth);
    v.add(c.elev);
    v.add(c.Bot_elev);
    v.add(c.SW_depth);
}

// The day's line of a file kind.
void day_values(int kind, const cell_type& c, Values& v) {
    const auto order = wq_order(kind);
    switch (kind) {
        case 1:
        case 2:
            v.add(c.rain);
            v.add(c.irrigation);
            v.add(c.ET);
            v.add(c.PET);
            v.add(c.surf_runoff);
            v.add(c.interflow);
            v.add(c.percolation);
            land_state(c, v);
            for (int k : order) v.add(c.runoff_load(k) / kMgPerKg);
            if (kind == 2) {
                v.add(c.runoff_tn / kConcPerMgL);
                v.add(c.runoff_tp / kConcPerMgL);
                v.add(c.runoff_bod / kConcPerMgL);
            }
            break;
        case 3:
        case 4:
            v.add(c.gwhgt);
            v.add(c.elev);
            v.add(c.elev - (c.uzs + c.lzs) / (12.0f * c.porosity));  // bottom of the soil zone
            v.add(c.percolation / 12.0);
            v.add(c.gw_et);
            v.add(c.GW_fluxin / static_cast<double>(c.area));
            v.add(c.GW_fluxout / static_cast<double>(c.area));
            v.add(c.gw_to_can);
            v.add(c.gw_frm_can);
            v.add(c.gw_to_R);
            v.add(c.gw_frm_R);
            v.add(c.gw_to_Res);
            v.add(c.gw_frm_Res);
            v.add(c.gw_pmp);
            v.add(c.drain);
            v.add(c.irr_gw_vol / c.area);
            v.add(c.app_gw / 12.0f);
            v.add(c.area);
            for (int k : order) v.add(c.gw_conc(k) / kConcPerMgL);
            break;
        case 5:
        case 6:
            canal_state(c, v);
            v.add(c.SW_inputs);
            v.add(c.GW_inputs);
            v.add(c.Reach_inputs);
            v.add(c.Disch_GW);
            v.add(c.Disch_pump);
            v.add(0.0f);  // no weir discharges from a canal cell
            v.add(c.Can_rain);
            v.add(c.Can_evap);
            v.add(c.Cann_irr);
            v.add(c.can_len * c.can_wid);
            for (int k : order) v.add(c.canal_conc(k) / kConcPerMgL);
            break;
        default: {
            const float steps = static_cast<float>(c.irr_nsteps);
            v.add(c.irr_depth);
            v.add(12.0f * c.Cann_irr / c.area);
            v.add(12.0f * c.irr_ext_all / c.area);
            v.add(12.0f * c.irr_gw_vol / c.area);
            v.add(steps * c.app_step_spr);
            v.add(steps * c.app_step_surf);
            v.add(steps * c.app_step_lz);
            v.add(steps * c.app_step_uz);
            v.add(0.0f);  // groundwater application is not tracked by the day
            break;
        }
    }
}

// The start state of a cold start: storages as they stand, fluxes and loads 0.
void initial_values(int kind, const cell_type& c, Values& v) {
    const int nwq = static_cast<int>(wq_order(kind).size());
    switch (kind) {
        case 1:
        case 2:
            v.zeros(7);
            land_state(c, v);
            v.zeros(nwq + (kind == 2 ? 3 : 0));
            break;
        case 3:
        case 4:
            v.add(c.gwhgt);
            v.zeros(16);
            v.add(c.area);
            v.zeros(nwq);
            break;
        default:  // 5 and 6
            canal_state(c, v);
            v.zeros(9);
            v.add(c.can_len * c.can_wid);
            v.zeros(nwq);
            break;
    }
}

void write_header(std::ostream& f, Names names) {
    std::string line;
    for (std::string_view name : names) {
        line += fit(name, kDailyNameWidth);
        line += ',';
    }
    line += '\n';
    f << line;
}

// Gives kind k of record o its file name and the next unit.
void assign_file(Model& m, output_cell_type& o, int k, const std::string& label) {
    o.file_name(k) = project_file(m, "output/cell_" + label + std::string(kSuffix[k - 1]));
    o.unit(k) = next_unit(m);
    o.file_on(k) = true;
}

}  // namespace

void init_cell_output(Model& m) {
    m.num_cell_output = 0;
    ListReader r = ListReader::open_optional(project_file(m, "outputcontrol_grid.csv"));
    if (!r.skip_or_eof()) return;

    // The same targets serve every record of both passes, so an empty field
    // repeats the previous record's value.
    int i = 0, j = 0, echoed = 0;
    std::string label;
    const std::vector<Field> fields = {Field(i).named("i"), Field(j).named("j"), text(label, 120).named("label"),
                                       Field(echoed)};
    while (r.read_or_eof(fields)) ++m.num_cell_output;
    say(m, ListLine() << "num_cell_output = " << m.num_cell_output);

    m.output_cells.allocate(m.num_cell_output);
    r.rewind();
    r.skip();
    for (int n = 1; n <= m.num_cell_output; ++n) m.output_cells(n).file_on.fill(false);

    // File name -> table line of the record that takes it.
    std::map<std::string, long> taken;
    for (int n = 1; n <= m.num_cell_output; ++n) {
        r.read(fields);
        say(m, ListLine() << i << j << label << echoed);
        // The label names files inside the output folder, never a path.
        if (label.find_first_of("/\\") != std::string::npos)
            r.fail("the label '" + label + "' must not hold a path separator");
        const cell_type& c = listed_cell(m, r, i, j);
        output_cell_type& o = m.output_cells(n);
        o.i = i;
        o.j = j;

        const int first = m.advanced_wq ? 2 : 1;
        assign_file(m, o, first, label);
        assign_file(m, o, first + 2, label);
        if (holds_canal(c)) assign_file(m, o, first + 4, label);
        if (c.irrigated) assign_file(m, o, kIrrigationKind, label);

        for (int k = 1; k <= kKinds; ++k) {
            if (!o.file_on(k)) continue;
            const auto [at, fresh] = taken.emplace(o.file_name(k), r.line_number());
            if (!fresh)
                r.fail("the output file " + o.file_name(k) + " is already written for the output cell on line " +
                       std::to_string(at->second) + " (give each cell a label of its own)");
            say(m, ListLine() << n << o.file_name(k));
        }
    }

    for (int n = 1; n <= m.num_cell_output; ++n) {
        const output_cell_type& o = m.output_cells(n);
        ListLine flags;
        flags << n;
        for (int k = 1; k <= kKinds; ++k) flags << o.file_on(k);
        say(m, flags);
        const cell_type& c = m.cell(o.i, o.j);
        for (int k = 1; k <= kKinds; ++k) {
            if (!o.file_on(k)) continue;
            // A resumed run carries on the files of the run it resumes.
            if (m.hotstart && file_exists(o.file_name(k))) {
                m.daily_files[o.unit(k)] = append_output(o.file_name(k));
                continue;
            }
            std::ofstream& f = m.daily_files[o.unit(k)] = create_output(o.file_name(k));
            write_header(f, names_of(k));
            if (k != kIrrigationKind && !m.hotstart) {
                Values v;
                initial_values(k, c, v);
                write_daily_line(f, m.date_text, v.span());
            }
        }
    }
}

void cell_output(Model& m) {
    for (int n = 1; n <= m.num_cell_output; ++n) {
        const output_cell_type& o = m.output_cells(n);
        const cell_type& c = m.cell(o.i, o.j);
        for (int k = 1; k <= kKinds; ++k) {
            if (!o.file_on(k)) continue;
            Values v;
            day_values(k, c, v);
            write_daily_line(m.daily_files.at(o.unit(k)), m.date_text, v.span());
        }
    }
}

}  // namespace tavo

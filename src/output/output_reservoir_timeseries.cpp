// Daily series of every reservoir: the depth at the end of the day, the mean
// inflow, outflow and emergency outflow, the constituent loads in and out
// and the mean concentration over the five layers. A reservoir with an
// emergency outlet also gets the day's flow and loads through that outlet,
// which leave the basin, in a file of its own.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/model.h"
#include "core/units.h"
#include "output/output.h"

namespace tavo {

namespace {

// The widest line has 28 values (advanced layout).
constexpr int kMaxValues = 28;
constexpr int kLayers = 5;

// "emergency_outflow" is cut to its 11-character field.
constexpr std::string_view kBasicNames[] = {
    " day",   "depth", "flowin", "flowout", "emergency_outflow", "TSSin", "PN-in",  "PP-in",  "SN-in",  "SP-in",
    "TSS-out", "PN-out", "PP-out", "SN-out", "SP-out", "TSS-ave", "PN-ave", "PP-ave", "SN-ave", "SP-ave"};
constexpr std::string_view kAdvancedNames[] = {
    " day",     "depth",    "flowin",   "flowout",  "emergency_outflow", "I_NH3-N",  "I_Nitr-N", "I_IORG-P",
    "I_Phyt-C", "I_CBOD",   "I_DissOx", "I_ON-N",   "I_OP-P",            "O_NH3-N",  "O_Nitr-N", "O_IORG-P",
    "O_Phyt-C", "O_CBOD",   "O_DissOx", "O_ON-N",   "O_OP-P",            "C_NH3-N",  "C_Nitr-N", "C_IORG-P",
    "C_Phyt-C", "C_CBOD",   "C_DissOx", "C_ON-N",   "C_OP-P"};

// The emergency-discharge files: the day's mean flow, then the loads in
// the order of the reservoir files.
constexpr std::string_view kEmergencyBasicNames[] = {" day", "emergency_outflow", "TSS-out", "PN-out",
                                                     "PP-out", "SN-out", "SP-out"};
constexpr std::string_view kEmergencyAdvancedNames[] = {" day",     "emergency_outflow", "O_NH3-N", "O_Nitr-N",
                                                        "O_IORG-P", "O_Phyt-C",          "O_CBOD",  "O_DissOx",
                                                        "O_ON-N",   "O_OP-P"};

const res_outlet_type& emergency_outlet(const Model& m, int r) {
    return m.res_par(r).outlet(res_outlet::emergency_discharge);
}

}  // namespace

// The reservoir table has checked that every name keeps its files inside
// the output folder.
std::string res_output_file(const Model& m, int r) {
    return project_file(m, "output/res_" + std::string(rtrim(m.res_par(r).name)) + ".csv");
}

std::string emergency_output_file(const Model& m, int r) {
    // The reservoir table has named and claimed it.
    return project_file(m, "output/" + std::string(rtrim(emergency_outlet(m, r).file_name)));
}

void claim_res_output(Model& m) {
    for (int r = 1; r <= m.nres; ++r)
        claim_output_file(m, res_output_file(m, r),
                          "reservoir " + std::to_string(m.res_par(r).res_id) + " of Reservoirs.csv");
}

void open_res_output(Model& m) {
    using Names = std::span<const std::string_view>;
    const Names header = m.advanced_wq ? Names(kAdvancedNames) : Names(kBasicNames);
    for (int r = 1; r <= m.nres; ++r) {
        res_par_type& rp = m.res_par(r);
        rp.unit = next_unit(m);
        open_daily_output(m, rp.unit, res_output_file(m, r), header);
    }
    const Names emergency = m.advanced_wq ? Names(kEmergencyAdvancedNames) : Names(kEmergencyBasicNames);
    for (int r = 1; r <= m.nres; ++r)
        if (emergency_outlet(m, r).outlet_on)
            open_daily_output(m, emergency_outlet(m, r).unit, emergency_output_file(m, r), emergency);
}

void res_output(Model& m) {
    using Order = std::span<const int>;
    const Order order = m.advanced_wq ? Order(kAdvancedColumnOrder) : Order(kBasicColumnOrder);
    for (int r = 1; r <= m.nres; ++r) {
        const res_state_type& rs = m.res_state(r);
        const res_day_type& rd = m.res_day(r);

        // Mean over the layers in mg/l; constituents the run does not
        // simulate stay 0.
        Fixed1<float, 8> mean;
        mean.fill(0.0f);
        for (int k = 1; k <= m.nwq; ++k) {
            for (int layer = 1; layer <= kLayers; ++layer) mean(k) += rs.conc(layer, k) / static_cast<float>(kLayers);
            mean(k) /= kConcPerMgL;
        }

        DailyRow<kMaxValues> v;
        v.add(rs.depth);
        v.add(rd.flowin / kSecondsPerDay);
        v.add(rd.flowout / kSecondsPerDay);
        v.add(rd.emergency_outflow / kSecondsPerDay);
        for (int k : order) v.add(rd.load_in(k) / kMgPerKg);
        for (int k : order) v.add(rd.load_out(k) / kMgPerKg);
        for (int k : order) v.add(mean(k));
        write_daily_line(m.daily_files.at(m.res_par(r).unit), m.date_text, v.span());
    }
}

void emergency_discharge_output(Model& m) {
    using Order = std::span<const int>;
    const Order order = m.advanced_wq ? Order(kAdvancedColumnOrder) : Order(kBasicColumnOrder);
    for (int r = 1; r <= m.nres; ++r) {
        const res_outlet_type& o = emergency_outlet(m, r);
        if (!o.outlet_on) continue;
        const res_day_type& d = m.res_day(r);
        DailyRow<9> v;
        v.add(d.emergency_outflow / kSecondsPerDay);
        for (int k : order) v.add(k <= m.nwq ? d.emergency_load(k) / kMgPerKg : 0.0f);
        write_daily_line(m.daily_files.at(o.unit), m.date_text, v.span());
    }
}

}  // namespace tavo

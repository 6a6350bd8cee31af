// Daily series of the reaches chosen in outputcontrol_reachseg.csv: the mean
// flow of one link at the reach, the mean stage and the mean constituent
// concentrations of the day, in the layout of the run's water-quality mode.
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

using namespace rch_file;

// The widest line has 18 values (two-layer file).
constexpr int kMaxValues = 18;

// Concentration integrals (mass per cu ft x s) over a day, to mg/l: the
// divisor is formed in single precision, 2,445,120.
constexpr float kConcDayDivisor = kConcPerMgL * kSecondsPerDay;

using Names = std::span<const std::string_view>;

constexpr std::string_view kBasicNames[] = {" day",     "FLOW",     "STAGE",    "TSSconc",
                                            "ParNconc", "ParPconc", "SolNconc", "SolPconc"};
constexpr std::string_view kAdvancedNames[] = {" day",     "FLOW",     "STAGE",  "C_NH3-N",
                                               "C_Nitr-N", "C_IORG-P", "C_Phyt-C", "C_CBOD",
                                               "C_DissOx", "C_ON-N",   "C_OP-P"};
constexpr std::string_view kTwoLayerNames[] = {
    " day",       "FLOW",       "STAGE",      "U_C_NH3-N",  "U_C_Nitr-N", "U_C_IORG-P", "U_C_Phyt-C",
    "U_C_CBOD",   "U_C_DissOx", "U_C_ON-N",   "U_C_OP-P",   "L_C_NH3-N",  "L_C_Nitr-N", "L_C_IORG-P",
    "L_C_Phyt-C", "L_C_CBOD",   "L_C_DissOx", "L_C_ON-N",   "L_C_OP-P"};

Names names_of(int kind) {
    switch (kind) {
        case basic: return kBasicNames;
        case advanced: return kAdvancedNames;
        default: return kTwoLayerNames;
    }
}

// Constituents of the upper or only layer in the columns of a kind.
std::span<const int> conc_order(int kind) {
    if (kind == basic) return kBasicColumnOrder;
    return kAdvancedColumnOrder;
}

// Gives kind k of record o the file name and the next unit, and makes it
// the record's only open kind.
void assign_file(Model& m, rch_output_type& o, int k, const std::string& name) {
    o.file_name(k) = name;
    o.unit(k) = next_unit(m);
    o.file_on.fill(false);
    o.file_on(k) = true;
}

}  // namespace

void read_rch_output(Model& m) {
    m.num_rch_output = 0;
    ListReader r = open_table(m, table::output_reaches);

    // The same targets serve every record, so an empty field repeats the
    // previous record's value.
    int reach_no = 0;
    std::string label;
    float unused = 0.0f;
    const std::vector<Field> fields = {Field(reach_no).named("reach number"), text(label, 0).named("label"),
                                       Field(unused)};
    auto allocate = [&](int n) {
        m.num_rch_output = n;
        m.rch_out.allocate(n);
        for (int k = 1; k <= n; ++k) m.rch_out(k).file_name.fill(" none");
    };
    read_counted_table(m, r, table::output_reaches, "num_rch_output = ", fields, allocate, [&](int n) {
        rch_output_type& o = m.rch_out(n);
        o.reach_no = reach_no;
        say(m, ListLine() << n << reach_no);
        if (reach_no < 1 || reach_no > m.nreach)
            r.fail("reach " + std::to_string(reach_no) + " is not a reach of reaches.csv (1 to " +
                   std::to_string(m.nreach) + ")");
        // The label names a file inside the output folder, never a path.
        if (const std::string fault = output_name_fault(label, kOutputLabelLength); !fault.empty())
            r.fail("the label '" + label + "' " + fault);

        // The flow reported is that of the first link at the reach, which
        // may carry water into it as well as out.
        o.link = first_link_of(m, reach_no);
        if (o.link == 0)
            say(m, ListLine() << "warning: output reach" << reach_no
                              << "is joined by no link of reachcon.csv; its FLOW column holds 0");

        const std::string name = project_file(m, "output\\rch_" + std::string(rtrim(label)) + ".csv");
        claim_output_file(m, name, "the output reach on line " + std::to_string(r.record_line()) + " of " + r.name());
        // Every run writes the basic layout unless it is advanced; an
        // advanced record still takes the unit of the basic file.
        assign_file(m, o, basic, name);
        if (m.advanced_wq) assign_file(m, o, m.multiple_layers ? two_layer : advanced, name);
        say(m, ListLine() << "reach outut file:\" " << name);
    });
}

void open_rch_output(Model& m) {
    for (int n = 1; n <= m.num_rch_output; ++n) {
        const rch_output_type& o = m.rch_out(n);
        for (int k = 1; k <= kinds; ++k) {
            if (!o.file_on(k)) continue;
            const bool existed = file_exists(o.file_name(k));
            const bool fresh = open_daily_output(m, o.unit(k), o.file_name(k), names_of(k));
            if (k == two_layer && !m.behaviours.reach_output_two_layer_open_silent)
                say(m, ListLine() << (fresh ? "opening as new " : "opening to append ") << o.file_name(k) << existed
                                  << m.hotstart);
        }
    }
}

void rch_output(Model& m) {
    for (int n = 1; n <= m.num_rch_output; ++n) {
        const rch_output_type& o = m.rch_out(n);
        const reach_day_type& rd = m.reach_day(o.reach_no);
        for (int k = 1; k <= kinds; ++k) {
            if (!o.file_on(k)) continue;
            DailyRow<kMaxValues> v;
            v.add(o.link > 0 ? m.reachcon(o.link).flow_sum / kSecondsPerDayD : 0.0);
            v.add(rd.stage_sum / kSecondsPerDay);
            for (int c : conc_order(k))
                v.add(rd.conc_sum(c) / static_cast<double>(kConcDayDivisor));
            if (k == two_layer)
                for (int c : kAdvancedColumnOrder) v.add(rd.conc_sum_lower(c) / kConcDayDivisor);
            write_daily_line(m.daily_files.at(o.unit(k)), m.date_text, v.span());
        }
    }
}

}  // namespace tavo

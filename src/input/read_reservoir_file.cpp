// Reservoirs and storage areas: Reservoirs.csv, their outlets in
// connections.csv and their cells in resgrid.csv. Every outlet that spills
// out of the modelled system (emergency discharge) is given the name of its
// daily file under output/, which the reservoir output opens.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/units.h"
#include "core/res_types.h"
#include "core/wq_par.h"
#include "input/input.h"
#include "input/input_tables.h"

namespace tavo {

namespace {

constexpr float kMmPerInch = 25.4f;

bool is_reservoir_id(int id) { return id > 0; }

// Reads the reservoir lines. Lines whose id is 0 or below are no reservoirs
// and are passed over wherever they stand, whatever else they hold.
// `empty` tells that the file was empty or missing (not even a header).
void read_reservoir_lines(Model& m, bool& empty) {
    ListReader r = open_table(m, table::reservoirs);

    // One set of targets for every line; col[c] is column c.
    int id = 0;
    std::string name, c8;
    float col[55] = {};
    std::vector<Field> fields;
    fields.reserve(table::reservoirs.values);
    fields.push_back(Field(id).named("reservoir id"));
    fields.push_back(text(name, 0).named("name"));
    for (int c = 3; c <= 7; ++c) fields.push_back(Field(col[c]));
    fields.push_back(text(c8, 0));
    for (int c = 9; c <= table::reservoirs.values; ++c) fields.push_back(Field(col[c]));

    const RecordKey key{&id, is_reservoir_id, "reservoir id", "0 or below for a line that holds no reservoir"};
    auto allocate = [&](int n) {
        m.nres = n;
        if (n > 0) allocate_reservoirs(m, n);
    };
    empty = !read_counted_table(m, r, table::reservoirs, "number of reservoirs = ", fields, allocate, [&](int n) {
        if (m.resmap.count(id) != 0)
            r.fail("reservoir id " + std::to_string(id) + " is given twice (first as reservoir " +
                   std::to_string(m.resmap[id]) + ")");
        check_record(r, table::reservoirs, fields, RecordScope{}, "reservoir " + std::to_string(id));
        m.resmap[id] = n;
        res_par_type& rs = m.res_par(n);
        rs.res_id = id;
        rs.name = name;
        if (const std::string fault = output_name_fault(rtrim(name), kReservoirNameLength); !fault.empty())
            r.fail("the name of reservoir " + std::to_string(id) + " ('" + std::string(rtrim(name)) +
                   "'), which names its output files, " + fault);
        rs.bottom_elev = col[3];
        rs.bed_leakance = col[4];
        // The plan area turns every flow into a change of level.
        rs.area = kSqFtPerAcre * col[7];
        rs.type_letter = "R";
        rs.decay_rate(1) = std::max(col[9], 0.0f) / kSecondsPerDay;
        rs.decay_rate(2) = std::max(col[10], 0.0f) / kSecondsPerDay;
        rs.spare_vel(1) = std::max(col[11] / kMmPerInch, 0.0f);
        rs.spare_vel(2) = std::max(col[12] / kMmPerInch, 0.0f);
        rs.spare_par = std::max(col[13], 0.0f);
        rs.settling_vel = std::max(col[14] / kMmPerInch, 0.0f);
        rs.wq_par.fill(0.0f);
        for (const WqParColumn& mc : kWqParColumns) rs.wq_par(mc.member) = col[mc.column + kResWqParShift];
        rs.wq_par.lower_layer_frac() = 0.5f;
        for (int t = 1; t <= 6; ++t) rs.outlet(t).outlet_on = false;
    }, &key);
}

void read_connections(Model& m) {
    ListReader r = open_table(m, table::outlets);

    int c1 = 0, type = 0, id = 0, reach = 0, target = 0;
    std::string c3;
    float col[16] = {};
    std::vector<Field> fields = {Field(c1),          Field(type).named("outlet type"),
                                 text(c3, 0),        Field(id).named("reservoir id"),
                                 Field(reach).named("reach number"), Field(target).named("target reservoir id")};
    for (int c = 7; c <= table::outlets.values; ++c) fields.push_back(Field(col[c]));

    read_counted_table(r, table::outlets, fields, [](int) {}, [&](int) {
        if (type < 1 || type > 6) return;
        RecordScope scope;
        scope.outlet_type = type;
        check_record(r, table::outlets, fields, scope,
                     "outlet of type " + std::to_string(type) + " of reservoir " + std::to_string(id));
        const int n = reservoir_index(m, r, "reservoir id (value 4)", id);
        res_par_type& rs = m.res_par(n);
        res_outlet_type& o = rs.outlet(type);
        o.outlet_on = true;
        // A diversion, a release, an exchange and a weir outflow trade water
        // with a reach of the network: the outfall is no reach to draw on or
        // to release into (a spill out of the basin is an emergency
        // discharge, type 3).
        if (type != res_outlet::emergency_discharge && type != res_outlet::transfer) {
            check_reach(m, r, "reach number (value 5)", reach, false);
            o.reach_no = reach;
        }
        switch (type) {
            case res_outlet::diversion:
                o.par(2) = col[7];
                o.par(3) = col[8];
                o.link = first_link_of(m, reach);
                if (o.link == 0)
                    r.fail("the diversion of reservoir " + std::to_string(id) + " draws on reach " +
                           std::to_string(reach) + ", which no link of reachcon.csv starts or ends at");
                break;
            case res_outlet::low_flow_release:
                o.par(1) = col[9];
                o.par(2) = col[10];
                break;
            case res_outlet::emergency_discharge:
            case res_outlet::weir_outflow:
                o.par(1) = 1.0f;
                o.par(2) = col[12];
                o.par(3) = col[13];
                o.level.fill(col[11]);
                if (type == res_outlet::emergency_discharge) {
                    o.file_name = std::string(rtrim(rs.name)) + "_EmergDisch.csv";
                    if (o.file_name.size() > 120) o.file_name.resize(120);
                    // The file is opened with the other daily files.
                    claim_output_file(m, project_file(m, "output/" + std::string(rtrim(o.file_name))),
                                      "the emergency discharge of reservoir " + std::to_string(id) + " (" +
                                          r.name() + " line " + std::to_string(r.record_line()) + ")");
                    o.unit = next_unit(m);
                }
                break;
            case res_outlet::exchange:
                o.par(2) = col[15];
                break;
            case res_outlet::transfer:
                o.par(1) = col[11];
                o.par(2) = col[12];
                o.par(3) = col[13];
                o.par(4) = col[14];
                o.target_res = reservoir_index(m, r, "target reservoir id (value 6)", target);
                // A transfer into the reservoir it leaves would count its
                // water out and in again.
                if (o.target_res == n)
                    r.fail("the transfer of reservoir " + std::to_string(id) + " names the reservoir itself as its " +
                           "target (value 6): a transfer runs to another reservoir");
                break;
        }
    });
}

void read_reservoir_cells(Model& m) {
    ListReader r = open_table(m, table::reservoir_cells);
    m.nresgrid = 0;
    resgrid_type row;
    const std::vector<Field> fields = {Field(row.res_id).named("reservoir id"), Field(row.i).named("cell i"),
                                       Field(row.j).named("cell j"), Field(row.weight).named("weight")};
    read_counted_table(m, r, table::reservoir_cells, "number of res-cell conncentions= ", fields,
                       allocate_records(m.nresgrid, m.resgrid), [&](int k) {
                           reservoir_index(m, r, "reservoir id (value 1)", row.res_id);
                           check_cell(m, r, row.i, row.j);
                           m.resgrid(k) = std::exchange(row, resgrid_type{});
                       });
}

}  // namespace

void read_reservoir_file(Model& m) {
    m.nres = 0;
    m.resmap.clear();
    bool empty = false;
    read_reservoir_lines(m, empty);
    // A header-only table means no reservoirs and nothing more to read; an
    // empty or missing one still lets the reservoir cells be read.
    if (!empty && m.nres == 0) return;
    if (m.nres > 0) read_connections(m);
    read_reservoir_cells(m);
}

}  // namespace tavo

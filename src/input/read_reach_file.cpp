// The channel network: reaches.csv, reachcon.csv and reachgrid.csv, and the
// two network check files.
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/units.h"
#include "core/wq_par.h"
#include "input/input.h"
#include "input/input_tables.h"

namespace tavo {

namespace {

// Parameter members that the earlier build fixes for every reach.
struct FixedMember {
    int member;
    float value;
};
constexpr FixedMember kEarlierFixedMembers[] = {
    {2, 0.01f},     // on_mineral_rate
    {4, 0.05f},     // nitrif_rate
    {13, 0.0f},     // on_settling
    {25, 0.3f},     // reaeration_rate
    {28, 1.0f},     // ke_background
    {29, 1.0f},     // ke_phyt
    {35, 1.03f},    // phyt_growth_theta
    {39, 240.0f},   // light_half_sat
    {40, 0.05f},    // n_half_sat
    {50, 0.06f},    // op_mineral_rate
    {56, 0.0f},     // op_settling
    {57, 0.007f},   // ip_settling
};

// Routing divides by a reach's plan area: width and length, each checked
// positive, must not make it infinite.
void check_plan_area(const ListReader& r, int rno, const reach_par_type& rc) {
    const float area = rc.width * rc.length;
    if (!std::isfinite(area))
        r.fail("reach " + std::to_string(rno) + ": plan area, width (column 11) x length (column 3), " +
               "must be a finite number, found " + shortest(area));
}

void read_reaches(Model& m) {
    ListReader r = open_table(m, table::reaches);
    m.nreach = 0;

    // One set of targets for every line, so an empty field repeats the value
    // of the line before. col[c] is column c.
    int c1 = 0, rno = 0, c8 = 0;
    std::string c9, c10;
    float col[64] = {};
    std::vector<Field> fields;
    fields.reserve(table::reaches.values);
    fields.push_back(Field(c1));
    fields.push_back(Field(rno).named("reach number"));
    for (int c = 3; c <= 7; ++c) fields.push_back(Field(col[c]));
    fields.push_back(Field(c8));
    fields.push_back(text(c9, 1));
    fields.push_back(text(c10, 1));
    for (int c = 11; c <= table::reaches.values; ++c) fields.push_back(Field(col[c]));

    const bool fixed = m.behaviours.fixed_reach_parameters;
    // The line that gave each reach: a reach given twice would leave another
    // without length or width.
    std::vector<long> line_of;
    auto allocate = [&](int n) {
        m.nreach = n;
        allocate_reaches(m, n);
        line_of.assign(static_cast<std::size_t>(n) + 1, 0);
    };
    const RecordScope scope = run_scope(m);
    read_counted_table(m, r, table::reaches, "number of reaches = ", fields, allocate, [&](int) {
        check_reach(m, r, "reach number (value 2)", rno, false);
        long& line = line_of[static_cast<std::size_t>(rno)];
        if (line != 0)
            r.fail("reach " + std::to_string(rno) + " is given twice, first on line " + std::to_string(line) +
                   ": each reach number 1 to " + std::to_string(m.nreach) + " names one line");
        line = r.line_number();
        check_record(r, table::reaches, fields, scope, "reach " + std::to_string(rno));
        reach_par_type& rc = m.reach_par(rno);
        reach_wq_type& rq = m.reach_wq(rno);
        rc.length = col[3];
        rc.width = col[11];
        check_plan_area(r, rno, rc);
        rc.bottom_elev = col[12];
        rc.friction = col[13];
        rc.bed_leakance = fixed ? 0.005f : col[14];
        rq.decay_factor(4) = half_life_factor(col[15]);
        rq.decay_factor(5) = half_life_factor(col[16]);
        rq.decay_factor(2) = 0.5f * col[17];
        rq.decay_factor(3) = 0.5f * col[18];
        rq.decay_factor(1) = 0.5f * col[20];
        rc.layer_exchange = col[25];

        wq_par_type& p = rq.wq_par;
        p.fill(0.0f);
        for (const WqParColumn& mc : kWqParColumns) p(mc.member) = col[mc.column];
        p(57) = col[57];  // settles inorganic phosphorus at the CBOD velocity
        p.lower_layer_frac() = 0.5f;
        if (fixed)
            for (const FixedMember& f : kEarlierFixedMembers) p(f.member) = f.value;
    });
}

void read_links(Model& m) {
    ListReader r = open_table(m, table::links);
    m.nreachcon = 0;
    // Each record starts from empty targets, as in the reach-cell and
    // point-source tables.
    reachcon_type row;
    const std::vector<Field> fields = {Field(row.from_reach).named("from reach"), Field(row.to_reach).named("to reach")};
    auto allocate = [&](int n) {
        m.nreachcon = n;
        allocate_links(m, n);
    };
    read_counted_table(m, r, table::links, "number of reach-reach connections = ", fields, allocate, [&](int n) {
        check_reach(m, r, "from reach (value 1)", row.from_reach, true);
        check_reach(m, r, "to reach (value 2)", row.to_reach, true);
        // A link joins two water bodies: one from a reach to itself would
        // carry the reach's water nowhere and hold it apart from the network.
        if (row.from_reach == row.to_reach)
            r.fail("link " + std::to_string(n) + " runs from reach " + std::to_string(row.from_reach) +
                   " to itself: a link joins two different reaches (0 is the outfall)");
        reachcon_type& l = m.reachcon(n);
        l.from_reach = std::exchange(row.from_reach, 0);
        l.to_reach = std::exchange(row.to_reach, 0);
        l.table_line = static_cast<int>(r.line_number());
    });
}

void read_reach_cells(Model& m) {
    ListReader r = open_table(m, table::reach_cells);
    m.nreachgrid = 0;
    reachgrid_type row;
    const std::vector<Field> fields = {Field(row.reach_no).named("reach number"), Field(row.i).named("cell i"),
                                       Field(row.j).named("cell j"), Field(row.weight).named("weight")};
    read_counted_table(m, r, table::reach_cells, "number of rech-cell connections = ", fields,
                       allocate_records(m.nreachgrid, m.reachgrid), [&](int k) {
        check_reach(m, r, "reach number (value 1)", row.reach_no, false);
        check_cell(m, r, row.i, row.j);
        m.reachgrid(k) = std::exchange(row, reachgrid_type{});
    });
}


}  // namespace

void write_reach_check_files(Model& m) {
    next_unit(m);
    OutputFile grid = create_output(project_file(m, "output/CHK_reachgrid.txt"));
    for (int k = 1; k <= m.nreachgrid; ++k) {
        const reachgrid_type& g = m.reachgrid(k);
        grid << (ListLine() << k << g.reach_no << g.i << g.j << g.weight).str() << '\n';
    }
    grid.close();
    OutputFile net = create_output(project_file(m, "output/CHK_reachnetwork.csv"));
    for (int rno = 1; rno <= m.nreach; ++rno)
        net << (ListLine() << rno << m.reach_par(rno).check_code).str() << '\n';
    net.close();
}

void read_reach_file(Model& m) {
    read_reaches(m);
    read_links(m);
    read_reach_cells(m);
}

int first_link_of(const Model& m, int reach) {
    for (int l = 1; l <= m.nreachcon; ++l) {
        if (m.reachcon(l).from_reach == reach) return l;
        if (m.reachcon(l).to_reach == reach) return l;
    }
    return 0;
}

void assign_reach_gauges(Model& m) {
    // Without any gauge there is no rain to take: gauge 0 gives none.
    const int first_gauge = m.num_rainfall_ids > 0 ? 1 : 0;
    for (int rno = 1; rno <= m.nreach; ++rno) m.reach_par(rno).icolrf = first_gauge;
    for (int k = 1; k <= m.nreachgrid; ++k) {
        const reachgrid_type& g = m.reachgrid(k);
        // A cell outside the rain map (excluded or not listed) has no gauge;
        // the reach keeps the one it has rather than a gauge 0 that names
        // no rainfall column.
        const int gauge = m.cell_par(g.i, g.j).icolrf;
        reach_par_type& rc = m.reach_par(g.reach_no);
        if (gauge > 0)
            rc.icolrf = gauge;
        else
            say(m, ListLine() << "warning: reach" << g.reach_no << "lies on cell" << g.i << g.j
                              << "that has no rain gauge; it keeps gauge" << rc.icolrf);
    }
}

}  // namespace tavo

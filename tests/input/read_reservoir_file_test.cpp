// The reservoir tables: reservoir lines, outlets, reservoir cells and the
// emergency-discharge files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/errors.h"
#include "core/model.h"
#include "input/input.h"
#include "test_support.h"
#include "wq_par_columns.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

// A Reservoirs.csv line whose column c holds c * sign, apart from the id in
// column 1, the name in column 2, the text in column 8, the bed leakance in
// column 4 (always 4) and the plan area in column 7 (always 7 acres).
std::string res_line(int id, const std::string& name = "Pond", float sign = 1.0f) {
    std::string s = std::to_string(id) + ",'" + name + "'";
    for (int c = 3; c <= 54; ++c) {
        s += ',';
        s += c == 8 ? std::string("'x'") : std::to_string(static_cast<int>(c == 4 || c == 7 ? c : c * sign));
    }
    return s + "\n";
}

// A connections.csv line of the given outlet type whose columns 8 to 15
// hold their column numbers and column 7 (the diverted fraction) 0.7.
std::string outlet_line(int type, int res_id, int reach, int target = 0) {
    return "1," + std::to_string(type) + ",'label'," + std::to_string(res_id) + "," + std::to_string(reach) + "," +
           std::to_string(target) + ",0.7,8,9,10,11,12,13,14,15\n";
}

struct ReservoirTables : test::ProjectTest {
    void SetUp() override {
        m.num_i = 3;
        m.num_j = 3;
        m.nreach = 4;
        // Links 1: 3 -> 2, 2: 1 -> 3, 3: 2 -> 0.
        m.nreachcon = 3;
        m.reachcon.allocate(3);
        const int ends[3][2] = {{3, 2}, {1, 3}, {2, 0}};
        for (int l = 1; l <= 3; ++l) {
            m.reachcon(l).from_reach = ends[l - 1][0];
            m.reachcon(l).to_reach = ends[l - 1][1];
        }
        dir.write("output/.keep", "");
    }
    void tables(const std::string& reservoirs, const std::string& connections, const std::string& cells) {
        dir.write("Reservoirs.csv", "Id,Name\n" + reservoirs);
        dir.write("connections.csv", "N,Type\n" + connections);
        dir.write("resgrid.csv", "Id,I,J,W\n" + cells);
    }
    std::string error() {
        try {
            read_reservoir_file(m);
        } catch (const InputError& e) {
            return e.what();
        }
        return "no error";
    }
};

TEST_F(ReservoirTables, ColumnsOfReservoirsCsv) {
    tables(res_line(7, "Lake A") + res_line(3, "Marsh", -1.0f), "", "");
    read_reservoir_file(m);
    ASSERT_EQ(m.nres, 2);
    EXPECT_EQ(m.resmap.at(7), 1);
    EXPECT_EQ(m.resmap.at(3), 2);
    const res_par_type& r = m.res_par(1);
    EXPECT_EQ(r.res_id, 7);
    EXPECT_EQ(r.name, "Lake A");
    EXPECT_EQ(r.type_letter, "R");
    EXPECT_EQ(r.bottom_elev, 3.0f);
    EXPECT_EQ(r.bed_leakance, 4.0f);
    EXPECT_EQ(r.area, 43560.0f * 7.0f);
    EXPECT_EQ(r.decay_rate(1), 9.0f / 86400.0f);
    EXPECT_EQ(r.decay_rate(2), 10.0f / 86400.0f);
    EXPECT_EQ(r.spare_vel(1), 11.0f / 25.4f);
    EXPECT_EQ(r.spare_vel(2), 12.0f / 25.4f);
    EXPECT_EQ(r.spare_par, 13.0f);
    EXPECT_EQ(r.settling_vel, 14.0f / 25.4f);
    // Parameter members from the reaches.csv column less 11; member 57, which
    // shares member 27's column in a reach, is not read.
    for (int k = 1; k <= 56; ++k) {
        const int c = test::kReachColumnOfMember[k];
        EXPECT_EQ(r.wq_par(k), k == 30 ? 0.5f : c == 0 ? 0.0f : static_cast<float>(c - 11)) << "member " << k;
    }
    EXPECT_EQ(r.wq_par(57), 0.0f);
    EXPECT_EQ(r.wq_par(27), 46.0f);
    // Negative rates, velocities and the spare value are stored as 0.
    const res_par_type& n = m.res_par(2);
    EXPECT_EQ(n.decay_rate(1), 0.0f);
    EXPECT_EQ(n.decay_rate(2), 0.0f);
    EXPECT_EQ(n.spare_vel(1), 0.0f);
    EXPECT_EQ(n.spare_vel(2), 0.0f);
    EXPECT_EQ(n.spare_par, 0.0f);
    EXPECT_EQ(n.settling_vel, 0.0f);
    EXPECT_EQ(n.bottom_elev, -3.0f);
    for (int t = 1; t <= 6; ++t) EXPECT_FALSE(r.outlet(t).outlet_on);
    EXPECT_EQ(out.str(), " number of reservoirs =            2\n number of res-cell conncentions=            0\n");
}

// The earlier build reads the reservoir's parameter block from the same
// columns.
TEST_F(ReservoirTables, ParameterBlockAlikeInBothBuilds) {
    tables(res_line(7, "Lake A"), "", "");
    Model beta{beta_behaviours(), out};
    beta.project_dir = m.project_dir;
    read_reservoir_file(m);
    read_reservoir_file(beta);
    ASSERT_EQ(beta.nres, 1);
    for (int k = 1; k <= 57; ++k) EXPECT_EQ(beta.res_par(1).wq_par(k), m.res_par(1).wq_par(k)) << "member " << k;
    EXPECT_EQ(beta.res_par(1).wq_par(1), 28.0f);
}

TEST_F(ReservoirTables, LinesWithIdZeroOrBelowAreSkippedWhereverTheyStand) {
    // A short line of id 0 is passed over as one line, not read as a whole
    // reservoir record running into the next line.
    tables("0\n" + res_line(0, "none") + res_line(-2, "none") + res_line(5, "A") + res_line(0, "none") + res_line(250000, "B"),
           "", "");
    read_reservoir_file(m);
    ASSERT_EQ(m.nres, 2);
    EXPECT_EQ(m.res_par(1).name, "A");
    EXPECT_EQ(m.res_par(2).name, "B");
    EXPECT_EQ(m.resmap.at(250000), 2);  // ids have no upper limit
    EXPECT_EQ(m.resmap.count(0), 0u);
}

TEST_F(ReservoirTables, EveryOutletType) {
    tables(res_line(7, "Lake A") + res_line(8, "Lake B"),
           outlet_line(1, 7, 2) + outlet_line(2, 7, 4) + outlet_line(3, 7, 1) + outlet_line(4, 7, 3) +
               outlet_line(5, 7, 4) + outlet_line(6, 7, 0, 8) + outlet_line(9, 12345, 99),
           "");
    m.unit_counter = 30;
    read_reservoir_file(m);
    const res_par_type& r = m.res_par(1);
    for (int t = 1; t <= 6; ++t) EXPECT_TRUE(r.outlet(t).outlet_on) << t;
    for (int t = 1; t <= 6; ++t) EXPECT_FALSE(m.res_par(2).outlet(t).outlet_on) << t;

    const res_outlet_type& div = r.outlet(res_outlet::diversion);
    EXPECT_EQ(div.par(2), 0.7f);
    EXPECT_EQ(div.par(3), 8.0f);
    EXPECT_EQ(div.reach_no, 2);
    EXPECT_EQ(div.link, 1);  // link 1 ends at reach 2

    const res_outlet_type& low = r.outlet(res_outlet::low_flow_release);
    EXPECT_EQ(low.par(1), 9.0f);
    EXPECT_EQ(low.par(2), 10.0f);
    EXPECT_EQ(low.reach_no, 4);

    const res_outlet_type& em = r.outlet(res_outlet::emergency_discharge);
    EXPECT_EQ(em.par(1), 1.0f);
    EXPECT_EQ(em.par(2), 12.0f);
    EXPECT_EQ(em.par(3), 13.0f);
    for (int mo = 1; mo <= 12; ++mo) EXPECT_EQ(em.level(mo), 11.0f);
    EXPECT_EQ(em.reach_no, 0);  // a spill out of the basin: the reach is not used
    EXPECT_EQ(em.file_name, "Lake A_EmergDisch.csv");
    EXPECT_EQ(em.unit, 31);
    // The reader writes nothing: the file is opened with the daily files.
    EXPECT_FALSE(dir.exists("output/Lake A_EmergDisch.csv"));

    const res_outlet_type& ex = r.outlet(res_outlet::exchange);
    EXPECT_EQ(ex.par(2), 15.0f);
    EXPECT_EQ(ex.reach_no, 3);

    const res_outlet_type& weir = r.outlet(res_outlet::weir_outflow);
    EXPECT_EQ(weir.par(1), 1.0f);
    EXPECT_EQ(weir.par(2), 12.0f);
    EXPECT_EQ(weir.par(3), 13.0f);
    EXPECT_EQ(weir.level(12), 11.0f);
    EXPECT_EQ(weir.reach_no, 4);

    const res_outlet_type& tr = r.outlet(res_outlet::transfer);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(tr.par(k), 10.0f + k);
    EXPECT_EQ(tr.target_res, 2);
    EXPECT_EQ(m.unit_counter, 31);
}

TEST_F(ReservoirTables, DiversionTakesTheFirstLinkTouchingItsReach) {
    const struct {
        int reach, link;
    } cases[] = {{3, 1}, {2, 1}, {1, 2}};
    for (const auto& c : cases) {
        tables(res_line(1), outlet_line(1, 1, c.reach), "");
        read_reservoir_file(m);
        EXPECT_EQ(m.res_par(1).outlet(1).link, c.link) << "reach " << c.reach;
    }
    tables(res_line(1), outlet_line(1, 1, 4), "");
    EXPECT_THAT(error(), HasSubstr("connections.csv line 2: the diversion of reservoir 1 draws on reach 4, which "
                                   "no link of reachcon.csv starts or ends at"));
}

TEST_F(ReservoirTables, LaterOutletLineOfTheSameTypeReplacesTheEarlier) {
    tables(res_line(1), outlet_line(5, 1, 2) + "1,5,'x',1,3,0,0,0,0,0,4.5,2,3,0,0\n", "");
    read_reservoir_file(m);
    const res_outlet_type& w = m.res_par(1).outlet(res_outlet::weir_outflow);
    EXPECT_EQ(w.reach_no, 3);
    EXPECT_EQ(w.level(6), 4.5f);
    EXPECT_EQ(w.par(2), 2.0f);
}

TEST_F(ReservoirTables, ReservoirCells) {
    tables(res_line(4) + res_line(6), "", "6,1,2,0.25\n4,3,3,1\n");
    read_reservoir_file(m);
    EXPECT_EQ(out.str(), " number of reservoirs =            2\n number of res-cell conncentions=            2\n");
    ASSERT_EQ(m.nresgrid, 2);
    EXPECT_EQ(m.resgrid(1).res_id, 6);
    EXPECT_EQ(m.resgrid(1).i, 1);
    EXPECT_EQ(m.resgrid(1).j, 2);
    EXPECT_EQ(m.resgrid(1).weight, 0.25f);
    EXPECT_EQ(m.resgrid(2).res_id, 4);
}

TEST_F(ReservoirTables, EmptyHeaderOnlyAndMissingTables) {
    // Header only: no reservoirs, and the reservoir cells are not read.
    dir.write("Reservoirs.csv", "Id,Name\n");
    dir.write("resgrid.csv", "Id,I,J,W\n1,1,1,1\n");
    read_reservoir_file(m);
    EXPECT_EQ(m.nres, 0);
    EXPECT_EQ(m.nresgrid, 0);
    EXPECT_EQ(out.str(), " number of reservoirs =            0\n");

    // Missing (or empty): the reservoir cells are still read.
    for (bool missing : {true, false}) {
        out.str("");
        std::filesystem::remove(dir.path() / "Reservoirs.csv");
        if (!missing) dir.write("Reservoirs.csv", "");
        dir.write("resgrid.csv", "Id,I,J,W\n");
        read_reservoir_file(m);
        EXPECT_EQ(m.nres, 0);
        EXPECT_EQ(out.str(), " number of res-cell conncentions=            0\n");
        EXPECT_FALSE(dir.exists("Reservoirs.csv") && missing);
    }

    // Reservoirs without connections.csv or resgrid.csv.
    out.str("");
    std::filesystem::remove(dir.path() / "resgrid.csv");
    dir.write("Reservoirs.csv", "Id,Name\n" + res_line(2));
    read_reservoir_file(m);
    EXPECT_EQ(m.nres, 1);
    EXPECT_EQ(m.nresgrid, 0);
    EXPECT_EQ(out.str(), " number of reservoirs =            1\n");
}

TEST_F(ReservoirTables, BadIdsReachesCellsAndNamesEndTheRun) {
    const struct {
        std::string reservoirs, connections, cells, message;
    } cases[] = {
        {res_line(3) + res_line(3), "", "",
         "Reservoirs.csv line 3: reservoir id 3 is given twice (first as reservoir 1)"},
        {res_line(3), outlet_line(2, 4, 1), "",
         "connections.csv line 2: reservoir id (value 4) 4 is not the id of a reservoir in Reservoirs.csv"},
        {res_line(3), outlet_line(6, 3, 0, 5), "", "connections.csv line 2: target reservoir id (value 6) 5 is not"},
        {res_line(3), outlet_line(2, 3, 5), "",
         "connections.csv line 2: reach number (value 5) must be a reach number 1..4, found 5"},
        {res_line(3), outlet_line(4, 3, -1), "", "reach number (value 5) must be a reach number 1..4"},
        // A diversion, a release, an exchange and a weir outflow trade
        // water with a reach of the network, not with the outfall.
        {res_line(3), outlet_line(5, 3, 0), "", "connections.csv line 2: reach number (value 5) must be a reach number "
                                                "1..4, found 0"},
        {res_line(3), outlet_line(1, 3, 0), "", "reach number (value 5) must be a reach number 1..4, found 0"},
        {res_line(3), outlet_line(2, 3, 0), "", "reach number (value 5) must be a reach number 1..4, found 0"},
        {res_line(3), outlet_line(4, 3, 0), "", "reach number (value 5) must be a reach number 1..4, found 0"},
        // A transfer runs to another reservoir.
        {res_line(3), outlet_line(6, 3, 0, 3), "",
         "connections.csv line 2: the transfer of reservoir 3 names the reservoir itself as its target (value 6): a "
         "transfer runs to another reservoir"},
        {res_line(3), "", "3,1,1,1\n8,1,1,1\n",
         "resgrid.csv line 3: reservoir id (value 1) 8 is not the id of a reservoir"},
        {res_line(3), "", "3,0,1,1\n", "resgrid.csv line 2: cell (0, 1) is outside the grid of 3 by 3 cells"},
        {res_line(3), "", "3,1,4,1\n", "resgrid.csv line 2: cell (1, 4) is outside"},
        // A reservoir's name names its files in output/.
        {res_line(3, "up/Lake"), "", "",
         "Reservoirs.csv line 2: the name of reservoir 3 ('up/Lake'), which names its output files, must not hold a "
         "path separator"},
        {res_line(3, "..\\Lake"), "", "", "must not hold a path separator"},
        {res_line(3, "Lake..1"), "", "", "('Lake..1'), which names its output files, must not hold '..'"},
        {res_line(3, "Lake:1"), "", "", "must not hold the character ':', which not every file system takes"},
        // Never cut: two names cut to one would share their files.
        {res_line(3, std::string(121, 'L')), "", "",
         "Reservoirs.csv line 2: the name of reservoir 3 ('" + std::string(121, 'L') +
             "'), which names its output files, has 121 characters, more than the 120 a name may have"},
        {res_line(3, ""), "", "", "Reservoirs.csv line 2: the name of reservoir 3 (''), which names its output files, "
                                  "is empty"},
    };
    for (const auto& c : cases) {
            tables(c.reservoirs, c.connections, c.cells);
        EXPECT_THAT(error(), HasSubstr(c.message));
    }
}

// Values that make no physical sense: a reservoir without plan area, and
// outlets that would run backwards or divert more than the flow.
TEST_F(ReservoirTables, AreasAndOutletValuesThatMakeNoSenseEndTheRun) {
    std::string flat = res_line(3);
    flat.replace(flat.find(",7,"), 3, ",0,");
    tables(flat, "", "");
    EXPECT_THAT(error(), HasSubstr("Reservoirs.csv line 2: reservoir 3: column 7 (area) is out of range: it must be "
                                   "> 0, found 0.0"));
    // The bed leaks towards the aquifer, never from it.
    std::string leaky = res_line(3);
    leaky.replace(leaky.find(",4,"), 3, ",-0.0005,");
    tables(leaky, "", "");
    EXPECT_THAT(error(), HasSubstr("Reservoirs.csv line 2: reservoir 3: column 4 (bed_leakance) is out of range: it "
                                   "must be >= 0, found -5e-04"));

    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"1,1,'d',3,2,0,1.5,0,0,0,0,0,0,0,0",
         "outlet of type 1 of reservoir 3: column 7 (div_frac) is out of range: it must be 0 to 1 (type 1), found 1.5"},
        {"1,1,'d',3,2,0,0.5,-1,0,0,0,0,0,0,0",
         "outlet of type 1 of reservoir 3: column 8 (div_threshold) is out of range: it must be >= 0 (type 1), found "
         "-1.0"},
        {"1,2,'l',3,2,0,0,0,9,-0.5,0,0,0,0,0", "column 10 (low_rate) is out of range: it must be >= 0 (type 2)"},
        {"1,3,'e',3,0,0,0,0,0,0,19,-3,25,0,0", "column 12 (coef) is out of range: it must be >= 0 (types 3, 5, 6)"},
        {"1,5,'w',3,1,0,0,0,0,0,19,3,-25,0,0", "column 13 (width) is out of range: it must be >= 0 (types 3, 5, 6)"},
        {"1,4,'x',3,1,0,0,0,0,0,0,0,0,0,-0.1", "column 15 (exch_coef) is out of range: it must be >= 0 (type 4)"},
        {"1,6,'t',3,0,2,0,0,0,0,-1,1,1,1,0", "column 11 (level) is out of range: it must be >= 0 (type 6)"},
        {"1,6,'t',3,0,2,0,0,0,0,1,1,1,-1,0", "column 14 (exponent) is out of range: it must be >= 0 (type 6)"},
    };
    for (const auto& c : cases) {
        tables(res_line(3) + res_line(2), std::string(c.line) + "\n", "");
        const std::string e = error();
        EXPECT_THAT(e, HasSubstr("connections.csv line 2: outlet of type ")) << c.line;
        EXPECT_THAT(e, HasSubstr(c.message)) << c.line;
    }
    // Negative levels and threshold stages are elevations below the datum.
    tables(res_line(3), "1,2,'l',3,2,0,0,0,-9,0.5,0,0,0,0,0\n1,5,'w',3,1,0,0,0,0,0,-2,3,25,0,0\n", "");
    EXPECT_EQ(error(), "no error");
}

TEST_F(ReservoirTables, ReservoirCellsNeedReservoirs) {
    std::filesystem::remove(dir.path() / "Reservoirs.csv");
    dir.write("resgrid.csv", "Id,I,J,W\n1,1,1,1\n");
    EXPECT_THAT(error(), HasSubstr("resgrid.csv line 2: reservoir id (value 1) 1 is not the id of a reservoir"));
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

// The bundled example, read whole, carries a small network with a confluence and an
// outfall link, and a pond and a settling basin with outlets of every kind.
TEST(ExampleNetwork, ReachesAndReservoirOfTheBundledExample) {
    test::TempDir dir;
    std::filesystem::copy(std::filesystem::path(TAVO_SOURCE_DIR) / "examples" / "basin", dir.path(),
                          std::filesystem::copy_options::recursive);
    std::ostringstream out;
    Model m{tavo_behaviours(), out};
    m.project_dir = dir.dir();
    {
        // The example names its reach point-source series relative to the
        // folder the program starts in: its own.
        test::InFolder in_example(dir.path());
        read_data(m);
    }
    ASSERT_GE(m.nreach, 4);
    int into_two = 0, to_outfall = 0;
    for (int l = 1; l <= m.nreachcon; ++l) {
        into_two += m.reachcon(l).to_reach == 2;
        to_outfall += m.reachcon(l).to_reach == 0;
    }
    EXPECT_EQ(into_two, 2);
    EXPECT_EQ(to_outfall, 1);
    ASSERT_EQ(m.nres, 2);
    for (int t = 1; t <= 6; ++t) EXPECT_TRUE(m.res_par(1).outlet(t).outlet_on) << t;
    EXPECT_EQ(m.res_par(1).outlet(res_outlet::transfer).target_res, 2);
    EXPECT_TRUE(m.res_par(2).outlet(res_outlet::weir_outflow).outlet_on);
    EXPECT_EQ(m.res_par(1).outlet(res_outlet::emergency_discharge).file_name, "StoragePond_EmergDisch.csv");
    EXPECT_EQ(m.nresgrid, 2);
    // The reach gauges are set once the rain map is read: column 3 of the
    // grid takes gauge 1, and the tributary without cells keeps gauge 1.
    for (int rno = 1; rno <= m.nreach; ++rno) EXPECT_EQ(m.reach_par(rno).icolrf, 1) << rno;
}

}  // namespace
}  // namespace tavo

// Daily files of the reservoirs: names, the basic and advanced layouts, the
// layer means, cold and hot starts, and names that end the run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/model.h"
#include "core/utility_routines.h"
#include "output/output.h"
#include "output/output_folder_test.h"
#include "test_support.h"

namespace tavo {
namespace {

// The writer's two start-up phases, as the run takes them: its table read
// and checked with every input, then its files opened.
void start_res_output(Model& m) {
    claim_res_output(m);
    open_res_output(m);
}

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using test::lines_of;

void reservoirs(Model& m, const std::vector<std::string>& names) {
    m.nres = static_cast<int>(names.size());
    allocate_reservoirs(m, m.nres);
    for (int r = 1; r <= m.nres; ++r) {
        m.res_par(r).name = names[static_cast<std::size_t>(r - 1)];
        m.res_par(r).res_id = 10 * r;
    }
}

// A day of reservoir r: 3.5 ft deep, 2 cfs in, 0.5 out, 0.25 over the
// emergency outlet; loads of 1, 2, 4 ... 128 kg in and 0.5, 1, ... 64 kg out.
// Constituent k stands at k mg/l in every layer, except suspended solids
// (5), at 1, 2, 3, 4, 5 mg/l from the top layer down: a mean of 3.
void set_day(Model& m, int r) {
    m.res_state(r).depth = 3.5f;
    res_day_type& rd = m.res_day(r);
    rd.flowin = 2.0f * 86400.0f;
    rd.flowout = 0.5f * 86400.0f;
    rd.emergency_outflow = 0.25f * 86400.0f;
    for (int k = 1; k <= 8; ++k) {
        rd.load_in(k) = 1.0e6f * static_cast<float>(1 << (k - 1));
        rd.load_out(k) = rd.load_in(k) / 2.0f;
        for (int layer = 1; layer <= 5; ++layer)
            m.res_state(r).conc(layer, k) = 28.3f * static_cast<float>(k == 5 ? layer : k);
    }
}

struct ReservoirOutput : test::OutputFolderTest {
    void day(int y, int mo, int d) {
        idatef(m, y, mo, d);
        res_output(m);
    }
};

const char* kHeaderBasic =
    " day       ,depth      ,flowin     ,flowout    ,emergency_o,TSSin      ,PN-in      ,PP-in      ,"
    "SN-in      ,SP-in      ,TSS-out    ,PN-out     ,PP-out     ,SN-out     ,SP-out     ,TSS-ave    ,"
    "PN-ave     ,PP-ave     ,SN-ave     ,SP-ave     ,";
const char* kHeaderAdvanced =
    " day       ,depth      ,flowin     ,flowout    ,emergency_o,I_NH3-N    ,I_Nitr-N   ,I_IORG-P   ,"
    "I_Phyt-C   ,I_CBOD     ,I_DissOx   ,I_ON-N     ,I_OP-P     ,O_NH3-N    ,O_Nitr-N   ,O_IORG-P   ,"
    "O_Phyt-C   ,O_CBOD     ,O_DissOx   ,O_ON-N     ,O_OP-P     ,C_NH3-N    ,C_Nitr-N   ,C_IORG-P   ,"
    "C_Phyt-C   ,C_CBOD     ,C_DissOx   ,C_ON-N     ,C_OP-P     ,";

// The basic layout puts suspended solids (constituent 5) first in each
// group; the advanced one keeps the index order.
TEST_F(ReservoirOutput, BasicAndAdvancedLayouts) {
    const struct {
        bool advanced;
        const char* header;
        const char* line;
    } cases[] = {
        {false, kHeaderBasic,
         "01/01/2000 ,"
         "  0.3500000E+01,  0.2000000E+01,  0.5000000E+00,  0.2500000E+00,"
         "  0.1600000E+02,  0.1000000E+01,  0.2000000E+01,  0.4000000E+01,"
         "  0.8000000E+01,  0.8000000E+01,  0.5000000E+00,  0.1000000E+01,"
         "  0.2000000E+01,  0.4000000E+01,  0.3000000E+01,  0.1000000E+01,"
         "  0.2000000E+01,  0.3000000E+01,  0.4000000E+01,"},
        {true, kHeaderAdvanced,
         "01/01/2000 ,"
         "  0.3500000E+01,  0.2000000E+01,  0.5000000E+00,  0.2500000E+00,"
         "  0.1000000E+01,  0.2000000E+01,  0.4000000E+01,  0.8000000E+01,"
         "  0.1600000E+02,  0.3200000E+02,  0.6400000E+02,  0.1280000E+03,"
         "  0.5000000E+00,  0.1000000E+01,  0.2000000E+01,  0.4000000E+01,"
         "  0.8000000E+01,  0.1600000E+02,  0.3200000E+02,  0.6400000E+02,"
         "  0.1000000E+01,  0.2000000E+01,  0.3000000E+01,  0.4000000E+01,"
         "  0.3000000E+01,  0.6000000E+01,  0.7000000E+01,  0.8000000E+01,"},
    };
    for (const auto& c : cases) {
        test::OutputProject p;
        p.m.basic_wq = !c.advanced;
        p.m.advanced_wq = c.advanced;
        p.m.nwq = c.advanced ? 8 : 5;
        reservoirs(p.m, {"pond"});
        set_day(p.m, 1);
        start_res_output(p.m);
        idatef(p.m, 2000, 1, 1);
        res_output(p.m);
        p.m.daily_files.clear();
        EXPECT_THAT(lines_of(p.dir.read("output/res_pond.csv")), ElementsAre(c.header, c.line)) << c.advanced;
    }
}

// Without water quality the basic layout is written and its constituent
// columns hold 0: no layer means are formed, whatever the layers hold.
TEST_F(ReservoirOutput, NoWaterQuality) {
    reservoirs(m, {"pond"});
    set_day(m, 1);
    for (int k = 1; k <= 8; ++k) m.res_day(1).load_in(k) = m.res_day(1).load_out(k) = 0.0f;
    start_res_output(m);
    day(2000, 1, 1);
    const auto lines = file("res_pond.csv");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], kHeaderBasic);
    std::string zeros;
    for (int k = 0; k < 15; ++k) zeros += "  0.0000000E+00,";
    EXPECT_EQ(lines[1], "01/01/2000 ,  0.3500000E+01,  0.2000000E+01,  0.5000000E+00,  0.2500000E+00," + zeros);
}

// One file per reservoir named after it: blanks inside a name stay, trailing
// ones go. Units follow the reservoir order. A run of N days writes 1 + N
// lines, overwriting an earlier run's file; a resumed run carries on each
// file without a header and starts a missing one with its header.
TEST_F(ReservoirOutput, NamesUnitsColdAndHotStarts) {
    reservoirs(m, {"Big Pond  ", "basin"});
    m.unit_counter = 30;
    dir.write("output/res_basin.csv", "an earlier run\n1\n2\n3\n4\n5\n");
    start_res_output(m);
    EXPECT_EQ(m.res_par(1).unit, 31);
    EXPECT_EQ(m.res_par(2).unit, 32);
    EXPECT_EQ(out.str(), "");
    const int n = 3;
    for (int d = 1; d <= n; ++d) day(2000, 1, d);
    EXPECT_EQ(output_files(), (std::vector<std::string>{"res_Big Pond.csv", "res_basin.csv"}));
    EXPECT_EQ(file("res_basin.csv").size(), 1u + n);
    std::filesystem::remove(dir.path() / "output/res_Big Pond.csv");

    m.hotstart = true;
    start_res_output(m);
    for (int d = 4; d <= 5; ++d) day(2000, 1, d);
    expect_resumed("res_basin.csv", "res_Big Pond.csv", kHeaderBasic);
}

// Gives reservoir r an emergency outlet, whose file the reservoir reader
// names, on the next unit.
void emergency_outlet(Model& m, int r) {
    res_outlet_type& o = m.res_par(r).outlet(res_outlet::emergency_discharge);
    o.outlet_on = true;
    o.file_name = m.res_par(r).name + "_EmergDisch.csv";
    o.unit = ++m.unit_counter;
}

// A reservoir with an emergency outlet gets a file of the day's mean flow
// through it and the loads it carried out of the basin, in the column
// order of the reservoir files. It is opened with the other daily files:
// started with its header, and carried on by a resumed run.
TEST_F(ReservoirOutput, EmergencyDischargeFiles) {
    for (bool advanced : {false, true}) {
        test::OutputProject p;
        p.m.advanced_wq = advanced;
        p.m.basic_wq = !advanced;
        p.m.nwq = advanced ? 8 : 5;
        reservoirs(p.m, {"pond", "lake"});
        emergency_outlet(p.m, 2);
        res_day_type& d = p.m.res_day(2);
        d.emergency_outflow = 2.0f * 86400.0f;
        for (int k = 1; k <= p.m.nwq; ++k) d.emergency_load(k) = 1.0e6f * k;
        start_res_output(p.m);
        EXPECT_EQ(test::files_in(p.dir.path() / "output"),
                  (std::vector<std::string>{"lake_EmergDisch.csv", "res_lake.csv", "res_pond.csv"}));
        for (int day = 1; day <= 2; ++day) {
            idatef(p.m, 2001, 6, day);
            emergency_discharge_output(p.m);
        }
        p.m.daily_files.clear();
        p.m.hotstart = true;
        start_res_output(p.m);
        idatef(p.m, 2001, 6, 3);
        emergency_discharge_output(p.m);
        p.m.daily_files.clear();

        const auto lines = lines_of(p.dir.read("output/lake_EmergDisch.csv"));
        ASSERT_EQ(lines.size(), 4u);
        const std::string loads = advanced ? "  0.1000000E+01,  0.2000000E+01,  0.3000000E+01,  0.4000000E+01,"
                                             "  0.5000000E+01,  0.6000000E+01,  0.7000000E+01,  0.8000000E+01,"
                                           : "  0.5000000E+01,  0.1000000E+01,  0.2000000E+01,  0.3000000E+01,"
                                             "  0.4000000E+01,";
        EXPECT_EQ(lines[0], advanced ? " day       ,emergency_o,O_NH3-N    ,O_Nitr-N   ,O_IORG-P   ,O_Phyt-C   ,"
                                       "O_CBOD     ,O_DissOx   ,O_ON-N     ,O_OP-P     ,"
                                     : " day       ,emergency_o,TSS-out    ,PN-out     ,PP-out     ,SN-out     ,"
                                       "SP-out     ,");
        EXPECT_EQ(lines[1], "06/01/2001 ,  0.2000000E+01," + loads);
        EXPECT_EQ(lines[2].substr(0, 12), "06/02/2001 ,");
        EXPECT_EQ(lines[3].substr(0, 12), "06/03/2001 ,");
    }

    // Without water quality the loads are 0; without days the file holds
    // its header.
    reservoirs(m, {"pond"});
    emergency_outlet(m, 1);
    start_res_output(m);
    EXPECT_EQ(file("pond_EmergDisch.csv").size(), 1u);
}

TEST_F(ReservoirOutput, NoReservoirs) {
    start_res_output(m);
    res_output(m);
    EXPECT_TRUE(output_files().empty());
    EXPECT_EQ(m.unit_counter, 10);
}

// Names whose files would be shared end the run before any reservoir file is
// written (the reservoir table refuses names that are no file names).
TEST_F(ReservoirOutput, BadNamesEndTheRun) {
    const struct {
        std::vector<std::string> names;
        const char* message;
    } cases[] = {
        {{"a", "b", "a"},
         "output/res_a.csv: reservoir 10 of Reservoirs.csv, and reservoir 30 of Reservoirs.csv; give each a name "
         "of its own"},
        {{"a", "a  "}, "output/res_a.csv: reservoir 10 of Reservoirs.csv, and reservoir 20"},
    };
    for (const auto& c : cases) {
        test::OutputProject bad;
        reservoirs(bad.m, c.names);
        EXPECT_THAT(test::error_of<InputError>([&] { start_res_output(bad.m); }), HasSubstr(c.message)) << c.message;
        EXPECT_TRUE(bad.output_empty()) << c.message;
    }
}

}  // namespace
}  // namespace tavo

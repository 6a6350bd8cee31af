// Daily files of the output cells: the table, file names, units and console
// lines, the header and initial-state lines, the daily lines of every kind
// and layout, and cold and hot starts.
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
void start_cell_output(Model& m) {
    // Reading comes first so that every record is checked before any file is opened;
    // BadRecordsEndTheRun relies on this when it finds the output folder still empty after a
    // failed start.
    read_cell_output(m);
    open_cell_output(m);
}

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using test::lines_of;

// Set values of one cell, chosen so that every column of a line shows a
// value of its own and every conversion comes out exact.
void set_cell(const test::CellRef& c) {
    // The cell must be active for its day values to be written; ExcludedCellIsWarnedOf shows that
    // an inactive cell's files hold zeros.
    c.cp.active = true;
    c.cd.rain = 1.5;
    c.cd.irrigation = 0.25;
    c.cd.ET = 0.125;
    c.cd.PET = 0.5;
    c.cd.surf_runoff = 0.75;
    c.cd.interflow = 0.0625;
    c.cd.percolation = 3.0;
    c.cs.gwhgt = 95.5;
    c.cs.surs = 0.375;
    c.cs.lzs = 6.0f;
    c.cs.uzs = 1.25f;
    c.cs.ifws = 0.03125f;
    c.cp.elev = 100.0f;
    c.cp.area = 250000.0f;
    c.cp.porosity = 0.25f;
    // Loads in milligrams: 1, 2, 4, 8, 2.5, 16, 32, 64 kilograms.
    const double loads[] = {1.0e6, 2.0e6, 4.0e6, 8.0e6, 2.5e6, 16.0e6, 32.0e6, 64.0e6};
    // Concentrations of 0.5, 1, 2, 4, 8, 16, 32, 64 mg/l.
    const float mgl[] = {0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f};
    // The water-quality arrays are indexed from 1, so index k takes the (k - 1)th entry of loads
    // and mgl.
    for (int k = 1; k <= 8; ++k) {
        c.cd.runoff_load(k) = loads[k - 1];
        // Concentrations are stored as 28.3 times the mg/l value, and the expected lines print the
        // plain mg/l value, so 28.3f * 0.5f is expected as 0.5000000E+00.
        c.cs.gw_conc(k) = 28.3f * mgl[k - 1];
        c.cs.canal_conc(k) = 28.3f * mgl[k - 1];
    }
    // Expected as 128, 256 and 512 in the advanced cell file's C_TN, C_TP and C_BOD columns, again
    // one 28.3 factor below these stored values.
    c.cs.runoff_tn = 28.3f * 128.0f;
    c.cs.runoff_tp = 28.3f * 256.0f;
    c.cs.runoff_bod = 28.3f * 512.0f;

    // Over the 250000 area these fluxes print as 0.1 and 0.2 in the groundwater file's GW_fluxin
    // and GW_fluxout columns.
    c.cd.GW_fluxin = 25000.0;
    c.cd.GW_fluxout = 50000.0;
    c.cd.gw_to_can = 0.01;
    c.cd.gw_frm_can = 0.02;
    c.cd.gw_to_R = 0.03;
    c.cd.gw_frm_R = 0.04;
    c.cd.gw_to_Res = 0.05;
    c.cd.gw_frm_Res = 0.06;
    c.cd.gw_pmp = 0.07;
    c.cd.drain = 0.08;
    // Printed in the groundwater file as 22500 / 250000 = 0.09 (Irr_withdra), and in the
    // irrigation file as 0.09 * 12 = 1.08 (IrrSrc_gw); app_gw 1.32 / 12 gives 0.11 (Irr_added).
    c.ci.irr_gw_vol = 22500.0f;
    c.ci.app_gw = 1.32f;

    // Bottom 90.5 plus depth 2.25 gives the canal file's SW_elev, 0.9275000E+02.
    c.cp.Bot_elev = 90.5f;
    c.cs.SW_depth = 2.25;
    c.cd.SW_inputs = 0.5f;
    c.cd.GW_inputs = 0.25f;
    c.cd.Reach_inputs = 0.125f;
    c.cd.Disch_GW = 0.0625f;
    c.cd.Disch_pump = 1.0f;
    c.cd.Can_rain = 1.5f;
    c.cd.Can_evap = 0.2f;
    c.ci.Cann_irr = 1000.0f;
    // Length 500 times width 10 gives the canal file's Can_area, 0.5000000E+04.
    c.cp.can_len = 500.0f;
    c.cp.can_wid = 10.0f;

    // The irrigation line prints irr_depth as is (0.5); each app_step value is multiplied by
    // irr_nsteps, so 0.125 * 4 = 0.5 for sprinklers and 0.25 * 4 = 1.0 for the surface.
    c.ci.irr_depth = 0.5f;
    c.ci.irr_ext_all = 2500.0f;
    // This step count is the multiplier for all four app_step values: LZ becomes 0.0625 * 4 = 0.25
    // and UZ becomes 0.03125 * 4 = 0.125.
    c.ci.irr_nsteps = 4;
    c.ci.app_step_spr = 0.125f;
    c.ci.app_step_surf = 0.25f;
    c.ci.app_step_lz = 0.0625f;
    c.ci.app_step_uz = 0.03125f;
}

// A 3 x 2 grid of listed cells, none of them holding a canal.
void small_grid(Model& m) {
    // Each listed cell is given feature 'F', which CanalFileForCellsHoldingACanal shows never gets
    // a canal file; only the cells a test changes get one.
    test::hand_grid(m, 3, 2);
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j) test::list_cell(m, i, j).cp.feature = 'F';
}

// The grid in a scratch project with its output folder.
struct CellOutput : test::OutputFolderTest {
    // Every test starts from the 3 x 2 grid, with the model's date set to the day before the first
    // simulated day.
    void SetUp() override {
        OutputFolderTest::SetUp();
        small_grid(m);
        // This date stamps the start-state line (12/31/1999) that start_cell_output writes under
        // each header.
        idatef(m, 1999, 12, 31);
    }
    void table(const std::string& records) { dir.write("outputcontrol_grid.csv", "i,j,label,n\n" + records); }
    // A canal cell that is irrigated: all four files.
    void canal_cell(int i, int j) {
        // The cell is filled with the set_cell values before its feature is changed to 'C' and it
        // is marked irrigated. A 'C' cell gets a canal file, and an irrigated cell gets an
        // irrigation file.
        set_cell(test::cell_at(m, i, j));
        m.cell_par(i, j).feature = 'C';
        m.cell_par(i, j).irrigated = true;
    }
    // Writes the day's lines dated (y, mo, d).
    void day(int y, int mo, int d) {
        // The date is set before cell_output is called, because the line is stamped with the
        // model's current date.
        idatef(m, y, mo, d);
        cell_output(m);
    }
};

// Each column name is padded or cut to eleven characters and followed by a comma; the basic layout
// has five load columns.
const char* kHeaderCellBasic =
    " day       ,rain       ,irrigation ,ET         ,PET        ,surf_runoff,"
    "interflow  ,preculation,gwhgt      ,surs       ,lzs        ,uzs        ,"
    "ifws       ,elev       ,area       ,L_TSS      ,L_PN       ,L_PP       ,"
    "L_SN       ,L_SP       ,";
const char* kHeaderCellAdvanced =
    " day       ,rain       ,irrigation ,ET         ,PET        ,surf_runoff,"
    "interflow  ,percolation,gwhgt      ,surs       ,lzs        ,uzs        ,"
    "ifws       ,elev       ,area       ,L_NH3-N    ,L_Nitr-N   ,L_IORG-P   ,"
    "L_Phyt-C   ,L_CBOD     ,L_DissOx   ,L_ON-N     ,L_OP-P     ,C_TN       ,"
    "C_TP       ,C_BOD      ,";
// The first three value columns are head, ground level and soil zone bottom (the cut names 'ground
// leve' and 'soil zone b').
const char* kHeaderGwBasic =
    " day       ,hgt        ,ground leve,soil zone b,percolation,ET         ,"
    "GW_fluxin  ,GW_fluxout ,gw_to_can  ,gw_frm_can ,gw_to_R    ,gw_frm_R   ,"
    "gw_to_Res  ,gw_frm_Res ,gw_pmp     ,drain      ,Irr_withdra,Irr_added  ,"
    "area       ,C_TSS      ,C_PN       ,C_PP       ,C_SN       ,C_SP       ,";
const char* kHeaderGwAdvanced =
    " day       ,hgt        ,ground leve,soil zone b,percolation,ET         ,"
    "GW_fluxin  ,GW_fluxout ,gw_to_can  ,gw_frm_can ,gw_to_R    ,gw_frm_R   ,"
    "gw_to_Res  ,gw_frm_Res ,gw_pmp     ,drain      ,Irr_withdra,Irr_added  ,"
    "area       ,C_NH3-N    ,C_Nitr-N   ,C_IORG-P   ,C_Phyt-C   ,C_CBOD     ,"
    "C_DissOx   ,C_ON-N     ,C_OP-P     ,";
// The canal layout puts the water surface, ground and bottom elevations and the depth before the
// day's flows.
const char* kHeaderCanalBasic =
    " day       ,SW_elev    ,Grd_elev   ,Bot_elev   ,SW_depth   ,SW_inputs  ,"
    "GW_inputs  ,Reach_input,Disch_GW   ,Disch_pump ,Disch_weir ,Can_rain   ,"
    "Can_evap   ,Cann_irr   ,Can_area   ,C_TSS      ,C_PN       ,C_PP       ,"
    "C_SN       ,C_SP       ,";
const char* kHeaderCanalAdvanced =
    " day       ,SW_elev    ,Grd_elev   ,Bot_elev   ,SW_depth   ,SW_inputs  ,"
    "GW_inputs  ,Reach_input,Disch_GW   ,Disch_pump ,Disch_weir ,Can_rain   ,"
    "Can_evap   ,Cann_irr   ,Can_area   ,C_NH3-N    ,C_Nitr-N   ,C_IORG-P   ,"
    "C_Phyt-C   ,C_CBOD     ,C_DissOx   ,C_ON-N     ,C_OP-P     ,";
// The irrigation file has a single layout for both modes and no start-state line.
const char* kHeaderIrrigation =
    " day       ,irrigation ,IrrSrc_can ,IrrSrc_ext ,IrrSrc_gw  ,IrrApp_spr ,"
    "IrrApp_surf,IrrApp_LZ  ,IrrApp_UZ  ,IrrApp_GW  ,";

// Every file of a basic (or water-quality-free) run: header, start state,
// then the day with the fixture's values.
TEST_F(CellOutput, BasicLayoutsLineByLine) {
    // Cell (2, 1) becomes a canal cell that is irrigated, so its record gets all four basic files.
    canal_cell(2, 1);
    // The label is quoted in this record and unquoted in others; both forms produce the same file
    // name.
    table("2,1,'f1',7\n");
    start_cell_output(m);
    // Only one day is written, so each file holds a header, a start-state line and one day line.
    day(2000, 1, 2);

    // In the start-state line the day-flux and load columns are zero, while the stores, elevation
    // and area already show the cell's state.
    EXPECT_THAT(file("cell_f1.csv"),
                ElementsAre(kHeaderCellBasic,
                            "12/31/1999 ,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.9550000E+02,"
                            "  0.3750000E+00,  0.6000000E+01,  0.1250000E+01,  0.3125000E-01,"
                            "  0.1000000E+03,  0.2500000E+06,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,",
                            // Loads in kilograms, suspended solids (2.5) first.
                            "01/02/2000 ,"
                            "  0.1500000E+01,  0.2500000E+00,  0.1250000E+00,  0.5000000E+00,"
                            "  0.7500000E+00,  0.6250000E-01,  0.3000000E+01,  0.9550000E+02,"
                            "  0.3750000E+00,  0.6000000E+01,  0.1250000E+01,  0.3125000E-01,"
                            "  0.1000000E+03,  0.2500000E+06,  0.2500000E+01,  0.1000000E+01,"
                            "  0.2000000E+01,  0.4000000E+01,  0.8000000E+01,"));
    // In the start state only head, ground, soil zone bottom and area are filled in.
    EXPECT_THAT(file("cell_f1_gw.csv"),
                ElementsAre(kHeaderGwBasic,
                            // The levels the run starts from: head, ground, soil zone bottom.
                            "12/31/1999 ,"
                            "  0.9550000E+02,  0.1000000E+03,  0.9758334E+02,  0.0000000E+00,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.2500000E+06,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,",
                            // Soil zone bottom 100 - 7.25 / 3; concentrations in mg/l, TSS (8) first.
                            "01/02/2000 ,"
                            "  0.9550000E+02,  0.1000000E+03,  0.9758334E+02,  0.2500000E+00,"
                            "  0.0000000E+00,  0.1000000E+00,  0.2000000E+00,  0.1000000E-01,"
                            "  0.2000000E-01,  0.3000000E-01,  0.4000000E-01,  0.5000000E-01,"
                            "  0.6000000E-01,  0.7000000E-01,  0.8000000E-01,  0.9000000E-01,"
                            "  0.1100000E+00,  0.2500000E+06,  0.8000000E+01,  0.5000000E+00,"
                            "  0.1000000E+01,  0.2000000E+01,  0.4000000E+01,"));
    // Both lines show the surface, ground and bottom elevations, the depth and the canal area;
    // only the day line fills in the flows and concentrations.
    EXPECT_THAT(file("cell_f1_canal.csv"),
                ElementsAre(kHeaderCanalBasic,
                            "12/31/1999 ,"
                            "  0.9275000E+02,  0.1000000E+03,  0.9050000E+02,  0.2250000E+01,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.5000000E+04,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,",
                            "01/02/2000 ,"
                            "  0.9275000E+02,  0.1000000E+03,  0.9050000E+02,  0.2250000E+01,"
                            "  0.5000000E+00,  0.2500000E+00,  0.1250000E+00,  0.6250000E-01,"
                            "  0.1000000E+01,  0.0000000E+00,  0.1500000E+01,  0.2000000E+00,"
                            "  0.1000000E+04,  0.5000000E+04,  0.8000000E+01,  0.5000000E+00,"
                            "  0.1000000E+01,  0.2000000E+01,  0.4000000E+01,"));
    // No start-state line in the irrigation file.
    EXPECT_THAT(file("cell_f1_irrigation.csv"),
                ElementsAre(kHeaderIrrigation,
                            "01/02/2000 ,"
                            "  0.5000000E+00,  0.4800000E-01,  0.1200000E+00,  0.1080000E+01,"
                            "  0.5000000E+00,  0.1000000E+01,  0.2500000E+00,  0.1250000E+00,"
                            "  0.0000000E+00,"));
}

TEST_F(CellOutput, AdvancedLayoutsLineByLine) {
    // Advanced mode with eight water-quality values switches every file except the irrigation one
    // to its longer layout.
    m.advanced_wq = true;
    m.nwq = 8;
    canal_cell(3, 2);
    // With half the cell impervious, each store's application prints as half the basic value: 0.5
    // * 0.5 = 0.25 for sprinklers and 1.0 * 0.5 = 0.5 for the surface.
    m.cell_par(3, 2).fimp = 0.5f;  // the stores' applications are printed over the whole cell
    table("3,2,'a',0\n");
    start_cell_output(m);
    day(2000, 1, 2);

    // The advanced start-state line has a zero in each of the eleven water-quality columns.
    EXPECT_THAT(file("cell_a.csv"),
                ElementsAre(kHeaderCellAdvanced,
                            "12/31/1999 ,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.9550000E+02,"
                            "  0.3750000E+00,  0.6000000E+01,  0.1250000E+01,  0.3125000E-01,"
                            "  0.1000000E+03,  0.2500000E+06,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,",
                            // Loads in index order, then TN, TP and BOD in mg/l.
                            "01/02/2000 ,"
                            "  0.1500000E+01,  0.2500000E+00,  0.1250000E+00,  0.5000000E+00,"
                            "  0.7500000E+00,  0.6250000E-01,  0.3000000E+01,  0.9550000E+02,"
                            "  0.3750000E+00,  0.6000000E+01,  0.1250000E+01,  0.3125000E-01,"
                            "  0.1000000E+03,  0.2500000E+06,  0.1000000E+01,  0.2000000E+01,"
                            "  0.4000000E+01,  0.8000000E+01,  0.2500000E+01,  0.1600000E+02,"
                            "  0.3200000E+02,  0.6400000E+02,  0.1280000E+03,  0.2560000E+03,"
                            "  0.5120000E+03,"));
    // The groundwater file is checked line by line, after a size check, so that a failure names
    // the line that differs.
    const auto gw = file("cell_a_gw.csv");
    ASSERT_EQ(gw.size(), 3u);
    EXPECT_EQ(gw[0], kHeaderGwAdvanced);
    EXPECT_EQ(gw[1],
              "12/31/1999 ,"
              "  0.9550000E+02,  0.1000000E+03,  0.9758334E+02,  0.0000000E+00,"
              "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
              "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
              "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
              "  0.0000000E+00,  0.2500000E+06,  0.0000000E+00,  0.0000000E+00,"
              "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
              "  0.0000000E+00,  0.0000000E+00,");
    EXPECT_EQ(gw[2],
              "01/02/2000 ,"
              "  0.9550000E+02,  0.1000000E+03,  0.9758334E+02,  0.2500000E+00,"
              "  0.0000000E+00,  0.1000000E+00,  0.2000000E+00,  0.1000000E-01,"
              "  0.2000000E-01,  0.3000000E-01,  0.4000000E-01,  0.5000000E-01,"
              "  0.6000000E-01,  0.7000000E-01,  0.8000000E-01,  0.9000000E-01,"
              "  0.1100000E+00,  0.2500000E+06,  0.5000000E+00,  0.1000000E+01,"
              "  0.2000000E+01,  0.4000000E+01,  0.8000000E+01,  0.1600000E+02,"
              "  0.3200000E+02,  0.6400000E+02,");
    EXPECT_THAT(file("cell_a_canal.csv"),
                ElementsAre(kHeaderCanalAdvanced,
                            "12/31/1999 ,"
                            "  0.9275000E+02,  0.1000000E+03,  0.9050000E+02,  0.2250000E+01,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.5000000E+04,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,  0.0000000E+00,"
                            "  0.0000000E+00,  0.0000000E+00,",
                            "01/02/2000 ,"
                            "  0.9275000E+02,  0.1000000E+03,  0.9050000E+02,  0.2250000E+01,"
                            "  0.5000000E+00,  0.2500000E+00,  0.1250000E+00,  0.6250000E-01,"
                            "  0.1000000E+01,  0.0000000E+00,  0.1500000E+01,  0.2000000E+00,"
                            "  0.1000000E+04,  0.5000000E+04,  0.5000000E+00,  0.1000000E+01,"
                            "  0.2000000E+01,  0.4000000E+01,  0.8000000E+01,  0.1600000E+02,"
                            "  0.3200000E+02,  0.6400000E+02,"));
    // The irrigation file has one layout for every mode; every column is
    // over the whole cell, the stores' applications half of what the
    // pervious half took.
    EXPECT_THAT(file("cell_a_irrigation.csv"),
                ElementsAre(kHeaderIrrigation,
                            "01/02/2000 ,"
                            "  0.5000000E+00,  0.4800000E-01,  0.1200000E+00,  0.1080000E+01,"
                            "  0.2500000E+00,  0.5000000E+00,  0.1250000E+00,  0.6250000E-01,"
                            "  0.0000000E+00,"));
    // Only the four files of this record are in the output folder; no basic-layout file is created
    // in advanced mode.
    EXPECT_EQ(output_files(),
              (std::vector<std::string>{"cell_a.csv", "cell_a_canal.csv", "cell_a_gw.csv", "cell_a_irrigation.csv"}));
}

// Console lines, file names and units: files take consecutive units record
// by record; only a canal cell gets a canal file and only an irrigated cell
// an irrigation file.
TEST_F(CellOutput, ConsoleFileNamesAndUnits) {
    // Only the first record is a canal cell that is irrigated. The second record is a plain 'G'
    // cell that is not irrigated, so it gets only its cell and groundwater files.
    canal_cell(1, 1);
    m.cell_par(1, 2).feature = 'G';
    table("1,1,'canal',5\n1,2,'plain',6\n");
    // Units are handed out after the counter's current value, so the first file opened gets 21.
    m.unit_counter = 20;
    start_cell_output(m);

    // The expected unit indices show odd slots 1, 3, 5 and 7 for the basic cell, groundwater,
    // canal and irrigation files.
    EXPECT_EQ(m.num_cell_output, 2);
    const output_cell_type& a = m.output_cells(1);
    const output_cell_type& b = m.output_cells(2);
    // Units follow the order in which files are opened, record by record: the first record uses 21
    // to 24 and the second uses 25 and 26.
    EXPECT_EQ(a.unit(1), 21);
    EXPECT_EQ(a.unit(3), 22);
    EXPECT_EQ(a.unit(5), 23);
    EXPECT_EQ(a.unit(7), 24);
    EXPECT_EQ(b.unit(1), 25);
    EXPECT_EQ(b.unit(3), 26);
    // The counter is left at the last unit handed out, not at the next one free.
    EXPECT_EQ(m.unit_counter, 26);
    EXPECT_EQ(b.i, 1);
    EXPECT_EQ(b.j, 2);
    const std::string d = dir.dir();
    // For each record the console shows the record, then one line per file it opens; at the end
    // comes one line of T and F flags per record.
    EXPECT_EQ(out.str(), " num_cell_output =            2\n"
                         "            1           1 canal           5\n"
                         "            1 " + d + "output/cell_canal.csv\n"
                         "            1 " + d + "output/cell_canal_gw.csv\n"
                         "            1 " + d + "output/cell_canal_canal.csv\n"
                         "            1 " + d + "output/cell_canal_irrigation.csv\n"
                         "            1           2 plain           6\n"
                         "            2 " + d + "output/cell_plain.csv\n"
                         "            2 " + d + "output/cell_plain_gw.csv\n"
                         "            1 T F T F T F T\n"
                         "            2 T F T F F F F\n");
    // The files are listed in sorted name order, so canal_canal comes before canal_gw.
    EXPECT_EQ(output_files(), (std::vector<std::string>{"cell_canal.csv", "cell_canal_canal.csv", "cell_canal_gw.csv",
                                                        "cell_canal_irrigation.csv", "cell_plain.csv",
                                                        "cell_plain_gw.csv"}));
}

TEST_F(CellOutput, CanalFileForCellsHoldingACanal) {
    // Each case is a feature letter and whether that feature is expected to get a canal file.
    const struct {
        char feature;
        bool canal;
    } cases[] = {{'C', true}, {'R', true}, {'S', true}, {'F', false}, {'G', false}, {'T', false}};
    std::string rows;
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        // This maps n = 1..6 onto the grid column by column: (1,1), (2,1), (3,1), (1,2), (2,2),
        // (3,2), so every cell takes one case.
        const int i = (n - 1) % 3 + 1, j = (n - 1) / 3 + 1;
        m.cell_par(i, j).feature = c.feature;
        rows += std::to_string(i) + "," + std::to_string(j) + ",'" + c.feature + "',0\n";
    }
    table(rows);
    start_cell_output(m);
    n = 0;
    for (const auto& c : cases) {
        ++n;
        // The slot's flag and the file on disk must agree: 'C', 'R' and 'S' get a canal file, and
        // 'F', 'G' and 'T' do not.
        EXPECT_EQ(m.output_cells(n).file_on(cell_file::canal_basic), c.canal) << c.feature;
        EXPECT_EQ(dir.exists(std::string("output/cell_") + c.feature + "_canal.csv"), c.canal) << c.feature;
    }
}

// A run of N days: N + 2 lines in the cell, groundwater and canal files, N +
// 1 in the irrigation file; an earlier run's file is overwritten.
TEST_F(CellOutput, ColdStartLineCounts) {
    // A canal cell that is irrigated, so all four kinds of file are checked together.
    canal_cell(2, 2);
    table("2,2,x,0\n");
    // Six stale lines are written; a result of exactly n + 2 lines proves the file was rewritten
    // rather than appended to.
    dir.write("output/cell_x.csv", "an earlier run\nwith lines\nand more lines\nand more\nand more\nand more\n");
    start_cell_output(m);
    const int n = 3;
    for (int d = 1; d <= n; ++d) day(2000, 1, d);
    // Lines are header, start state (12/31/1999), then days 1 to 3, so day 3 is at index 4.
    for (const char* f : {"cell_x.csv", "cell_x_gw.csv", "cell_x_canal.csv"}) {
        const auto lines = file(f);
        ASSERT_EQ(lines.size(), n + 2u) << f;
        EXPECT_EQ(lines[1].substr(0, 12), "12/31/1999 ,");
        EXPECT_EQ(lines[4].substr(0, 12), "01/03/2000 ,");
    }
    // The irrigation file has no start-state line, so it holds one line fewer.
    EXPECT_EQ(file("cell_x_irrigation.csv").size(), n + 1u);
}

// A resumed run appends to the files of the run it resumes, with neither a
// header nor a start-state line; a file missing then is created with its
// header only.
TEST_F(CellOutput, HotStartAppends) {
    // The first run writes three days; then its groundwater file is deleted to test that a file
    // missing on resume is created anew.
    canal_cell(2, 2);
    table("2,2,x,0\n");
    start_cell_output(m);
    const int n = 3;
    for (int d = 1; d <= n; ++d) day(2000, 1, d);
    // The model's list of open daily files is emptied before the groundwater file is removed and
    // the resumed model opens the same names.
    m.daily_files.clear();
    std::filesystem::remove(dir.path() / "output/cell_x_gw.csv");

    // The second model shares the project folder and the output stream, and copies the cell
    // arrays, so it writes the same files with the same values.
    Model resumed{tavo_behaviours(), out};
    resumed.project_dir = m.project_dir;
    small_grid(resumed);
    // The cell arrays are copied after small_grid so that they replace the grid's defaults with
    // the first run's values.
    resumed.cell_par = m.cell_par;
    resumed.cell_state = m.cell_state;
    resumed.cell_day = m.cell_day;
    resumed.cell_irr = m.cell_irr;
    // Resuming tells the writer to append to existing files, without writing a header or a
    // start-state line.
    resumed.hotstart = true;
    // The resumed run's date is the first run's last day; the days it writes then go on from
    // 01/04.
    idatef(resumed, 2000, 1, 3);
    start_cell_output(resumed);
    for (int d = 4; d <= 3 + n; ++d) {
        idatef(resumed, 2000, 1, d);
        cell_output(resumed);
    }
    resumed.daily_files.clear();

    const auto cell = lines_of(dir.read("output/cell_x.csv"));
    // The count is 8 lines: header, one start state, three days from the first run and three from
    // the resumed run; no second header or start state is added.
    ASSERT_EQ(cell.size(), 2 * n + 2u);
    EXPECT_EQ(cell[0], kHeaderCellBasic);
    EXPECT_EQ(cell[4].substr(0, 12), "01/03/2000 ,");
    EXPECT_EQ(cell[5].substr(0, 12), "01/04/2000 ,");
    EXPECT_EQ(cell[7].substr(0, 12), "01/06/2000 ,");
    // The irrigation file has one line fewer than the canal file because it never has a
    // start-state line.
    EXPECT_EQ(lines_of(dir.read("output/cell_x_canal.csv")).size(), 2 * n + 2u);
    EXPECT_EQ(lines_of(dir.read("output/cell_x_irrigation.csv")).size(), 2 * n + 1u);
    const auto gw = lines_of(dir.read("output/cell_x_gw.csv"));
    // The deleted file is recreated with a header only, followed by the three resumed days
    // starting at 01/04.
    ASSERT_EQ(gw.size(), n + 1u);
    EXPECT_EQ(gw[0], kHeaderGwBasic);
    EXPECT_EQ(gw[1].substr(0, 12), "01/04/2000 ,");
}

TEST_F(CellOutput, NoOutputCells) {
    // With no table file the writer prints nothing, creates no table and opens no files;
    // cell_output can still be called.
    start_cell_output(m);  // no table
    EXPECT_EQ(m.num_cell_output, 0);
    EXPECT_EQ(out.str(), "");
    // The writer must not create a missing table file.
    EXPECT_FALSE(dir.exists("outputcontrol_grid.csv"));
    cell_output(m);

    // A table with a header and no records differs from having no table: the writer prints a count
    // of zero.
    table("");
    start_cell_output(m);
    // The only console output is the count line; no per-file lines follow.
    EXPECT_EQ(out.str(), " num_cell_output =            0\n");
    cell_output(m);
    EXPECT_TRUE(output_files().empty());
}

// Every file lies in the output folder; a name is never cut, however long
// the project directory and label.
TEST_F(CellOutput, LongLabelKeepsItsWholeName) {
    m.advanced_wq = true;
    // 110 characters is under the 120-character limit that BadRecordsEndTheRun enforces.
    const std::string label(110, 'q');
    table("1,1," + label + ",0\n");
    start_cell_output(m);
    // In advanced mode the cell file takes slot 2 and the groundwater file slot 4, and both names
    // keep the whole label.
    EXPECT_EQ(m.output_cells(1).file_name(2), dir.dir() + "output/cell_" + label + ".csv");
    EXPECT_EQ(m.output_cells(1).file_name(4), dir.dir() + "output/cell_" + label + "_gw.csv");
    EXPECT_TRUE(dir.exists("output/cell_" + label + "_gw.csv"));
}

// Records the run cannot honour end it at start-up, naming the table and
// line, before any file is written.
TEST_F(CellOutput, BadRecordsEndTheRun) {
    const struct {
        std::string records;
        std::string message;
    } cases[] = {
        {"1,1,a,0\n4,1,b,0\n", "outputcontrol_grid.csv line 3: cell (4, 1) is outside the grid"},
        {"1,1,a,0\n1,0,b,0\n", "outputcontrol_grid.csv line 3: cell (1, 0) is outside the grid"},
        {"2,2,a,0\n", "outputcontrol_grid.csv line 2: cell (2, 2) is not listed in TavoGrid.csv"},
        {"1,1,a,0\n2,1,a,0\n",
         "output/cell_a.csv: the output cell on line 2 of %outputcontrol_grid.csv, and the output cell on line 3 of "
         "%outputcontrol_grid.csv; give each a name of its own"},
        // "a_gw"'s cell file is "a"'s groundwater file.
        {"1,1,a,0\n2,1,'a_gw',0\n", "two outputs of the run write the file %output/cell_a_gw.csv: the output cell on "
                                   "line 2"},
        {"1,1,'../a',0\n", "outputcontrol_grid.csv line 2: the label '../a' must not hold a path separator"},
        {"1,1,'b\\c',0\n", "line 2: the label 'b\\c' must not hold a path separator"},
        {"1,1,'a..b',0\n", "line 2: the label 'a..b' must not hold '..'"},
        {"1,1,'a|b',0\n", "line 2: the label 'a|b' must not hold the character '|'"},
        {"1,1,a,zero\n", "outputcontrol_grid.csv line 2: value 4 must be an integer"},
        // Labels are never cut: two cut to one would share their files.
        {"1,1,a,0\n2,1," + std::string(121, 'q') + ",0\n",
         "outputcontrol_grid.csv line 3: the label '" + std::string(121, 'q') +
             "' has 121 characters, more than the 120 a name may have"},
        {"1,1,'',0\n", "outputcontrol_grid.csv line 2: the label '' is empty"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh project, so one case's table or files cannot affect the next.
        test::OutputProject bad;
        small_grid(bad.m);
        // A value of zero marks (2, 2) as not listed, which gives the 'not listed in TavoGrid.csv'
        // case.
        bad.m.cell_listed(2, 2) = 0;
        bad.dir.write("outputcontrol_grid.csv", std::string("i,j,label,n\n") + c.records);
        std::string expected = c.message;
        // Each '%' is replaced with the project directory, so messages that quote full paths can
        // be written independently of the scratch folder.
        for (auto at = expected.find('%'); at != std::string::npos; at = expected.find('%'))
            expected.replace(at, 1, bad.dir.dir());
        EXPECT_THAT(test::error_of<InputError>([&] { start_cell_output(bad.m); }), HasSubstr(expected)) << c.records;
        // The output folder must still be empty, showing that the error ended start-up before any
        // file was opened.
        EXPECT_TRUE(bad.output_empty()) << c.records;
    }
}

// A cell the grid table excludes gets its files, of zeros: the run says so.
TEST_F(CellOutput, ExcludedCellIsWarnedOf) {
    m.cell_listed(2, 1) = 4;
    m.cell_par(2, 1).active = false;
    table("1,1,a,0\n2,1,b,0\n");
    start_cell_output(m);
    // The warning names both the output table line and the grid table line, and start-up goes on.
    EXPECT_THAT(out.str(), HasSubstr("\n warning: " + dir.dir() + "outputcontrol_grid.csv line 3: output cell (2, 1) "
                                     "is excluded from the simulation (line 4 of " + dir.dir() +
                                     "TavoGrid.csv): its files will hold zeros\n"));
    // Only the excluded cell is warned about, never the active cell (1, 1).
    EXPECT_EQ(out.str().find("cell (1, 1)"), std::string::npos);
    EXPECT_TRUE(dir.exists("output/cell_b_gw.csv"));
}

TEST_F(CellOutput, MissingOutputFolderEndsTheRun) {
    // With the output folder gone, opening the first file raises an OutputError rather than an
    // InputError.
    std::filesystem::remove(dir.path() / "output");
    table("1,1,a,0\n");
    EXPECT_THAT(test::error_of<OutputError>([&] { start_cell_output(m); }),
                HasSubstr("output/cell_a.csv: cannot create the file: its folder does not exist"));
}

}  // namespace
}  // namespace tavo

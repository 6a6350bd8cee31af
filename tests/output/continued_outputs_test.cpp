// A continued run and the daily files it adds its days to: a start date
// that is not the day after their last day ends the run before any file is
// touched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "core/model.h"
#include "core/utility_routines.h"
#include "output/output.h"
#include "output/output_folder_test.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

// One output cell, one output reach, a reservoir with an emergency outlet
// and a polygon, whose files the earlier run wrote up to 01/29/2000.
struct ContinuedOutputs : test::OutputFolderTest {
    const std::string days = " day       ,value      ,\n01/28/2000 ,  0.1000000E+01,\n01/29/2000 ,  0.2000000E+01,\n";
    void SetUp() override {
        test::OutputFolderTest::SetUp();
        m.output_cells.allocate(1);
        m.output_cells(1).file_name(3) = dir.dir() + "output/cell_a_gw.csv";
        m.output_cells(1).file_on(3) = true;
        m.output_cells(1).file_name(5) = dir.dir() + "output/cell_a_canal.csv";  // not the run's
        m.rch_out.allocate(1);
        m.rch_out(1).file_name(1) = dir.dir() + "output/rch_r.csv";
        m.rch_out(1).file_on(1) = true;
        m.nres = 1;
        allocate_reservoirs(m, 1);
        m.res_par(1).name = "pond";
        res_outlet_type& o = m.res_par(1).outlet(res_outlet::emergency_discharge);
        o.outlet_on = true;
        o.file_name = "pond_EmergDisch.csv";
        m.output_polygons.allocate(1);
        m.output_polygons(1).file_name = dir.dir() + "output/poly_p.csv";
        for (const char* f : {"cell_a_gw.csv", "cell_a_canal.csv", "rch_r.csv", "res_pond.csv", "pond_EmergDisch.csv"})
            dir.write(std::string("output/") + f, days);
        dir.write("output/poly_p.csv", " day       ,\n");
        m.hotstart = true;
    }
    void start(int y, int mo, int d) {
        m.start_year = y;
        m.start_month = mo;
        m.start_day = d;
    }
    std::string error() { return test::error_of<InputError>([&] { check_continued_outputs(m); }); }
};

// A continued run adds its days after the last line of each daily file:
// it must start on the day after it. Days written again would run the
// dates backwards, and days skipped would leave a gap that nothing marks.
TEST_F(ContinuedOutputs, StartDateTheDayAfterTheLastDayOfEveryDailyFile) {
    start(2000, 1, 30);
    EXPECT_EQ(error(), "no error");
    // The last day again, earlier, or later than the day after: the file
    // that ends last is named.
    for (int d : {29, 15, 31, 2}) {
        start(2000, d == 2 ? 2 : 1, d == 2 ? 1 : d);
        const std::string first = d == 2 ? "02/01/2000" : "01/" + std::to_string(d) + "/2000";
        EXPECT_EQ(error(), dir.dir() + "output/cell_a_gw.csv: the continued run would add its days to this file, whose "
                                       "last line is of 01/29/2000, but its first day would be " +
                               first +
                               "; set the start date of modelparams.csv to 01/30/2000, the day after the last one "
                               "simulated (to start from this state on another day, clear the output folder first)")
            << d;
    }
    // The run's first day is that of the evaporation series, when it has
    // no record of the start date.
    start(2000, 1, 29);
    m.first_day_jd = cal_to_jd(2000, 1, 30);
    EXPECT_EQ(error(), "no error");
    m.first_day_jd = 0;
    // Every daily file of the run is checked; one the run does not write,
    // or a file of its header alone, is not.
    start(2000, 1, 30);
    for (const char* f : {"cell_a_gw.csv", "rch_r.csv", "res_pond.csv", "pond_EmergDisch.csv", "poly_p.csv"}) {
        const std::string kept = dir.read(std::string("output/") + f);
        dir.write(std::string("output/") + f, days + "01/30/2000 ,  0.3000000E+01,\n");
        EXPECT_THAT(error(), HasSubstr(std::string("output/") + f + ": the continued run")) << f;
        dir.write(std::string("output/") + f, kept);
    }
    dir.write("output/cell_a_canal.csv", days + "02/05/2000 ,  0.3000000E+01,\n");
    EXPECT_EQ(error(), "no error");
    // A run that is not continued starts its files anew.
    m.hotstart = false;
    start(2000, 1, 1);
    EXPECT_EQ(error(), "no error");
}

}  // namespace
}  // namespace tavo

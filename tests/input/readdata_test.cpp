/*
 * Tests for reading the run's parameter record from modelparams.csv and the build-up table from
 * Chem_Parms.csv. Each test writes the file into the fixture's project directory, calls the reader
 * on the shared model m, and checks either the fields it filled or the InputError it threw. Quoted
 * items keep their spaces, while an unquoted item gives only its first word, which shifts every
 * later item along. The build-up test checks that the advanced rows of the table are replaced by
 * fixed values.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "core/errors.h"
#include "core/model.h"
#include "input/input.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

const char* kHeader =
    "RunName,Description,CellSize,TransportOption,StartDate,EndDate,EvapFile,SolarFile,TempFile\n";

struct ParamsFixture : test::ProjectTest {
    // Each call replaces the whole file, so a test can rewrite it and read again.
    void params(const std::string& line) { dir.write("modelparams.csv", std::string(kHeader) + line); }
};

TEST_F(ParamsFixture, NineItemsOfTheSecondLine) {
    params("Demo run,'A small basin',500.0,\"Advanced: Single Layer\",\"01/05/2000\",'2/29/2000',evap data.csv,-999,"
           "\"temps/air.csv\"\n");
    // run name unquoted: its first word only; then the rest shifts along.
    EXPECT_THROW(read_parameter_record(m), InputError);

    // Single and double quotes both work, and the solar file "-999" is kept as text.
    params("'Demo run','A small basin',500.0,\"Advanced: Single Layer\",\"01/05/2000\",'2/29/2000',"
           "'evap data.csv',-999,\"temps/air.csv\"\n");
    read_parameter_record(m);
    EXPECT_EQ(m.run_name, "Demo run");
    EXPECT_EQ(m.run_description, "A small basin");
    EXPECT_EQ(m.cell_size, 500.0f);
    EXPECT_EQ(m.transport_option, "Advanced: Single Layer");
    EXPECT_EQ(m.evap_file, "evap data.csv");
    EXPECT_EQ(m.solar_file, "-999");
    EXPECT_EQ(m.temp_file, "temps/air.csv");
    // Dates are month/day/year: '01/05/2000' gives month 1, day 5, and 2/29/2000 is allowed
    // because 2000 is a leap year.
    EXPECT_EQ(m.start_year, 2000);
    EXPECT_EQ(m.start_month, 1);
    EXPECT_EQ(m.start_day, 5);
    EXPECT_EQ(m.end_month, 2);
    EXPECT_EQ(m.end_day, 29);
}

TEST_F(ParamsFixture, UnquotedOptionIsItsFirstWordOnly) {
    // "Advanced:" becomes the option and "Single" the start date, which is no date.
    params("run,desc,500,Advanced: Single Layer,1/5/2000,1/6/2000,evap.csv,-999,-999\n");
    try {
        read_parameter_record(m);
        FAIL();
    } catch (const InputError& e) {
        EXPECT_THAT(e.what(), HasSubstr("modelparams.csv line 2: start date must be a real calendar date"));
        EXPECT_THAT(e.what(), HasSubstr("'Single'"));
    }
}

TEST_F(ParamsFixture, ItemsMayContinueOnTheNextLine) {
    params("run,desc,250,none\n'3/1/2001','3/2/2001',evap.csv,-999,-999\n");
    read_parameter_record(m);
    EXPECT_EQ(m.transport_option, "none");
    EXPECT_EQ(m.start_month, 3);
    EXPECT_EQ(m.end_day, 2);
    EXPECT_EQ(m.temp_file, "-999");
}

TEST_F(ParamsFixture, DatesThatAreNoCalendarDayEndTheRun) {
    // These are refused for, in order: month 13, Feb 30, Feb 29 of 1900 (divisible by 100 but not
    // 400), a two-digit year, a zero month, a zero day, a letter in the year, a year alone,
    // trailing text, and dashes.
    const char* bad[] = {"13/1/2000", "2/30/2001", "2/29/1900", "1/5/99", "0/5/2000", "1/0/2000",
                         "1/5/20x0", "2000",      "1/5/2000x", "1-5-2000"};
    for (const char* d : bad) {
        params(std::string("run,desc,500,none,'1/1/2000','") + d + "',evap.csv,-999,-999\n");
        try {
            read_parameter_record(m);
            ADD_FAILURE() << d;
        } catch (const InputError& e) {
            EXPECT_THAT(e.what(), HasSubstr("end date must be a real calendar date")) << d;
            EXPECT_THAT(e.what(), HasSubstr(d));
        }
    }
    // Both the leap day and year 9999 are accepted.
    params("run,desc,500,none,'2/29/2000','12/31/9999',evap.csv,-999,-999\n");
    EXPECT_NO_THROW(read_parameter_record(m));
}

// The run simulates the days from the start date to the end date, both
// included: one day when they are equal, none when the end comes first,
// which is refused.
TEST_F(ParamsFixture, EndDateBeforeTheStartDate) {
    params("run,desc,500,none,'3/1/2000','3/1/2000',evap.csv,-999,-999\n");
    EXPECT_NO_THROW(read_parameter_record(m));
    params("run,desc,500,none,'3/1/2000','2/29/2000',evap.csv,-999,-999\n");
    EXPECT_THAT(test::error_of<InputError>([&] { read_parameter_record(m); }),
                HasSubstr("modelparams.csv line 2: the end date 02/29/2000 is before the start date 03/01/2000: the "
                          "run would simulate no day"));
}

// The cell size is the width and spacing of the aquifer's cell faces.
TEST_F(ParamsFixture, CellSizeMustBeALength) {
    // The bound is > 0, so 0 is refused as well as a negative size.
    for (const char* size : {"0", "-500"}) {
        params(std::string("run,desc,") + size + ",none,'1/1/2000','1/2/2000',evap.csv,-999,-999\n");
        const std::string e = test::error_of<InputError>([&] { read_parameter_record(m); });
        EXPECT_THAT(e, HasSubstr("modelparams.csv line 2: column 3 (cell_size) is out of range: it must be > 0, found"))
            << size;
    }
}

// The run name starts the names of the budget files: an empty one would
// write output/_CWB1.csv.
TEST_F(ParamsFixture, EmptyRunNameEndsTheRun) {
    // A name of blanks only counts as empty, and the message shows '' for all three spellings.
    for (const char* name : {"''", "'   '", "\"\""}) {
        params(std::string(name) + ",desc,500,none,'1/1/2000','1/2/2000',evap.csv,-999,-999\n");
        EXPECT_EQ(test::error_of<InputError>([&] { read_parameter_record(m); }),
                  dir.dir() + "/modelparams.csv line 2: the run name '', which names the budget files, is empty")
            << name;
    }
}

TEST_F(ParamsFixture, MissingOrEmptyParameterRecord) {
    try {
        read_parameter_record(m);
        FAIL();
    } catch (const InputError& e) {
        EXPECT_THAT(e.what(), HasSubstr(dir.dir() + "/modelparams.csv"));
        EXPECT_THAT(e.what(), HasSubstr("not found"));
    }
    // A failed read must not leave an empty file behind.
    EXPECT_FALSE(dir.exists("modelparams.csv"));  // never created
    dir.write("modelparams.csv", kHeader);
    // A header with no second line also throws.
    EXPECT_THROW(read_parameter_record(m), InputError);
}

TEST_F(ParamsFixture, ProjectDirectoryWithoutSeparatorStillGetsSlashForTheRecord) {
    params("run,desc,500,none,'1/1/2000','1/2/2000',evap.csv,-999,-999\n");
    // Even with no trailing separator and with trailing blanks, the record is still found.
    m.project_dir = dir.path().string() + "   ";  // no separator, trailing blanks
    read_parameter_record(m);
    EXPECT_EQ(m.run_name, "run");
}

TEST_F(ParamsFixture, BuildUpTableAdvancedColumnsAreFixed) {
    dir.write("Chem_Parms.csv",
              "label,a,b,c,d,e\n"
              "'basic 1',1,2,3,4,5\n"
              "basic2,6,7,8,9,10\n"
              "basic3,11,12,13,14,15\n"
              "adv1,99,99,99,99,99\n"
              "adv2,-1,-1,-1,-1,-1\n"
              "adv3,0,0,0,0,0\n");
    read_buwo_file(m);
    // The first index is the value's position (1..5) and the second is the basic row (1..3): row
    // 3, value b is 12.
    EXPECT_EQ(m.buwo_basic(1, 1), 1.0f);
    EXPECT_EQ(m.buwo_basic(5, 1), 5.0f);
    EXPECT_EQ(m.buwo_basic(2, 3), 12.0f);
    const float adv[5] = {2.0f, 0.003f, 0.02f, 0.01f, 0.35f};
    // Whatever the advanced rows hold (99, -1, 0), each of the three columns gets the same fixed
    // five values.
    for (int col = 1; col <= 3; ++col)
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(m.buwo_adv(k, col), adv[k - 1]);

    // Only two data rows are given, so the third basic row is missing.
    dir.write("Chem_Parms.csv", "label,a,b,c,d,e\nb1,1,2,3,4,5\nb2,1,2,3,4,5\n");
    EXPECT_THROW(read_buwo_file(m), InputError);  // fewer than six lines
}

}  // namespace
}  // namespace tavo

// The bundled example's outputs, in both programs and every water-quality
// mode, against the outputs stored in tests/reference: a change of results
// shows here whichever other test it slips past. With
// TAVO_RENEW_REFERENCE_OUTPUTS set to a folder, the runs write their
// outputs there instead (tools/renew_reference_outputs.sh).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "app/reference_outputs.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;
using test::compare_files;
using test::compare_text;
using test::Files;
using test::Tolerance;

constexpr Tolerance kTolerance = test::kReferenceTolerance;

// Lines of the program's writers against the same lines of another run:
// what the comparison lets pass and what it reports, and where.
TEST(ReferenceComparison, NumbersWithinTheToleranceTextAndLayoutExactly) {
    struct Case {
        const char* reference;
        const char* run;
        const char* report;  // a part of the first difference; nullptr when they agree
    };
    const Case cases[] = {
        // The daily files' exponent form: a change in the seventh digit
        // passes, one in the fourth does not.
        {"12/25/1999 ,  0.1234567E+01,", "12/25/1999 ,  0.1234568E+01,", nullptr},
        {"12/25/1999 ,  0.1234567E+01,", "12/25/1999 ,  0.1235000E+01,",
         "line 1, column 15: reference 0.1234567E+01, this run 0.1235000E+01 (relative difference 3.5e-04)"},
        // Near zero the absolute floor holds: a budget's residual of a few
        // millionths of an inch moves with rounding; a hundredth does not.
        {"  -0.9536743E-06,", "   0.1907349E-05,", nullptr},
        {"   0.0000000E+00,", "   0.2000000E-04,", "reference 0.0000000E+00, this run 0.2000000E-04"},
        // List-style reals, right-aligned in their field, and the
        // hot-start file's doubles.
        {"        1.2517238      0.05124237", "        1.2517239      0.05124238", nullptr},
        {"       15.169539104957948", "       15.169539104957949", nullptr},
        {"        1.2517238", "        1.2449661",
         "reference 1.2517238, this run 1.2449661 (relative difference 5.4e-03)"},
        // A three-digit exponent drops its letter.
        {"  0.1234567+100,", "  0.1234568+100,", nullptr},
        // Integers, dates, names and counts are text.
        {" ncells =           28", " ncells =           29", "line 1, column 22: reference \"8\", this run \"9\""},
        {" finished : 3/ 5/2000        20.0  1", " finished : 3/ 6/2000        20.0  1", "column 16"},
        {" day       ,C_NH3-N    ,", " day       ,C_NH4-N    ,", "reference \"3-N    ,\", this run \"4-N    ,\""},
        {"  0.1000000E+01,", "            NaN,", "reference \"0.1000000E+01,\", this run \"          NaN,\""},
        // The layout: a field one character wider, a value more or fewer.
        {"  0.1500000E+02,", "   0.1500000E+02,",
         "the number's field is 15 characters wide in the reference (0.1500000E+02), 16 in this run"},
        {"  0.1500000E+02,  0.1500000E+02,", "  0.1500000E+02,", "column 17: reference \"  0.1500000E+02,\""},
        // A number in running text takes the digits it needs.
        {" the reservoir holds 1.5 ft", " the reservoir holds 1.50001 ft", nullptr},
        // Lines and line ends.
        {"a\nb\n", "a\n", "line 2, column 1: the reference has 2 lines, this run 1"},
        {"a\nb\n", "a\nb", "line 2, column 1: the last line ends with a line end in the reference only"},
    };
    for (const Case& c : cases) {
        const auto d = compare_text("f", c.reference, c.run, kTolerance);
        if (!c.report) {
            EXPECT_FALSE(d) << c.reference << " | " << c.run << "\n" << d->first;
        } else {
            ASSERT_TRUE(d) << c.reference << " | " << c.run;
            EXPECT_THAT(d->first, HasSubstr(c.report)) << c.reference << " | " << c.run;
        }
    }
}

// A file that differs in many places: the first difference, the count of
// numbers and lines that differ and where they differ most; what one run
// alone has; and the report that lists every differing file.
TEST(ReferenceComparison, ReportsEveryDifferingFileWithItsFirstAndLargestDifference) {
    const Files reference = {
        {"console.txt", " finished :12/25/1999\n"},
        {"output/rch_head.csv",
         " day       ,FLOW       ,\n12/25/1999 ,  0.1000000E+01,\n12/26/1999 ,  0.2000000E+01,\n"
         "12/27/1999 ,  0.3000000E+01,\n"},
        {"output/gone.csv", "x\n"},
        {"output/same.csv", "  0.1000000E+01,\n"},
    };
    const Files run = {
        {"console.txt", " finished :12/25/1999\n"},
        {"output/rch_head.csv",
         " day       ,FLOW       ,\n12/25/1999 ,  0.1100000E+01,\n12/26/1999 ,  0.2000000E+01,\n"
         "12/28/1999 ,  0.3600000E+01,\n"},
        {"output/new.csv", "y\n"},
        {"output/same.csv", "  0.1000000E+01,\n"},
    };
    const auto differences = compare_files(reference, run, kTolerance);
    ASSERT_EQ(differences.size(), 3u);
    EXPECT_EQ(differences[0].file, "output/gone.csv");
    EXPECT_EQ(differences[0].first, "in the reference, not written by this run");
    EXPECT_EQ(differences[1].file, "output/new.csv");
    EXPECT_EQ(differences[1].first, "written by this run, not in the reference");
    const test::FileDifference& head = differences[2];
    EXPECT_EQ(head.file, "output/rch_head.csv");
    EXPECT_EQ(head.first, "line 2, column 15: reference 0.1000000E+01, this run 0.1100000E+01 "
                          "(relative difference 9.1e-02)");
    EXPECT_EQ(head.numbers, 2);
    EXPECT_EQ(head.lines, 1);  // the date of the last line
    EXPECT_NEAR(head.largest, 0.6 / 3.6, 1e-9);
    EXPECT_EQ(head.largest_at, "line 4, column 15");

    const std::string report = test::difference_report(differences, kTolerance);
    EXPECT_THAT(report, HasSubstr("3 files differ from the reference (a number within a relative 1.0e-04 or an "
                                  "absolute 1.0e-05 of its reference counts as equal):\n"));
    EXPECT_THAT(report, HasSubstr("  output/rch_head.csv: line 2, column 15: reference 0.1000000E+01, this run "
                                  "0.1100000E+01 (relative difference 9.1e-02); in all 2 numbers and 1 line differ, "
                                  "the numbers by up to 1.7e-01 (relative, at line 4, column 15)\n"));
    EXPECT_THAT(report, HasSubstr("Differing files: output/gone.csv, output/new.csv, output/rch_head.csv\n"));
}

// A long log is stored as its line count, first and last lines and, block
// by block, each field's sum and range: a change of one value beyond the
// tolerance, of a switch or of the count of lines shows in it; rounding in
// the last digit does not.
TEST(ReferenceComparison, ReducedFormOfALongLogCatchesAChangeOfOneLine) {
    auto log = [](int lines, int changed, const char* value, const char* flag) {
        std::string s;
        for (int k = 1; k <= lines; ++k)
            s += std::string("  ") + (k == changed ? flag : "F") + "            15.0 " +
                 (k == changed ? value : "      7.9997606") + "             0.0\n";
        return s;
    };
    const std::string reference = test::reduced_form("pump_log.txt", log(10, 0, "", ""), 4);
    EXPECT_EQ(reference,
              " pump_log.txt: 10 lines; its first and last lines, then for every block of 4 lines and every field "
              "(separated by blanks or commas) the sum, the least and the greatest value (T counts 1 and F 0) or "
              "the count of other texts\n"
              " first line:   F            15.0       7.9997606             0.0\n"
              " last line:   F            15.0       7.9997606             0.0\n"
              " lines 1 to 4: 4 to 4 fields\n"
              "   field 1, 4 values:   0.000000000E+00   0.000000000E+00   0.000000000E+00\n"
              "   field 2, 4 values:   6.000000000E+01   1.500000000E+01   1.500000000E+01\n"
              "   field 3, 4 values:   3.199904240E+01   7.999760600E+00   7.999760600E+00\n"
              "   field 4, 4 values:   0.000000000E+00   0.000000000E+00   0.000000000E+00\n"
              " lines 5 to 8: 4 to 4 fields\n"
              "   field 1, 4 values:   0.000000000E+00   0.000000000E+00   0.000000000E+00\n"
              "   field 2, 4 values:   6.000000000E+01   1.500000000E+01   1.500000000E+01\n"
              "   field 3, 4 values:   3.199904240E+01   7.999760600E+00   7.999760600E+00\n"
              "   field 4, 4 values:   0.000000000E+00   0.000000000E+00   0.000000000E+00\n"
              " lines 9 to 10: 4 to 4 fields\n"
              "   field 1, 2 values:   0.000000000E+00   0.000000000E+00   0.000000000E+00\n"
              "   field 2, 2 values:   3.000000000E+01   1.500000000E+01   1.500000000E+01\n"
              "   field 3, 2 values:   1.599952120E+01   7.999760600E+00   7.999760600E+00\n"
              "   field 4, 2 values:   0.000000000E+00   0.000000000E+00   0.000000000E+00\n");
    struct Case {
        std::string run;
        const char* report;  // nullptr when the reduced forms agree
    };
    const Case cases[] = {
        {log(10, 6, "      7.9997607", "F"), nullptr},
        {log(10, 6, "      7.9987606", "F"), "line 12, column 43: reference 7.999760600E+00, this run 7.998760600E+00"},
        {log(10, 6, "      7.9997606", "T"), "line 10, column 25: reference 0.000000000E+00, this run 1.000000000E+00"},
        {log(10, 6, "      7.9997606 x", "F"), "line 9, column 21: reference \"4 fields\", this run \"5 fields\""},
        {log(11, 0, "", ""), "line 1, column 17"},
    };
    for (const Case& c : cases) {
        const auto d = compare_text("pump_log.txt.reduced", reference, test::reduced_form("pump_log.txt", c.run, 4),
                                    kTolerance);
        if (!c.report) {
            EXPECT_FALSE(d) << d->first;
        } else {
            ASSERT_TRUE(d) << c.report;
            EXPECT_THAT(d->first, HasSubstr(c.report));
        }
    }
    // Only a file above the size limit is stored reduced.
    const Files stored = test::stored_forms(
        {{"output/pump_log.txt", std::string(test::kLargestStoredFile + 1, '\n')}, {"output/small.csv", "1\n"}});
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_THAT(stored.at("output/pump_log.txt.reduced"), HasSubstr(" pump_log.txt: 1048577 lines;"));
    EXPECT_EQ(stored.at("output/small.csv"), "1\n");
}

// One run of the example: a program in a water-quality mode, and where its
// outputs are stored.
struct ReferenceRun {
    const char* program;  // folder under tests/reference
    const char* exe;
    const char* option;   // the transport option of the parameter record
    const char* mode;     // folder under the program's
};

void PrintTo(const ReferenceRun& run, std::ostream* os) { *os << run.program << ", " << run.option; }

std::vector<ReferenceRun> reference_runs() {
    struct Mode {
        const char* option;
        const char* folder;
    };
    const Mode modes[] = {{"none", "none"},
                          {"Basic", "basic"},
                          {"Advanced: Single Layer", "advanced-single-layer"},
                          {"Advanced: Multiple Layers", "advanced-multiple-layers"}};
    std::vector<ReferenceRun> runs;
    for (const auto& [program, exe] : {std::pair{"tavo", TAVO_EXE}, std::pair{"tavo-beta", TAVO_BETA_EXE}})
        for (const Mode& m : modes) runs.push_back({program, exe, m.option, m.folder});
    return runs;
}

// The example's parameter record with another transport option.
void set_transport_option(const test::TempDir& d, const std::string& option) {
    test::edit(d, "modelparams.csv", [&](std::vector<std::string>& l) {
        ASSERT_GE(l.size(), 2u);
        const std::string head = "," + l[0] + ",";
        const std::size_t at = head.find(",TransportOption,");
        ASSERT_NE(at, std::string::npos) << l[0];
        const auto column = std::count(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(at), ',');
        std::size_t b = 0;
        for (long k = 0; k < column; ++k) b = l[1].find(',', b) + 1;
        l[1].replace(b, l[1].find(',', b) - b, "'" + option + "'");
    });
}

// The console without its line on the run's threads, which says how the
// count was chosen: in a build without OpenMP from the machine's cores,
// whatever OMP_NUM_THREADS says. Every other line is the run's own.
std::string console_of_run(const std::string& out) {
    static const std::regex threads_line(R"(^ [0-9]+ threads?, (set by OMP_NUM_THREADS|chosen from ))");
    std::string kept;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = std::min(out.find('\n', at), out.size() - 1) + 1;
        const std::string line = out.substr(at, end - at);
        if (line.find(" thread") == std::string::npos || !std::regex_search(line, threads_line)) kept += line;
        at = end;
    }
    return kept;
}

class ReferenceOutputs : public ::testing::TestWithParam<ReferenceRun> {};

// The example run by the program in the mode, on one thread, in a folder of
// its own: every file it writes or changes there (its output folder, the
// working folder's check file) and its console, against the stored ones.
TEST_P(ReferenceOutputs, ExampleRunWritesTheStoredOutputs) {
    const ReferenceRun& run = GetParam();
    test::TempDir d;
    test::copy_example(d, run.exe);
    set_transport_option(d, run.option);
    const Files inputs = test::read_tree(d.path());
    const auto r = test::run_command(std::string("OMP_NUM_THREADS=1 '") + run.exe + "' ./", d.path());
    ASSERT_EQ(r.status, 0) << r.out;
    Files written;
    for (auto& [name, text] : test::read_tree(d.path())) {
        const auto input = inputs.find(name);
        if (input == inputs.end() || input->second != text) written[name] = std::move(text);
    }
    written["console.txt"] = console_of_run(r.out);
    const Files outputs = test::stored_forms(written);

    const char* renew = std::getenv("TAVO_RENEW_REFERENCE_OUTPUTS");
    const std::filesystem::path root =
        renew && *renew ? std::filesystem::path(renew) : std::filesystem::path(TAVO_SOURCE_DIR) / "tests/reference";
    const std::filesystem::path dir = root / run.program / run.mode;
    if (renew && *renew) {
        test::write_tree(dir, outputs);
        std::cout << "wrote " << outputs.size() << " files to " << dir.string() << "\n";
        return;
    }
    ASSERT_TRUE(std::filesystem::is_directory(dir))
        << "no reference outputs in " << dir.string()
        << ": write them with tools/renew_reference_outputs.sh BUILD_FOLDER (docs/testing.md)";
    const auto differences = compare_files(test::read_tree(dir), outputs, kTolerance);
    EXPECT_TRUE(differences.empty())
        << "The example run by " << run.program << " (" << run.option << ") against " << dir.string() << ":\n"
        << test::difference_report(differences, kTolerance)
        << "If the change of results is intended, renew the references with tools/renew_reference_outputs.sh "
           "BUILD_FOLDER and name the changed files in the commit message (docs/testing.md).";
}

INSTANTIATE_TEST_SUITE_P(BothProgramsEveryMode, ReferenceOutputs, ::testing::ValuesIn(reference_runs()),
                         [](const ::testing::TestParamInfo<ReferenceRun>& info) {
                             std::string name = std::string(info.param.program) + "_" + info.param.mode;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace tavo

// The loops that run on several threads give every output file byte for
// byte as one thread does: the bundled example and a few days of the large
// generated basin, at 1, 2 and 8 threads and at the count the run chooses
// itself, in both programs. The console differs only in its line about the
// threads, which says how the count was found.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "large_basin.h"
#include "test_support.h"

namespace tavo {
namespace {

using Outputs = std::map<std::string, std::string>;

// The run chooses its own thread count.
constexpr int kDefault = 0;

// Runs the project in `d` with `program` on `threads` threads (kDefault:
// OMP_NUM_THREADS not set); returns every file the run wrote and its
// console without the line about the threads, which must say how the count
// was found.
Outputs run_on_threads(const test::TempDir& d, const std::string& program, int threads) {
    std::filesystem::remove_all(d.path() / "output");
    std::filesystem::create_directory(d.path() / "output");
    std::filesystem::remove(d.path() / "check_stage_and_conc.csv");
    // Other tests run beside this one: threads that wait by sleeping leave
    // the cores to them (waiting never changes a result).
    const std::string count =
        threads == kDefault ? "env -u OMP_NUM_THREADS" : "OMP_NUM_THREADS=" + std::to_string(threads);
    const auto r = test::run_command(count + " OMP_WAIT_POLICY=passive '" + program + "' ./", d.path());
    EXPECT_EQ(r.status, 0) << r.out.substr(0, 4000);
    Outputs files = test::outputs_of(d);
    std::string console;
    int thread_lines = 0;
    for (const std::string& line : test::lines_of(r.out)) {
        const bool about_threads = line.find(" thread") != std::string::npos &&
                                   line.find(threads == kDefault ? ", chosen from " : ", set by OMP_NUM_THREADS") !=
                                       std::string::npos;
        if (about_threads) {
            ++thread_lines;
            continue;
        }
        console += line + '\n';
    }
    EXPECT_EQ(thread_lines, 1) << r.out.substr(0, 4000);
    files["console"] = console;
    return files;
}

void expect_identical(const Outputs& one, const Outputs& many, int threads) {
    ASSERT_EQ(one.size(), many.size()) << threads << " threads";
    for (const auto& [name, contents] : one) {
        const auto it = many.find(name);
        ASSERT_NE(it, many.end()) << name << " missing at " << threads << " threads";
        // Compared whole, not line by line: a failure prints only the name.
        EXPECT_TRUE(it->second == contents) << name << " differs at " << threads << " threads";
    }
}

class ThreadedExample : public ::testing::TestWithParam<const char*> {};

TEST_P(ThreadedExample, EveryOutputAsOnOneThread) {
    test::TempDir d;
    test::copy_example(d, GetParam());
    const Outputs one = run_on_threads(d, GetParam(), 1);
    for (int threads : {2, 8, kDefault}) expect_identical(one, run_on_threads(d, GetParam(), threads), threads);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ThreadedExample, ::testing::Values(TAVO_EXE, TAVO_BETA_EXE));

// Three days carry the second day's storm through the network; the checked
// builds run one, which still takes every parallel loop through a whole day.
#ifdef TAVO_BOUNDS_CHECK
constexpr int kLargeBasinDays = 1;
#else
constexpr int kLargeBasinDays = 3;
#endif

class ThreadedLargeBasin : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(ThreadedLargeBasin, EveryOutputAsOnOneThread) {
    const auto [program, mode] = GetParam();
    test::TempDir d;
    bench::write_large_basin(d.path(),
                             {.days = kLargeBasinDays, .transport_option = mode, .beta_series = std::string(program) == TAVO_BETA_EXE});
    const Outputs one = run_on_threads(d, program, 1);
    for (int threads : {2, 8, kDefault}) expect_identical(one, run_on_threads(d, program, threads), threads);
}

INSTANTIATE_TEST_SUITE_P(BothProgramsEachKindOfQuality, ThreadedLargeBasin,
                         ::testing::Combine(::testing::Values(TAVO_EXE, TAVO_BETA_EXE),
                                            ::testing::Values("none", "Basic", "Advanced: Multiple Layers")),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param)) == TAVO_EXE ? "Tavo" : "TavoBeta";
                             for (char c : std::string(std::get<1>(info.param)))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

}  // namespace
}  // namespace tavo

// The code map of docs/architecture.md against the source: every file under
// src/ opens with a comment saying what it holds and is named on the page,
// the page names no file that is gone, and no routine declared under src/
// is called only from the tests or the benchmarks (tools/unused_routines.py).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "test_support.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

const fs::path kSource{TAVO_SOURCE_DIR};

// Every .h and .cpp file under src/, as "src/<folder>/<name>".
std::set<std::string> source_files() {
    std::set<std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kSource / "src")) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            files.insert(fs::relative(e.path(), kSource).generic_string());
    }
    return files;
}

TEST(ArchitecturePage, EverySourceFileOpensWithWhatItHolds) {
    for (const std::string& f : source_files()) {
        const std::string text = test::read_file(kSource / f);
        EXPECT_EQ(text.rfind("// ", 0), 0u) << f << " does not open with a comment";
    }
}

// The page's list of files: a bullet "- `src/<folder>/`:" followed by the
// folder's file names in backquotes, up to the next bullet.
std::set<std::string> listed_files(const std::string& page) {
    std::set<std::string> files;
    const std::size_t start = page.find("\n## Files\n");
    if (start == std::string::npos) return files;
    const std::string section = page.substr(start);
    const std::regex bullet(R"(\n- `(src/[a-z]+/)`:([^]*?)(?=\n- |\n## |$))");
    const std::regex name("`([A-Za-z0-9_]+\\.(h|cpp))`");
    for (auto b = std::sregex_iterator(section.begin(), section.end(), bullet); b != std::sregex_iterator(); ++b) {
        const std::string folder = (*b)[1];
        const std::string names = (*b)[2];
        for (auto n = std::sregex_iterator(names.begin(), names.end(), name); n != std::sregex_iterator(); ++n)
            files.insert(folder + (*n)[1].str());
    }
    return files;
}

TEST(ArchitecturePage, NamesEverySourceFileAndNoOther) {
    const std::set<std::string> listed = listed_files(test::read_file(kSource / "docs/architecture.md"));
    ASSERT_FALSE(listed.empty()) << "docs/architecture.md has no list of files";
    for (const std::string& f : source_files()) EXPECT_TRUE(listed.count(f)) << f << " is not on the page";
    const std::set<std::string> present = source_files();
    for (const std::string& f : listed) EXPECT_TRUE(present.count(f)) << f << " is on the page but not in src/";
}

// Code that only tests call is code the run does not execute: its tests
// prove nothing about a run.
TEST(ArchitecturePage, NoRoutineIsCalledOnlyFromTestsOrBenchmarks) {
    if (test::run_command("command -v python3", kSource).status != 0) GTEST_SKIP() << "python3 is not installed";
    const test::CommandResult r = test::run_command("python3 tools/unused_routines.py", kSource);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_THAT(r.out, ::testing::HasSubstr("0 called only from tests/ or bench/, 0 from nowhere"));
}

}  // namespace
}  // namespace tavo

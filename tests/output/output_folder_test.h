// Scratch projects with an output folder, for the tests of the daily
// writers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/model.h"
#include "test_support.h"

namespace tavo::test {

// The file names in a folder, sorted.
inline std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(folder)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

// A model on a fresh scratch project whose output folder exists, its
// console captured.
struct OutputProject {
    TempDir dir;
    std::ostringstream out;
    Model m;
    explicit OutputProject(Behaviours b = tavo_behaviours()) : m(b, out) {
        m.project_dir = dir.dir();
        std::filesystem::create_directory(dir.path() / "output");
    }
    bool output_empty() const { return std::filesystem::is_empty(dir.path() / "output"); }
};

// The same as a fixture, with the files the writers left.
struct OutputFolderTest : ProjectTest {
    void SetUp() override { std::filesystem::create_directory(dir.path() / "output"); }
    // Closes the files (as the end of the run does) and reads one.
    std::vector<std::string> file(const std::string& name) {
        m.daily_files.clear();
        return lines_of(dir.read("output/" + name));
    }
    std::vector<std::string> output_files() const { return files_in(dir.path() / "output"); }

    // After a run of the three days 01/01 to 01/03/2000 and a resumed run of
    // the next two, with header `header`: the file `carried` was there when
    // the run resumed and goes on after its third day; `started` was not
    // and holds the header and the resumed days.
    void expect_resumed(const std::string& carried, const std::string& started, const std::string& header) {
        const auto a = file(carried);
        ASSERT_EQ(a.size(), 6u);
        EXPECT_EQ(a[0], header);
        EXPECT_EQ(a[3].substr(0, 12), "01/03/2000 ,");
        EXPECT_EQ(a[4].substr(0, 12), "01/04/2000 ,");
        const auto b = file(started);
        ASSERT_EQ(b.size(), 3u);
        EXPECT_EQ(b[0], header);
        EXPECT_EQ(b[1].substr(0, 12), "01/04/2000 ,");
    }
};

}  // namespace tavo::test

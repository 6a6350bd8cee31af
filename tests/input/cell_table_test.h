// Shared by the tests of the two cell tables.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/model.h"
#include "test_support.h"

namespace tavo::test {

inline const char* kCellTableHeader = "I,J,Id,Zone,Name,Slope,Length,Feature,Flag,Values\n";

// The column fixture: every value column c holds 10 c, so value n (column
// n + 9) holds 10 (n + 9).
inline float column_value(int n) { return 10.0f * static_cast<float>(n + 9); }
inline std::vector<double> column_values(int count) {
    std::vector<double> v;
    for (int n = 1; n <= count; ++n) v.push_back(column_value(n));
    return v;
}

// A scratch project and a model of either build (parameter true: the
// earlier build).
class CellTableBuild : public ::testing::TestWithParam<bool> {
protected:
    TempDir dir;
    std::ostringstream out;
    Model m{GetParam() ? beta_behaviours() : tavo_behaviours(), out};
    void SetUp() override { m.project_dir = dir.dir(); }
    bool beta() const { return GetParam(); }
    void write_table(const char* name, const std::string& records) const {
        dir.write(name, kCellTableHeader + records);
    }
};

}  // namespace tavo::test

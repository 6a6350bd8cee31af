// The ranges docs/hotstart.md gives the values of the hot-start file
// against the ones the reader holds them to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "input/input.h"
#include "test_support.h"

namespace tavo {
namespace {

// The rows "| values | range |" of the table under the heading "What it
// refuses": the values cell and the range cell.
std::vector<std::pair<std::string, std::string>> range_rows(const std::string& page) {
    std::vector<std::pair<std::string, std::string>> rows;
    bool in_section = false;
    for (const std::string& line : test::lines_of(page)) {
        if (line.rfind("#", 0) == 0) in_section = line == "## What it refuses";
        if (!in_section || line.rfind("| ", 0) != 0) continue;
        const std::size_t bar = line.find(" | ", 2);
        if (bar == std::string::npos) continue;
        rows.emplace_back(line.substr(2, bar - 2), line.substr(bar + 3));
    }
    return rows;
}

// Every value the reader holds to be not negative is named in a row whose
// range is ">= 0"; the head and the infiltration index have rows of their
// own.
TEST(HotStartPage, RangeTableNamesEveryValueTheReaderHolds) {
    const auto rows = range_rows(test::read_file(std::string(TAVO_SOURCE_DIR) + "/docs/hotstart.md"));
    ASSERT_FALSE(rows.empty()) << "docs/hotstart.md has no range table under \"What it refuses\"";
    auto row_of = [&](const std::string& label) -> const std::pair<std::string, std::string>* {
        for (const auto& r : rows)
            if (r.first.find("`" + label + "`") != std::string::npos) return &r;
        return nullptr;
    };
    for (const HotstartNotNegative& n : kHotstartNotNegative) {
        const auto* r = row_of(n.label);
        ASSERT_NE(r, nullptr) << n.label << " is in no row of the range table";
        EXPECT_EQ(r->second.rfind(">= 0", 0), 0u) << n.label << ": " << r->second;
    }
    ASSERT_NE(row_of("gwhgt"), nullptr);
    EXPECT_THAT(row_of("gwhgt")->second, ::testing::HasSubstr("within the aquifer's thickness"));
    ASSERT_NE(row_of("infil_index"), nullptr);
    EXPECT_THAT(row_of("infil_index")->second, ::testing::HasSubstr("column 17 of `CellData_1.csv`"));
}

}  // namespace
}  // namespace tavo

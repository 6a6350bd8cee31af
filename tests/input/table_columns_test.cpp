// The ranges of the tables' columns: how the docs word them, and that the
// readers hold every record to them.
#include "input/table_columns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/format.h"
#include "core/model.h"
#include "input/input.h"
#include "input/input_tables.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

// The wording the docs show and the messages repeat: bounds, where they
// apply, and what the note adds.
TEST(ColumnRanges, Wording) {
    const struct {
        Column column;
        const char* text;
    } cases[] = {
        {number_column(3, "a", at_least(0)), ">= 0"},
        {number_column(3, "a", above(0)), "> 0"},
        {number_column(3, "a", below(8)).in(Scope::cold_start), "< 8 (runs without `hotstart.txt`)"},
        {number_column(3, "a", within(0, 100)).in(Scope::irrigated), "0 to 100 (irrigated cells)"},
        {number_column(3, "a", above(0).and_at_most(1)), "> 0 and <= 1"},
        {number_column(3, "a", at_least(0).and_below(1)), ">= 0 and < 1"},
        {number_column(3, "a", within(0.5, 2.5)), "0.5 to 2.5"},
        {number_column(3, "a", above(0)).where_not_zero(2).in(Scope::advanced), "> 0 where column 2 is not 0 (advanced runs)"},
        {number_column(3, "a", at_least(0)).for_types({3, 5, 6}), ">= 0 (types 3, 5, 6)"},
        {number_column(3, "a", at_least(0)).noting("0 closes it"), ">= 0 (0 closes it)"},
        // Without bounds the column takes any value wherever it stands.
        {number_column(3, "a").in(Scope::advanced).noting("not used"), "any number (not used)"},
        {integer_column(3, "a"), "any integer"},
        {text_column(3, "a"), "any text"},
        {integer_column(3, "a", rule("1 to the number of reaches")), "1 to the number of reaches"},
    };
    for (const auto& c : cases) EXPECT_EQ(range_text(c.column), c.text);
}

// The value just outside a column's bounds.
std::string outside(const Column& c) {
    const Range& r = c.range;
    const double v = r.has_lo ? (r.lo_open ? r.lo : r.lo - 1.0) : (r.hi_open ? r.hi : r.hi + 1.0);
    if (c.kind == ValueKind::integer) return std::to_string(static_cast<int>(v));
    return shortest(v);
}

// Value n (from 1) of a comma-separated line becomes v.
void set_value(std::string& line, int n, const std::string& v) {
    std::size_t b = 0;
    for (int k = 1; k < n; ++k) b = line.find(',', b) + 1;
    const std::size_t e = line.find(',', b);
    line.replace(b, e == std::string::npos ? std::string::npos : e - b, v);
}

// Every bounded range of every table is held against the records: for each
// column, a value just outside its bounds in one record of the bundled
// example ends the start-up naming the file, the line, the column and the
// value. Ranges of advanced runs are tried in a two-layer advanced run, the
// others in the example's basic run; a column whose range applies to some
// records only (canal cells, one outlet type, a rate that is not 0) is
// tried record by record until one is refused.
TEST(ColumnRanges, EveryBoundedRangeIsHeldAgainstTheExampleTables) {
    test::TempDir base;
    test::copy_example(base, TAVO_EXE);
    test::InFolder in(base.path());
    const std::string basic_params = base.read("modelparams.csv");
    std::string advanced_params = basic_params;
    advanced_params.replace(advanced_params.find("'Basic'"), 7, "'Advanced: Multiple Layers'");

    int tried = 0;
    for (const TableLayout& t : kTableLayouts) {
        if (!base.exists(t.name)) continue;  // the polygons' cell lists hold no bounded column
        const std::string original = base.read(t.name);
        const std::vector<std::string> lines = test::lines_of(original);
        for (const Column& c : t.columns) {
            if (!c.range.bounded()) continue;
            ++tried;
            const bool advanced = c.scope == Scope::advanced || c.scope == Scope::two_layer ||
                                  c.scope == Scope::canal_kinetics;
            const std::string what = column_text(t, c.first);
            std::string refused, other;
            for (std::size_t k = 1; k < lines.size() && refused.empty(); ++k) {
                if (lines[k].empty()) continue;
                base.write("modelparams.csv", advanced ? advanced_params : basic_params);
                std::vector<std::string> changed = lines;
                set_value(changed[k], c.first, outside(c));
                std::string text;
                for (const std::string& l : changed) text += l + "\n";
                base.write(t.name, text);
                std::ostringstream out;
                Model m{tavo_behaviours(), out};
                m.project_dir = base.dir();
                const std::string e = test::error_of<InputError>([&] { read_data(m); });
                base.write(t.name, original);
                base.write("modelparams.csv", basic_params);
                if (e.find(what + " is out of range") != std::string::npos)
                    refused = e;
                else if (e != "no error" && other.empty())
                    other = e;
            }
            if (refused.empty()) {
                ADD_FAILURE() << t.name << " " << what << ": no record of the example refuses " << outside(c)
                              << (other.empty() ? "" : "; another error came first: " + other);
                continue;
            }
            EXPECT_THAT(refused, HasSubstr(std::string(t.name) + " line ")) << what;
            EXPECT_THAT(refused, HasSubstr("it must be " + range_text(c) + ", found ")) << what;
        }
    }
    EXPECT_GT(tried, 100);
}

}  // namespace
}  // namespace tavo

// The code map of docs/architecture.md against the source: every file under
// src/ opens with a comment saying what it holds and is named on the page,
// the page names no file that is gone, the page's tables of the start-up,
// the day, the half-hour step and the end of the run list the driver's
// calls in the driver's order, and no routine declared under src/ is called
// only from the tests or the benchmarks (tools/unused_routines.py).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// ---- the driver's calls against the page's tables ------------------------

// A call of the driver: the routine and the line of src/run/tavo_main.cpp
// that makes it.
struct Call {
    std::string name;
    int line = 0;
};
using Calls = std::vector<Call>;

// The driver's functions of the model (those whose first parameter is
// `Model& m`), each with the calls its body makes with the model as their
// first argument, in order. A body ends at the first line that is a
// closing brace alone.
std::map<std::string, Calls> driver_functions(const std::string& source) {
    static const std::regex head(R"(^(?:void|bool|int) ([a-z_][a-z0-9_]*)\(Model& m[^)]*\) \{$)");
    static const std::regex call(R"(\b([a-z_][a-z0-9_]*)\(m[,)])");
    std::map<std::string, Calls> functions;
    std::string current;
    const std::vector<std::string> lines = test::lines_of(source);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string& l = lines[k];
        std::smatch h;
        if (current.empty()) {
            if (std::regex_match(l, h, head)) functions[current = h[1]];
            continue;
        }
        if (l == "}") {
            current.clear();
            continue;
        }
        for (auto c = std::sregex_iterator(l.begin(), l.end(), call); c != std::sregex_iterator(); ++c)
            functions[current].push_back({(*c)[1], static_cast<int>(k) + 1});
    }
    return functions;
}

// The calls of the driver's function `name`, those of the driver's own
// functions replaced by their calls, except for the functions in `keep`.
void expand(const std::map<std::string, Calls>& functions, const std::string& name, const std::set<std::string>& keep,
            Calls& out, int depth = 0) {
    if (depth > 10) return;  // a driver that calls itself is no list of calls
    for (const Call& c : functions.at(name)) {
        if (functions.count(c.name) && !keep.count(c.name))
            expand(functions, c.name, keep, out, depth + 1);
        else
            out.push_back(c);
    }
}

// The driver's calls by part of the run, as the page's tables list them:
// what `run` calls before the day loop (the start-up), the day (its
// half-hour steps as one call, `substep`), the half-hour step, and what
// `run` calls after the day loop (the end of the run).
struct DriverParts {
    Calls start_up, day, substep, end_of_run;
};

DriverParts driver_parts(const std::string& source) {
    const std::map<std::string, Calls> f = driver_functions(source);
    DriverParts parts;
    if (!f.count("run") || !f.count("day_loop") || !f.count("substep")) return parts;
    bool after_days = false;
    for (const Call& c : f.at("run")) {
        if (c.name == "day_loop") {
            after_days = true;
            continue;
        }
        Calls& part = after_days ? parts.end_of_run : parts.start_up;
        if (f.count(c.name))
            expand(f, c.name, {}, part);
        else
            part.push_back(c);
    }
    expand(f, "day_loop", {"substep"}, parts.day);
    expand(f, "substep", {}, parts.substep);
    return parts;
}

// The text with every part in parentheses left out (nested ones too).
std::string outside_parentheses(const std::string& text) {
    std::string out;
    int depth = 0;
    for (char ch : text) {
        if (ch == '(') ++depth;
        if (depth == 0) out += ch;
        if (ch == ')' && depth > 0) --depth;
    }
    return out;
}

// The routines that the table after the line `heading` of the page names,
// row by row: the names in backquotes in its second column, outside
// parentheses (in which the page says what a call does in turn).
std::vector<std::string> table_routines(const std::string& page, const std::string& heading) {
    std::vector<std::string> names;
    const std::vector<std::string> lines = test::lines_of(page);
    std::size_t k = 0;
    while (k < lines.size() && lines[k] != heading) ++k;
    while (k < lines.size() && lines[k].rfind("|", 0) != 0) ++k;
    static const std::regex name("`([a-z_][a-z0-9_]*)`");
    for (k += 2; k < lines.size() && lines[k].rfind("|", 0) == 0; ++k) {
        std::vector<std::string> cells;
        std::stringstream row(lines[k]);
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
        if (cells.size() < 3) continue;
        const std::string routines = outside_parentheses(cells[2]);
        for (auto n = std::sregex_iterator(routines.begin(), routines.end(), name); n != std::sregex_iterator(); ++n)
            names.push_back((*n)[1]);
    }
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

// What differs between the driver's calls of a part of the run and the
// routines of its table on the page, in words; empty when they agree.
std::string difference(const std::string& table, const Calls& driver, const std::vector<std::string>& page) {
    std::vector<std::string> called;
    for (const Call& c : driver) called.push_back(c.name);
    if (called == page) return {};
    std::size_t k = 0;
    while (k < called.size() && k < page.size() && called[k] == page[k]) ++k;
    std::string s = "the table of " + table + " on docs/architecture.md and the driver's calls differ at call " +
                    std::to_string(k + 1) + ": ";
    s += k < called.size() ? "the driver calls " + called[k] + " (src/run/tavo_main.cpp line " +
                                 std::to_string(driver[k].line) + ")"
                           : "the driver makes no further call";
    s += k < page.size() ? ", the table names " + page[k] : ", the table names no further routine";
    std::map<std::string, int> count;
    for (const std::string& n : called) ++count[n];
    for (const std::string& n : page) --count[n];
    bool same_calls = true;
    for (const auto& [n, c] : count) {
        if (c > 0) s += "; the driver calls " + n + ", which the table does not name";
        if (c < 0) s += "; the table names " + n + ", which the driver does not call";
        same_calls = same_calls && c == 0;
    }
    if (same_calls) s += "; the same calls in another order: a call has moved";
    return s + ".\n  driver: " + joined(called) + "\n  page:   " + joined(page);
}

// The headings of the page's tables of the run, by part.
constexpr const char* kStartUpTable = "### Start-up (`start_up`, then `choose_run_threads`)";
constexpr const char* kDayTable = "### The day (`day_loop`, `run_day`)";
constexpr const char* kSubstepTable = "## The passes of a half-hour step";
constexpr const char* kEndTable = "### End of the run (`end_of_run`)";

// Each table of the run on the page lists the driver's calls of its part
// in the driver's order: a call added to, removed from or moved in the
// driver fails here, naming the call, until the page follows.
TEST(ArchitecturePage, RunTablesListTheDriversCallsInOrder) {
    const DriverParts d = driver_parts(test::read_file(kSource / "src/run/tavo_main.cpp"));
    const std::string page = test::read_file(kSource / "docs/architecture.md");
    const struct {
        const char* part;
        const char* heading;
        const Calls& calls;
        std::size_t at_least;  // the driver's calls today, less a few: a parse that finds none fails
    } parts[] = {
        {"the start-up", kStartUpTable, d.start_up, 30},
        {"the day", kDayTable, d.day, 15},
        {"the half-hour step", kSubstepTable, d.substep, 12},
        {"the end of the run", kEndTable, d.end_of_run, 3},
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(p.part);
        EXPECT_GE(p.calls.size(), p.at_least) << "src/run/tavo_main.cpp no longer reads as a list of calls";
        const std::string differs = difference(p.part, p.calls, table_routines(page, p.heading));
        EXPECT_TRUE(differs.empty()) << differs;
    }
}

// The comparison itself, on a small driver and page: a call added, removed
// or moved is named, with its line.
TEST(ArchitecturePage, DriverComparisonNamesTheCallThatDiffers) {
    const std::string driver =
        "void start_up(Model& m) {\n"
        "    read_things(m);\n"
        "    if (m.flag) open_things(m, 2);\n"
        "}\n"
        "void substep(Model& m, int h, int s) {\n"
        "    timed(clock, Phase::land_step, [&] { land_step(m, h); });\n"
        "    route(m);\n"
        "}\n"
        "void run_day(Model& m) {\n"
        "    for (int h = 1; h <= 24; ++h) substep(m, h, 1);\n"
        "    write_lines(m);\n"
        "}\n"
        "void day_loop(Model& m) {\n"
        "    for (int d = 1; d <= 3; ++d) run_day(m);\n"
        "}\n"
        "int run(Model& m, int argc, const char* const* argv) {\n"
        "    timed(m.phase_times, Phase::start_up, [&] { start_up(m); });\n"
        "    day_loop(m);\n"
        "    write_budgets(m);\n"
        "}\n";
    const DriverParts d = driver_parts(driver);
    auto names = [](const Calls& c) {
        std::vector<std::string> n;
        for (const Call& x : c) n.push_back(x.name);
        return n;
    };
    EXPECT_EQ(joined(names(d.start_up)), "read_things, open_things");
    EXPECT_EQ(joined(names(d.day)), "substep, write_lines");
    EXPECT_EQ(joined(names(d.substep)), "land_step, route");
    EXPECT_EQ(joined(names(d.end_of_run)), "write_budgets");

    const std::string page =
        "## The step\n\n| phase | routine | reads |\n|---|---|---|\n"
        "| land | `land_step` (`land.cpp`; per cell `pervious_cell`) | `rain` |\n"
        "| routing | `route` | - |\n";
    EXPECT_EQ(difference("the step", d.substep, table_routines(page, "## The step")), "");
    const struct {
        const char* page_rows;
        const char* message;
    } cases[] = {
        {"| routing | `route` | - |\n",
         "the table of the step on docs/architecture.md and the driver's calls differ at call 1: the driver calls "
         "land_step (src/run/tavo_main.cpp line 6), the table names route; the driver calls land_step, which the "
         "table does not name.\n  driver: land_step, route\n  page:   route"},
        {"| land | `land_step` | - |\n| routing | `route`, `settle` | - |\n",
         "the table of the step on docs/architecture.md and the driver's calls differ at call 3: the driver makes "
         "no further call, the table names settle; the table names settle, which the driver does not call.\n"
         "  driver: land_step, route\n  page:   land_step, route, settle"},
        {"| routing | `route` | - |\n| land | `land_step` | - |\n",
         "the table of the step on docs/architecture.md and the driver's calls differ at call 1: the driver calls "
         "land_step (src/run/tavo_main.cpp line 6), the table names route; the same calls in another order: a call "
         "has moved.\n  driver: land_step, route\n  page:   route, land_step"},
    };
    for (const auto& c : cases) {
        const std::string other = std::string("## The step\n\n| phase | routine | reads |\n|---|---|---|\n") + c.page_rows;
        EXPECT_EQ(difference("the step", d.substep, table_routines(other, "## The step")), c.message);
    }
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

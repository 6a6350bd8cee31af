// The exit-status table of the documentation against the program's own
// list, which its usage text (--help) prints: the same statuses in the same
// order, each with the same words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "test_support.h"

namespace tavo {
namespace {

using Rows = std::vector<std::pair<int, std::string>>;

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The text of a table cell as the console shows it: without code marks
// (`output`), a link [text](target) reduced to its text.
std::string plain(std::string s) {
    std::erase(s, '`');
    for (auto open = s.find('['); open != std::string::npos; open = s.find('[', open)) {
        const auto close = s.find("](", open);
        const auto end = close == std::string::npos ? close : s.find(')', close);
        if (end == std::string::npos) break;
        s = s.substr(0, open) + s.substr(open + 1, close - open - 1) + s.substr(end + 1);
    }
    return s;
}

// The rows "| status | meaning |" of every table under a heading that names
// the exit statuses, as the console shows them.
std::vector<Rows> exit_status_tables(const std::string& text) {
    std::vector<Rows> tables;
    bool in_section = false;
    for (const std::string& line : test::lines_of(text)) {
        if (line.rfind("#", 0) == 0) {
            in_section = line.find("Exit status") != std::string::npos;
            if (in_section) tables.emplace_back();
            continue;
        }
        if (!in_section || line.rfind("| ", 0) != 0) continue;
        const auto bar = line.find(" | ");
        const std::string status = trimmed(line.substr(2, bar - 2));
        if (bar == std::string::npos || status.empty() || status.find_first_not_of("0123456789") != std::string::npos)
            continue;  // the header and its rule
        std::string meaning = line.substr(bar + 3);
        meaning = trimmed(meaning.substr(0, meaning.rfind('|')));
        tables.back().emplace_back(std::stoi(status), plain(meaning));
    }
    return tables;
}

TEST(Docs, ExitStatusTableIsTheProgramsOwn) {
    Rows own;
    for (const ExitStatusMeaning& e : kExitStatusMeanings) own.emplace_back(e.status, e.meaning);
    std::vector<std::filesystem::path> pages = {std::filesystem::path(TAVO_SOURCE_DIR) / "README.md"};
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TAVO_SOURCE_DIR) / "docs"))
        if (entry.path().extension() == ".md") pages.push_back(entry.path());
    int found = 0;
    for (const auto& page : pages)
        for (const Rows& table : exit_status_tables(test::read_file(page))) {
            ++found;
            EXPECT_EQ(table, own) << page;
        }
    EXPECT_GE(found, 1) << "no table of exit statuses in README.md or docs/";
}

}  // namespace
}  // namespace tavo

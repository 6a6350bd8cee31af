// The README and the pages of docs/ as a whole: the README stays a short
// front page that leads to every page, and every link between them leads to
// a file that exists and, where it names a section, to a heading of that
// file.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = TAVO_SOURCE_DIR;

// A link of a page: its target as written and the line it stands on.
struct Link {
    std::string target;
    int line = 0;
};

// The inline links [text](target) of a page, outside its code blocks and
// code spans.
std::vector<Link> links_of(const std::string& page) {
    std::vector<Link> links;
    bool fenced = false;
    int number = 0;
    for (const std::string& line : test::lines_of(page)) {
        ++number;
        if (line.rfind("```", 0) == 0) {
            fenced = !fenced;
            continue;
        }
        if (fenced) continue;
        bool code = false;
        for (std::size_t k = 0; k < line.size(); ++k) {
            if (line[k] == '`') code = !code;
            if (code || line.compare(k, 2, "](") != 0) continue;
            const auto end = line.find(')', k + 2);
            if (end == std::string::npos) continue;
            links.push_back({line.substr(k + 2, end - k - 2), number});
            k = end;
        }
    }
    return links;
}

// The anchor a heading gets: lower case, letters, digits, '-' and '_' kept,
// blanks turned into '-', everything else dropped; a second heading of the
// same text gets "-1", a third "-2".
std::set<std::string> anchors_of(const std::string& page) {
    std::set<std::string> anchors;
    std::map<std::string, int> seen;
    bool fenced = false;
    for (const std::string& line : test::lines_of(page)) {
        if (line.rfind("```", 0) == 0) fenced = !fenced;
        if (fenced || line.rfind("#", 0) != 0) continue;
        const auto text = line.find_first_not_of('#');
        if (text == std::string::npos || line[text] != ' ') continue;
        std::string slug;
        for (char c : line.substr(text + 1)) {
            const auto u = static_cast<unsigned char>(c);
            if (std::isalnum(u) || c == '-' || c == '_') slug += static_cast<char>(std::tolower(u));
            else if (c == ' ') slug += '-';
        }
        const int n = seen[slug]++;
        anchors.insert(n == 0 ? slug : slug + "-" + std::to_string(n));
    }
    return anchors;
}

std::vector<fs::path> pages() {
    std::vector<fs::path> p = {kSource / "README.md"};
    for (const auto& e : fs::directory_iterator(kSource / "docs"))
        if (e.path().extension() == ".md") p.push_back(e.path());
    return p;
}

TEST(Docs, ReadmeIsShortAndLinksEveryPage) {
    const fs::path readme = kSource / "README.md";
    EXPECT_LT(fs::file_size(readme), 8u * 1024u) << "README.md holds what a front page holds; the manual is docs/";
    std::set<fs::path> linked;
    for (const Link& l : links_of(test::read_file(readme)))
        linked.insert(fs::weakly_canonical(kSource / l.target.substr(0, l.target.find('#'))));
    for (const auto& e : fs::directory_iterator(kSource / "docs"))
        EXPECT_TRUE(linked.count(fs::weakly_canonical(e.path())))
            << "README.md has no link to docs/" << e.path().filename().string();
}

TEST(Docs, EveryRelativeLinkLeadsToAFileAndSection) {
    std::map<fs::path, std::set<std::string>> anchors;
    auto anchors_in = [&](const fs::path& p) -> const std::set<std::string>& {
        const fs::path key = fs::weakly_canonical(p);
        if (!anchors.count(key)) anchors[key] = anchors_of(test::read_file(key));
        return anchors[key];
    };
    int checked = 0;
    for (const fs::path& page : pages()) {
        for (const Link& l : links_of(test::read_file(page))) {
            if (l.target.find("://") != std::string::npos || l.target.rfind("mailto:", 0) == 0) continue;
            const std::string where = page.filename().string() + " line " + std::to_string(l.line) + ": " + l.target;
            const auto hash = l.target.find('#');
            const std::string file = l.target.substr(0, hash);
            const fs::path target = file.empty() ? page : page.parent_path() / file;
            ++checked;
            if (!fs::exists(target)) {
                ADD_FAILURE() << where << " leads to no file";
                continue;
            }
            if (hash != std::string::npos && target.extension() == ".md") {
                EXPECT_TRUE(anchors_in(target).count(l.target.substr(hash + 1)))
                    << where << " names no heading of " << target.filename().string();
            }
        }
    }
    EXPECT_GT(checked, 20);
}

// The heading anchors as the pages link them.
TEST(Docs, AnchorsFollowTheHeadings) {
    const auto a = anchors_of(
        "# Run output\n## `output/cell_<label>.csv`\n### Reading the daily files\n```\n# not a heading\n```\n"
        "## `hotstart.txt`\n## Notes\n## Notes\n#hashtag\n");
    EXPECT_EQ(a, (std::set<std::string>{"run-output", "outputcell_labelcsv", "reading-the-daily-files",
                                        "hotstarttxt", "notes", "notes-1"}));
}

}  // namespace
}  // namespace tavo

// Structures hung on links, the structure check file, the reach geometry
// completed at start-up, and links from the outfall.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "core/errors.h"
#include "core/model.h"
#include "input/input.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

// Reaches read from their tables, and the links given. Reaches 1 and 2 have
// their own geometry; any further ones are 100 ft by 10 ft.
struct Segments : test::ProjectTest {
    void read(const std::string& links, int nreach = 2) {
        dir.write("output/.keep", "");
        std::string reaches = "Header\n";
        // reach, length, width, Manning n (columns 2, 3, 11 and 13)
        struct Row {
            int reach;
            std::string length, width, manning;
        };
        std::vector<Row> rows = {{1, "1000", "25", "1.49"}, {2, "600", "12", "2.98"}};
        for (int r = 3; r <= nreach; ++r) rows.push_back({r, "100", "10", "0.03"});
        for (const Row& r : rows) {
            for (int c = 1; c <= 63; ++c) {
                if (c > 1) reaches += ',';
                reaches += c == 2    ? std::to_string(r.reach)
                           : c == 3  ? r.length
                           : c == 11 ? r.width
                           : c == 13 ? r.manning
                                     : "0";
            }
            reaches += '\n';
        }
        dir.write("reaches.csv", reaches);
        dir.write("reachcon.csv", "From,To\n" + links);
        dir.write("reachgrid.csv", "Reach,I,J,Weight\n");
        m.num_i = m.num_j = 1;
        read_reach_file(m);
        out.str("");
    }
};

// Structures of one kind, by their (from, to) reaches.
template <class S>
void structures(Array1<S>& a, int& n, std::initializer_list<std::pair<int, int>> ends) {
    n = static_cast<int>(ends.size());
    a.allocate(n);
    int k = 0;
    for (const auto& [from, to] : ends) {
        ++k;
        a(k).from_reach = from;
        a(k).to_reach = to;
    }
}

std::vector<int> list_of(const Array1<int>& a) { return std::vector<int>(a.data(), a.data() + a.size()); }

TEST_F(Segments, PlanAreaSlopeLengthAndFriction) {
    read("1,2\n2,0\n");
    init_reach_segments(m);
    EXPECT_EQ(m.reach_par(1).area, 25000.0f);
    EXPECT_EQ(m.reach_par(1).dx, 1000.0f);
    EXPECT_EQ(m.reach_par(1).friction, 1.0f);  // (1.49 / 1.49)^2
    EXPECT_EQ(m.reach_par(2).area, 7200.0f);
    EXPECT_EQ(m.reach_par(2).dx, 600.0f);
    EXPECT_EQ(m.reach_par(2).friction, 4.0f);
    EXPECT_EQ(m.reach_par(0).area, 1.0f);
    EXPECT_EQ(m.reach_par(0).dx, 0.0f);
}

// The outfall has no slope length to drive a flow: only structures can
// move water out of it.
TEST_F(Segments, LinkFromTheOutfallNeedsAStructure) {
    read("1,2\n0,2\n");
    EXPECT_EQ(test::error_of<InputError>([&] { init_reach_segments(m); }),
              "reachcon.csv line 3: link 2 runs from the outfall (reach 0) to reach 2 and carries no structure; a "
              "link from the outfall needs a weir, pump, culvert or gate in the structure tables");
    structures(m.pump, m.npumps, {{2, 0}});  // hangs against the link
    init_reach_segments(m);
    EXPECT_EQ(m.pump(1).direction, -1);
    EXPECT_EQ(m.reach_par(2).area, 7200.0f);
}

// Links 1 (3 to 7), 2 (1 to 2), 3 (2 to 1), 4 (2 to the outfall) and 5
// (4 to 5). A weir from 7 to 3 hangs against link 1 and a gate from 3 to 7
// along it; a culvert from 1 to 2 joins links 2 and 3 and hangs on the
// first, along it; six pumps share link 4; a weir between 5 and 6 finds
// no link. Links 3 and 5 carry nothing.
struct Hung : Segments {
    void SetUp() override {
        read("3,7\n1,2\n2,1\n2,0\n4,5\n", 7);
        structures(m.weir, m.nweirs, {{7, 3}, {5, 6}});
        structures(m.gate, m.ngates, {{3, 7}});
        structures(m.culvert, m.nculverts, {{1, 2}});
        structures(m.pump, m.npumps, {{2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}});
        init_reach_segments(m);
        write_structure_check_file(m);
    }
};

TEST_F(Hung, StructuresHangOnTheLinksThatJoinTheirReaches) {
    EXPECT_EQ(m.weir(1).direction, -1);
    EXPECT_EQ(m.gate(1).direction, 1);
    EXPECT_EQ(m.culvert(1).direction, 1);
    EXPECT_EQ(m.weir(2).direction, 0);
    for (int p = 1; p <= 6; ++p) EXPECT_EQ(m.pump(p).direction, 1) << p;

    const reachcon_type& l1 = m.reachcon(1);
    EXPECT_EQ(l1.weir_count, 1);
    EXPECT_EQ(list_of(l1.weir_list), std::vector<int>{1});
    EXPECT_EQ(list_of(l1.gate_list), std::vector<int>{1});
    EXPECT_EQ(l1.culvert_count + l1.pump_count, 0);
    EXPECT_EQ(m.reachcon(2).culvert_count, 1);
    EXPECT_EQ(list_of(m.reachcon(2).culvert_list), std::vector<int>{1});
    EXPECT_EQ(m.reachcon(4).pump_count, 6);  // no limit of five
    EXPECT_EQ(list_of(m.reachcon(4).pump_list), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(m.reachcon(3).has_structures);
    EXPECT_FALSE(m.reachcon(5).has_structures);

    EXPECT_EQ(m.ncws, 3);
    EXPECT_EQ(list_of(m.cws), (std::vector<int>{1, 2, 4}));
    // The weir on no link and the culvert's second link are named, then one
    // line per link with structures.
    EXPECT_EQ(out.str(),
              " warning: weir 2 of structures_Weirs.csv, from reach 5 to reach 6, lies on no link of reachcon.csv; "
              "it passes no water\n"
              " warning: culvert 1 of structures_Culverts.csv, from reach 1 to reach 2, hangs on link 2 of "
              "reachcon.csv, the first that joins its reaches; link 3, which joins them too, carries none of its "
              "flow\n"
              "            1 T\n            2 T\n            4 T\n");
}

TEST_F(Hung, CheckFileListsEveryKindOnEveryLinkWithStructures) {
    EXPECT_EQ(dir.read("output/CHK_cws.txt"),
              "            1           1           3           7\n"
              "            2           2           1           2\n"
              "            3           4           2           0\n"
              " ------------------------\n"
              "            1 W           1           1\n"
              "            1 G           1           1\n"
              "            1 C           0\n"
              "            1 P           0\n"
              "            2 W           0\n"
              "            2 G           0\n"
              "            2 C           1           1\n"
              "            2 P           0\n"
              "            4 W           0\n"
              "            4 G           0\n"
              "            4 C           0\n"
              "            4 P           6           1           2           3           4           5           6\n");
}

// Hanging again (as a second start-up would) starts from empty links.
TEST_F(Hung, HangingAgainGivesTheSameLinks) {
    init_reach_segments(m);
    EXPECT_EQ(m.reachcon(4).pump_count, 6);
    EXPECT_EQ(m.reachcon(1).weir_count, 1);
    EXPECT_EQ(m.ncws, 3);
}

// Reaches joined by more than one link: every structure between them hangs
// on the first of those links, in its orientation there, whether the
// others run the same way, the other way, or both; each structure's
// warning names the others. A structure and a link from a reach to itself
// hang once, along the link.
TEST_F(Segments, AStructureHangsOnOneLinkOnly) {
    struct Case {
        const char* links;
        std::pair<int, int> pump;
        int link, direction;
        const char* others;  // nullptr: no warning
    } cases[] = {
        {"1,2\n2,1\n", {1, 2}, 1, 1, "link 2, which joins them too, carries"},
        {"1,2\n2,1\n", {2, 1}, 1, -1, "link 2, which joins them too, carries"},
        {"2,1\n1,2\n", {1, 2}, 1, -1, "link 2, which joins them too, carries"},
        {"1,2\n1,2\n", {1, 2}, 1, 1, "link 2, which joins them too, carries"},
        {"2,0\n1,2\n2,1\n1,2\n", {2, 1}, 2, -1, "links 3 and 4, which join them too, carry"},
        {"2,0\n1,2\n2,1\n1,2\n2,1\n", {1, 2}, 2, 1, "links 3, 4 and 5, which join them too, carry"},
    };
    for (const Case& c : cases) {
        read(c.links);
        structures(m.pump, m.npumps, {c.pump, c.pump});
        init_reach_segments(m);
        const std::string what = std::string(c.links) + " pump " + std::to_string(c.pump.first) + " to " +
                                 std::to_string(c.pump.second);
        for (int p = 1; p <= 2; ++p) EXPECT_EQ(m.pump(p).direction, c.direction) << what;
        for (int l = 1; l <= m.nreachcon; ++l) {
            const bool hung = l == c.link;
            EXPECT_EQ(m.reachcon(l).has_structures, hung) << what << " link " << l;
            EXPECT_EQ(list_of(m.reachcon(l).pump_list), hung ? (std::vector<int>{1, 2}) : std::vector<int>{})
                << what << " link " << l;
        }
        EXPECT_EQ(list_of(m.cws), std::vector<int>{c.link}) << what;
        std::string warnings;
        if (c.others)
            for (int p = 1; p <= 2; ++p)
                warnings += " warning: pump " + std::to_string(p) + " of structures_Pumps.csv, from reach " +
                            std::to_string(c.pump.first) + " to reach " + std::to_string(c.pump.second) +
                            ", hangs on link " + std::to_string(c.link) +
                            " of reachcon.csv, the first that joins its reaches; " + c.others +
                            " none of its flow\n";
        EXPECT_EQ(out.str(), warnings + "            " + std::to_string(c.link) + " T\n") << what;
    }
}

TEST_F(Segments, WithoutStructuresTheCheckFileHoldsOnlyItsRule) {
    read("1,2\n2,0\n");
    init_reach_segments(m);
    write_structure_check_file(m);
    EXPECT_EQ(m.ncws, 0);
    EXPECT_FALSE(m.reachcon(1).has_structures);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(dir.read("output/CHK_cws.txt"), " ------------------------\n");
}

}  // namespace
}  // namespace tavo

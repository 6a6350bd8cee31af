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
// along it; a culvert from 1 to 2 matches links 2 and 3, and the later one
// sets its direction; six pumps share link 4; a weir between 5 and 6 finds
// no link. Link 5 carries nothing.
struct Hung : Segments {
    void SetUp() override {
        read("3,7\n1,2\n2,1\n2,0\n4,5\n", 7);
        structures(m.weir, m.nweirs, {{7, 3}, {5, 6}});
        structures(m.gate, m.ngates, {{3, 7}});
        structures(m.culvert, m.nculverts, {{1, 2}});
        structures(m.pump, m.npumps, {{2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}});
        init_reach_segments(m);
    }
};

TEST_F(Hung, StructuresHangOnTheLinksThatJoinTheirReaches) {
    EXPECT_EQ(m.weir(1).direction, -1);
    EXPECT_EQ(m.gate(1).direction, 1);
    EXPECT_EQ(m.culvert(1).direction, -1);
    EXPECT_EQ(m.weir(2).direction, 0);
    for (int p = 1; p <= 6; ++p) EXPECT_EQ(m.pump(p).direction, 1) << p;

    const reachcon_type& l1 = m.reachcon(1);
    EXPECT_EQ(l1.weir_count, 1);
    EXPECT_EQ(list_of(l1.weir_list), std::vector<int>{1});
    EXPECT_EQ(list_of(l1.gate_list), std::vector<int>{1});
    EXPECT_EQ(l1.culvert_count + l1.pump_count, 0);
    for (int l : {2, 3}) {
        EXPECT_EQ(m.reachcon(l).culvert_count, 1) << l;
        EXPECT_EQ(list_of(m.reachcon(l).culvert_list), std::vector<int>{1}) << l;
    }
    EXPECT_EQ(m.reachcon(4).pump_count, 6);  // no limit of five
    EXPECT_EQ(list_of(m.reachcon(4).pump_list), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(m.reachcon(5).has_structures);

    EXPECT_EQ(m.ncws, 4);
    EXPECT_EQ(list_of(m.cws), (std::vector<int>{1, 2, 3, 4}));
    // A link with structures, then one line per link, and the weir on no
    // link is named.
    EXPECT_EQ(out.str(),
              " warning: weir 2 of structures_Weirs.csv, from reach 5 to reach 6, lies on no link of reachcon.csv; "
              "it passes no water\n"
              "            1 T\n            2 T\n            3 T\n            4 T\n");
}

TEST_F(Hung, CheckFileListsEveryKindOnEveryLinkWithStructures) {
    EXPECT_EQ(dir.read("output/CHK_cws.txt"),
              "            1           1           3           7\n"
              "            2           2           1           2\n"
              "            3           3           2           1\n"
              "            4           4           2           0\n"
              " ------------------------\n"
              "            1 W           1           1\n"
              "            1 G           1           1\n"
              "            1 C           0\n"
              "            1 P           0\n"
              "            2 W           0\n"
              "            2 G           0\n"
              "            2 C           1           1\n"
              "            2 P           0\n"
              "            3 W           0\n"
              "            3 G           0\n"
              "            3 C           1           1\n"
              "            3 P           0\n"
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
    EXPECT_EQ(m.ncws, 4);
}

TEST_F(Segments, WithoutStructuresTheCheckFileHoldsOnlyItsRule) {
    read("1,2\n2,0\n");
    init_reach_segments(m);
    EXPECT_EQ(m.ncws, 0);
    EXPECT_FALSE(m.reachcon(1).has_structures);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(dir.read("output/CHK_cws.txt"), " ------------------------\n");
}

}  // namespace
}  // namespace tavo

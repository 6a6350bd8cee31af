// The reach geometry completed at start-up, and links from the outfall.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/model.h"
#include "input/input.h"
#include "test_support.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

// Two reaches read from their tables, and the links given.
struct Segments : test::ProjectTest {
    void read(const std::string& links) {
        dir.write("output/.keep", "");
        std::string reaches = "Header\n";
        // reach, length, width, Manning n (columns 2, 3, 11 and 13)
        const struct {
            int reach;
            const char *length, *width, *manning;
        } rows[] = {{1, "1000", "25", "1.49"}, {2, "600", "12", "2.98"}};
        for (const auto& r : rows) {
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
    }
};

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
    m.reachcon(2).has_structures = true;
    init_reach_segments(m);
    EXPECT_EQ(m.reach_par(2).area, 7200.0f);
}

}  // namespace
}  // namespace tavo

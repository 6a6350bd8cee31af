#include <gtest/gtest.h>

#include "core/init_numerics.h"
#include "core/model.h"

namespace tavo {
namespace {

TEST(InitTimesteps, EveryCellActiveOrNotTakesTheGridSpacing) {
    Model m;
    m.cell_size = 250.0f;
    m.num_i = 3;
    m.num_j = 2;
    m.cell.allocate(3, 2);
    m.cell(2, 1).active = true;
    init_timesteps(m);
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(m.cell(i, j).dxi, 250.0f) << i << "," << j;
            EXPECT_EQ(m.cell(i, j).dxj, 250.0f) << i << "," << j;
        }
    EXPECT_EQ(m.plot_dx, 250.0f);
    EXPECT_EQ(m.steps_per_day, 48);
}

TEST(CellRecord, StartsZeroFilled) {
    cell_type c;
    EXPECT_FALSE(c.active);
    EXPECT_EQ(c.feature, '\0');
    EXPECT_EQ(c.gwhgt, 0.0);
    EXPECT_EQ(c.canal_conc(16), 0.0f);
    EXPECT_EQ(c.emc(3, 12), 0.0f);
    EXPECT_EQ(c.tot_load(8), 0.0);
    EXPECT_TRUE(c == cell_type{});
}

}  // namespace
}  // namespace tavo

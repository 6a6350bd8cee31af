/*
 * Checks that init_timesteps gives every cell of a 3 by 2 grid, active or not, a spacing equal to
 * cell_size in both directions, and sets 48 steps per day.
 */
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
    allocate_grid(m, 3, 2);
    m.cell_par(2, 1).active = true;
    init_timesteps(m);
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(m.cell_par(i, j).dxi, 250.0f) << i << "," << j;
            EXPECT_EQ(m.cell_par(i, j).dxj, 250.0f) << i << "," << j;
        }
    EXPECT_EQ(m.steps_per_day, 48);
}

}  // namespace
}  // namespace tavo

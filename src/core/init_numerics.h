// The fixed step constants of the land, channel and aquifer computations.
#pragma once

namespace tavo {
struct Model;
// The fixed step constants of the land, channel and aquifer computations.
void init_timesteps(Model& m);
}  // namespace tavo

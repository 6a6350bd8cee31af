// The water-quality mode of the run, from the transport option.
#pragma once

namespace tavo {
struct Model;
// Water-quality mode switches and nwq from the transport option; console
// report of the mode and of the forcing files in use.
void set_transport_options(Model& m);
}  // namespace tavo

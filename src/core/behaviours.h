// The two builds of the program differ in a listed set of behaviours. Each
// difference is one named flag here; the code tests the flag at the one place
// where the builds part ways.
#pragma once

namespace tavo {

struct Behaviours {
    const char* program_name = "tavo";

    // ---- run driver and forcing series ----
    // Advanced runs apply the single-layer reach kinetics first in every
    // sub-step, then the canal kinetics, then the two-layer kinetics.
    bool reach_kinetics_before_canals = false;
    // Positioning the daily solar and temperature series steps back the
    // evaporation series instead of their own file.
    bool solar_temp_step_back_evaporation = false;

    // ---- input tables ----
    // reaches.csv: bed leakance and twelve kinetic parameters of every reach
    // take fixed values instead of their columns.
    bool fixed_reach_parameters = false;

    // ---- water movement ----

    // ---- water quality ----

    // ---- output ----
};

// The current build.
Behaviours tavo_behaviours();
// The earlier build, tavo-beta.
Behaviours beta_behaviours();

}  // namespace tavo

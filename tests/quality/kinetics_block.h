// A parameter block and concentrations of the advanced kinetics with round
// numbers, shared by the kinetics tests.
#pragma once

#include "core/model.h"
#include "core/units.h"
#include "core/wq_par.h"

namespace tavo::test {

// A block with round rates per hour (rate per day / 24).
inline wq_par_type hand_block() {
    wq_par_type p;
    p.phyt_n_to_c() = 0.2f;
    p.on_mineral_rate() = 0.48f;  // 0.02 per hour
    p.on_mineral_theta() = 1.08f;
    p.nitrif_rate() = 0.24f;  // 0.01
    p.nitrif_do_half_sat() = 2.0f;
    p.denitrif_rate() = 0.12f;  // 0.005
    p.denitrif_theta() = 1.05f;
    p.denitrif_do_half_sat() = 0.5f;
    p.phyt_n_org_frac() = 0.6f;
    p.on_settling() = 0.4f;
    p.phyt_o2_to_c() = 2.5f;
    p.cbod_decay_rate() = 0.48f;  // 0.02
    p.cbod_decay_theta() = 1.04f;
    p.cbod_do_half_sat() = 1.0f;
    p.sod_theta() = 1.06f;
    p.sod_rate() = 0.96f;  // 0.04
    p.reaeration_rate() = 2.4f;  // 0.1
    p.cbod_settling() = 0.8f;
    p.ip_settling() = 0.8f;
    p.ke_background() = 0.5f;
    p.ke_phyt() = 0.25f;
    p.phyt_growth_rate() = 2.4f;  // 0.1
    p.phyt_growth_theta() = 1.066f;
    p.light_half_sat() = 300.0f;
    p.n_half_sat() = 0.1f;
    p.p_half_sat() = 0.02f;
    p.phyt_resp_rate() = 0.48f;  // 0.02
    p.phyt_resp_theta() = 1.08f;
    p.phyt_settling() = 0.4f;
    p.phyt_death_rate() = 0.24f;  // 0.01
    p.phyt_p_to_c() = 0.025f;
    p.op_mineral_rate() = 0.24f;  // 0.01
    p.op_mineral_theta() = 1.08f;
    p.mineral_phyt_half_sat() = 1.0f;
    p.phyt_p_org_frac() = 0.5f;
    p.op_settling() = 0.4f;
    return p;
}

// NH3-N, Nitr-N, IORG-P, Phyt-C, CBOD, DissOx, ON-N, OP-P in mg/L.
inline constexpr float kHandConc[8] = {0.3f, 0.6f, 0.08f, 2.0f, 4.0f, 10.0f, 0.5f, 0.1f};

// The hand block and concentrations one step later in a column 4 ft deep
// open to the air and on the bed, at noon of a day of light 300 (solar
// 100) and 25 degrees, in the current build and in the earlier one (loss
// by death alone), worked by hand in the single-layer reach tests.
inline constexpr double kHandStep[2][8] = {
    {0.302096721, 0.59905106, 0.0721308904, 1.89492904, 3.60258993, 9.91508835, 0.474828627, 0.095002556},
    {0.299745796, 0.59905106, 0.0717635584, 1.92284627, 3.60258993, 9.91508835, 0.47130224, 0.094635224},
};

// Noon (step 24, light share 1) of a day of solar radiation 100 (light
// 300) and 25 degrees, in March, whose default solar radiation is 409 and
// default air temperature 22 degrees.
inline void hand_noon(Model& m) {
    m.step_of_day = 24;
    m.light_curve(24) = 1.0f;
    m.solar_radiation = 100.0f;
    m.air_temperature = 25.0f;
    m.month = 3;
    m.solar_monthly(3) = 409.0f;
    m.temp_monthly(3) = 22.0f;
}

// An advanced model of `nreach` reaches 4 ft deep, each with the hand
// block and the hand concentrations (in its upper layer in two-layer runs),
// at hand noon.
inline void hand_reaches(Model& m, int nreach, bool layers) {
    m.advanced_wq = m.transport_simulated = true;
    m.multiple_layers = layers;
    m.nwq = 8;
    m.nreach = nreach;
    allocate_reaches(m, nreach);
    hand_noon(m);
    for (int r = 1; r <= nreach; ++r) {
        m.reach_state(r).depth = 4.0;
        m.reach_wq(r).wq_par = hand_block();
        for (int k = 1; k <= 8; ++k) m.reach_state(r).conc(k) = kHandConc[k - 1] * kConcPerMgL;
    }
}

}  // namespace tavo::test

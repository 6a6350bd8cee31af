// Advanced kinetics of single-layer reaches: one explicit half-hour step of
// the eight advanced WQ variables of every reach, after the reach routing.
//
// In each reach: settling of phytoplankton, CBOD, organic nitrogen and
// organic and inorganic phosphorus; phytoplankton growth limited by light,
// nitrogen and phosphorus, and its death and respiration; mineralisation,
// nitrification and denitrification; CBOD decay; reaeration and sediment
// oxygen demand. Every rate acts on the concentrations at the start of the
// step, except CBOD decay, which is half implicit.
#include "quality/adv_kin.h"

#include <algorithm>
#include <cmath>

#include "core/behaviours.h"
#include "core/model.h"
#include "core/utility_routines.h"
#include "quality/quality.h"

namespace tavo {

namespace {

// The light value of the kinetics (in the units of light_half_sat) is three
// times the solar radiation.
constexpr float kLightPerSolar = 3.0f;

// Below this optical depth the light factor is taken from its series.
constexpr float kLightSeriesBelow = 1.0e-2f;

// The nitrogen pool of the ammonia preference is never taken below this,
// mg/L, so that the preference stays finite without nitrogen.
constexpr float kMinNitrogenPool = 0.0001f;

}  // namespace

void TempFactors::learn(float rate, float theta) {
    if (!(rate != 0.0f) || n_ == kRoom) return;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(theta);
    for (int i = 0; i < n_; ++i)
        if (bits_[i] == bits) return;
    bits_[n_] = bits;
    factor_[n_] = temp_factor(rate, theta, temp_);
    ++n_;
}

void TempFactors::learn(const wq_par_type& p) {
    learn(p.phyt_growth_rate(), p.phyt_growth_theta());
    learn(p.phyt_resp_rate(), p.phyt_resp_theta());
    learn(p.on_mineral_rate(), p.on_mineral_theta());
    learn(p.op_mineral_rate(), p.op_mineral_theta());
    learn(p.denitrif_rate(), p.denitrif_theta());
    learn(p.cbod_decay_rate(), p.cbod_decay_theta());
    learn(p.sod_rate(), p.sod_theta());
}

KineticsClimate climate_of(float light, float temp) {
    KineticsClimate k;
    k.light = light;
    k.temp = temp;
    k.o2_sat = dosat(temp);
    k.factors = TempFactors(temp);
    return k;
}

KineticsClimate kinetics_climate(const Model& m) {
    return climate_of(kLightPerSolar * m.solar_radiation * m.light_curve(m.step_of_day),
                      m.air_temperature + m.temp_curve(m.step_of_day));
}

float column_extinction(const wq_par_type& p, float phyt) {
    return kOpticalDepthShare * (p.ke_background() + p.ke_phyt() * phyt);
}

float light_factor(float x) {
    if (std::fabs(x) < kLightSeriesBelow) return 1.0f - x * (0.5f - x * (1.0f / 6.0f - x / 24.0f));
    return (1.0f - std::exp(-x)) / x;
}

float ammonia_preference(float nh3, float no3, float kn) {
    const float pool = at_least(nh3 + no3, kMinNitrogenPool);
    const float pref = saturation(nh3 * no3, (kn + nh3) * (kn + no3)) + saturation(kn * nh3, (kn + no3) * pool);
    return at_most(at_least(pref, 0.0f), 1.0f);
}

float nutrient_limit(float nh3, float no3, float ip, float kn, float kp) {
    return std::min(saturation(nh3 + no3, kn + nh3 + no3), saturation(ip, kp + ip));
}

Settling settling_of(const wq_par_type& p) {
    // Inorganic phosphorus settles at the velocity of the column it shares
    // with CBOD in the tables: the model's own formulation.
    return {p.phyt_settling(), p.cbod_settling(), p.on_settling(), p.op_settling(), p.ip_settling()};
}

Settling organic_settling_per_day(Settling v) {
    v.phyt = per_hour(v.phyt);
    v.cbod = per_hour(v.cbod);
    v.on = per_hour(v.on);
    v.op = per_hour(v.op);
    return v;
}

float phyt_growth_rate(const wq_par_type& p, const TempFactors& f, float light_term, float nutrients) {
    const float rate = p.phyt_growth_rate();
    return per_hour(rate) * f(rate, p.phyt_growth_theta()) * light_term * nutrients;
}

float phyt_loss_rate(const wq_par_type& p, const TempFactors& f, const Behaviours& b) {
    const float death = per_hour(p.phyt_death_rate());
    if (b.phyt_loss_death_only) return death;
    const float resp = p.phyt_resp_rate();
    return death + per_hour(resp) * f(resp, p.phyt_resp_theta());
}

float phyt_after_step(float c, float growth, float loss, float floor, const Behaviours& b, ColumnBook& book) {
    constexpr int kPhyt = 4;
    const float grown = c + kKineticsStepHours * c * (growth - loss);
    // Carbon fixed from the air's, and lost by death and respiration.
    const float step = kKineticsStepHours * c;
    book.added(kPhyt, step * growth);
    book.removed(kPhyt, step * loss);
    if (b.phyt_without_floor || grown > floor) return grown;
    book.floored(kPhyt, floor - grown);
    return floor;
}

void settle_column(MgConc& c, const Settling& v, float depth, ColumnBook& book) {
    c(4) = settle(c(4), v.phyt, depth, book, 4);
    c(5) = settle(c(5), v.cbod, depth, book, 5);
    c(7) = settle(c(7), v.on, depth, book, 7);
    c(8) = settle(c(8), v.op, depth, book, 8);
    c(3) = settle(c(3), v.ip, depth, book, 3);
}

void column_reactions(MgConc& c, const ColumnStart& s, const wq_par_type& p, const KineticsClimate& climate,
                      const ColumnTerms& terms, const Behaviours& b, ColumnBook& book) {
    const float dt = kKineticsStepHours;

    // Start values: every rate below acts on these.
    const float a0 = s.nh3;
    const float x0 = s.no3;
    const float p0 = s.phyt;
    const float b0 = s.cbod;
    const float o0 = s.o2;
    const float n0 = s.on;
    const float q0 = s.op;

    const float kn = p.n_half_sat();
    const float pref = ammonia_preference(c(1), c(2), kn);
    const TempFactors& f = climate.factors;
    const float loss = phyt_loss_rate(p, f, b);
    const float growth =
        phyt_growth_rate(p, f, terms.light_term, nutrient_limit(c(1), c(2), c(3), kn, p.p_half_sat()));

    // Rates per hour and their temperature factors.
    const float r_on = per_hour(p.on_mineral_rate());
    const float f_on = f(p.on_mineral_rate(), p.on_mineral_theta());
    const float r_op = per_hour(p.op_mineral_rate());
    const float f_op = f(p.op_mineral_rate(), p.op_mineral_theta());
    const float r_ni = per_hour(p.nitrif_rate());  // nitrification has no temperature factor
    const float r_dn = per_hour(p.denitrif_rate());
    const float f_dn = f(p.denitrif_rate(), p.denitrif_theta());
    const float r_cb = per_hour(p.cbod_decay_rate());
    const float f_cb = f(p.cbod_decay_rate(), p.cbod_decay_theta());
    const float r_resp = per_hour(p.phyt_resp_rate());
    const float f_resp = f(p.phyt_resp_rate(), p.phyt_resp_theta());
    const float r_death = per_hour(p.phyt_death_rate());

    // Half-saturation terms: mineralisation quickens with phytoplankton,
    // nitrification and CBOD decay need oxygen, oxygen inhibits
    // denitrification.
    const float phyt_sat = saturation(p0, p.mineral_phyt_half_sat() + p0);
    const float do_cbod = saturation(o0, p.cbod_do_half_sat() + o0);
    const float do_denit = saturation(p.denitrif_do_half_sat(), o0 + p.denitrif_do_half_sat());
    const float nitrif = saturation(r_ni * a0 * o0, p.nitrif_do_half_sat() + o0);

    const float nc = p.phyt_n_to_c();
    const float pc = p.phyt_p_to_c();
    const float n_org = p.phyt_n_org_frac();
    const float p_org = p.phyt_p_org_frac();

    // Each process as a rate per hour, mg/L of the WQ variable it acts on.
    // Nitrogen: mineralisation of organic nitrogen to ammonia, ammonia
    // nitrified to nitrate, nitrate denitrified (lost to the air), both
    // taken up by growing phytoplankton in the proportion of the preference,
    // and the nitrogen of lost phytoplankton returned as ammonia and organic
    // nitrogen.
    const float mineral_n = r_on * n0 * phyt_sat * f_on;
    const float death_nh3 = (1.0f - n_org) * nc * p0 * loss;
    const float uptake_nh3 = nc * p0 * pref * growth;
    const float denit = r_dn * x0 * do_denit * f_dn;
    const float uptake_no3 = nc * p0 * (1.0f - pref) * growth;
    const float death_on = nc * n_org * p0 * loss;
    // Phosphorus: the same for organic and inorganic phosphorus.
    const float mineral_p = r_op * q0 * phyt_sat * f_op;
    const float death_ip = (1.0f - p_org) * pc * p0 * loss;
    const float uptake_ip = pc * p0 * growth;
    const float death_op = pc * p_org * p0 * loss;
    // CBOD: from dead phytoplankton, consumed by denitrification and decay.
    const float death_cbod = r_death * p.phyt_o2_to_c() * p0;
    const float denit_cbod = kCbodPerDenitrified * r_dn * x0 * do_denit * f_dn;
    const float cbod_decay = r_cb * b0 * do_cbod * f_cb;
    // Oxygen: reaeration where the column meets the air (given off above
    // saturation), respiration, nitrification, the bed's demand spread over
    // the column that lies on it, photosynthesis and CBOD decay.
    const float reaeration = terms.air ? per_hour(p.reaeration_rate()) * (climate.o2_sat - o0) : 0.0f;
    const float resp_o2 = r_resp * p.phyt_o2_to_c() * p0 * f_resp;
    const float nitrif_o2 = saturation(kO2PerNitrified * r_ni * a0 * o0, p.nitrif_do_half_sat() + o0);
    const float bed_o2 = terms.bed_depth > 0.0f
                             ? per_hour(p.sod_rate()) * f(p.sod_rate(), p.sod_theta()) / terms.bed_depth
                             : 0.0f;
    const float photo_o2 = ((1.0f - pref) * kO2PerCarbonOnNitrate + kO2PerCarbonFixed) * p0 * growth;

    MgConc n;
    n(4) = phyt_after_step(c(4), growth, loss, terms.phyt_floor, b, book);
    n(1) = clamp_at_zero(a0 + dt * (mineral_n + death_nh3 - uptake_nh3 - nitrif), book, 1);
    n(2) = clamp_at_zero(x0 + dt * (nitrif - denit - uptake_no3), book, 2);
    n(3) = clamp_at_zero(c(3) + dt * (death_ip - uptake_ip + mineral_p), book, 3);
    const float cbod_gain = death_cbod - denit_cbod;
    // The share of CBOD's rates that acts over the step, and its decay.
    float cbod_step = dt;
    float cbod_lost = cbod_decay;
    if (terms.cbod_half_implicit) {
        // CBOD decay in the model's own half-implicit form, kept as
        // calibrated models rely on it: CBOD loses about half the stated
        // rate over the step while oxygen below is charged the full rate.
        const float kb = r_cb * do_cbod * f_cb;
        n(5) = clamp_at_zero(c(5) + dt * (cbod_gain - 0.5f * kb * b0) / (1.0f + 0.5f * kb), book, 5);
        cbod_step = dt / (1.0f + 0.5f * kb);
        cbod_lost = 0.5f * kb * b0;
    } else {
        n(5) = clamp_at_zero(c(5) + dt * (cbod_gain - cbod_decay), book, 5);
    }
    float o2_rate = reaeration;
    o2_rate = o2_rate - resp_o2 - nitrif_o2;
    if (terms.bed_depth > 0.0f) o2_rate -= bed_o2;
    o2_rate += photo_o2;
    o2_rate -= cbod_decay;
    n(6) = clamp_at_zero(o0 + dt * o2_rate, book, 6);
    n(7) = clamp_at_zero(c(7) + dt * (death_on - mineral_n), book, 7);
    n(8) = clamp_at_zero(c(8) + dt * (death_op - mineral_p), book, 8);

    // The bookings of the step, each process's amount once: a conversion
    // from one WQ variable to another as removed from the one and added to
    // the other (ammonia from organic nitrogen, nitrate from ammonia,
    // inorganic from organic phosphorus, each the same amount), the uptake
    // of nutrients as removed from them (the carbon grown is added to
    // Phyt-C above), the nutrients and CBOD of lost phytoplankton as added.
    book.added(1, dt * (mineral_n + death_nh3));
    book.removed(1, dt * (uptake_nh3 + nitrif));
    book.added(2, dt * nitrif);
    book.removed(2, dt * (denit + uptake_no3));
    book.added(3, dt * (death_ip + mineral_p));
    book.removed(3, dt * uptake_ip);
    book.added(5, cbod_step * death_cbod);
    book.removed(5, cbod_step * (denit_cbod + cbod_lost));
    book.added(6, dt * (photo_o2 + at_least(reaeration, 0.0f)));
    book.removed(6, dt * (resp_o2 + nitrif_o2 + bed_o2 + cbod_decay - at_most(reaeration, 0.0f)));
    book.added(7, dt * death_on);
    book.removed(7, dt * mineral_n);
    book.added(8, dt * death_op);
    book.removed(8, dt * mineral_p);
    c = n;
}

void column_kinetics(MgConc& c, const wq_par_type& p, const Settling& v, float depth, float light_term,
                     const KineticsClimate& climate, float phyt_floor, const Behaviours& b, ColumnBook& book) {
    const ColumnStart start = start_of(c);
    settle_column(c, v, depth, book);
    ColumnTerms terms;
    terms.light_term = light_term;
    terms.bed_depth = depth;
    terms.phyt_floor = phyt_floor;
    column_reactions(c, start, p, climate, terms, b, book);
}

void advancedwq(Model& m) {
    KineticsClimate climate = kinetics_climate(m);
    for (int r = 1; r <= m.nreach; ++r) {
        reach_state_type& rs = m.reach_state(r);
        if (!(rs.depth > kDryDepth)) continue;
        const wq_par_type& p = m.reach_wq(r).wq_par;
        climate.factors.learn(p);
        const float h = static_cast<float>(rs.depth);
        MgConc c = to_mg(rs.conc, m.nwq);
        const float light = surface_light(p, climate.light) * light_factor(column_extinction(p, c(4)) * h);
        ColumnBook book(m.reach_day(r).kinetics, rs.depth * m.reach_par(r).area * upper_layer_share(m, r));
        column_kinetics(c, p, settling_of(p), h, light, climate, kReachPhytFloor, m.behaviours, book);
        store_mg(rs.conc, c, m.nwq);
    }
}

}  // namespace tavo

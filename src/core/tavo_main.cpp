/*
 * Runs a whole simulation on one shared Model, in the order start_up, day_loop and end_of_run.
 * Each day goes through start_of_day, daily_resets, once_a_day, then one substep per sub-step of
 * each of the 24 hours, then end_of_day. The day stops early when start_of_day reports that a
 * forcing series ran out or the end date has passed. Every stage reads and writes the same Model
 * fields, so the fluxes are zeroed, accumulated in the sub-steps and converted at day end.
 * tavo_main wraps the run, turns each exception into an exit status and flushes the check files on
 * every path.
 */
#include "core/tavo_main.h"

#include <exception>
#include <iostream>
#include <new>

#include "core/errors.h"
#include "core/files.h"
#include "core/format.h"
#include "core/init_numerics.h"
#include "core/model.h"
#include "core/utilitiyroutines.h"
#include "input/input.h"
#include "output/output.h"
#include "quality/quality.h"
#include "water/water.h"

namespace tavo {

namespace {

// Upper bound on the days the loop will run; the forcing series or the end date normally stop it
// well before this.
constexpr int kMaxDays = 36500;

// Opens the two irrigation check files under the project's output folder and writes their header
// rows. Their data rows come from end_of_day, one per simulated day.
void open_irrigation_check_files(Model& m) {
    m.chk_irr2 = create_output(project_file(m, "output/CHK_irrigationflows2.csv"));
    m.chk_irr2 << (ListLine() << "Date, BasinQ, IrrDem, IrrExt, IrrInt, IrrPCan, IrrRes").str() << '\n';
    m.chk_irr = create_output(project_file(m, "output/CHK_irrigationflows.csv"));
    m.chk_irr << (ListLine() << "Date, BasinQ, IrrDem, IrrTCan, IrrGw, IrrExt").str() << '\n';
}

// The daily check lines: date text, then comma-separated 15-character
// fields with no comma after the last.
void write_check_line(std::ofstream& f, const std::string& date, std::initializer_list<double> values) {
    std::string line = date;
    for (double v : values) {
        line += ',';
        append_e(line, v);
    }
    line += '\n';
    f << line;
}

}  // namespace

// One-time set-up. The steps run in this order because each initialiser works on data that
// read_data, the earlier initialisers and the hot-start file have loaded or built.
void start_up(Model& m) {
    write_banner(m);
    read_data(m);
    m.buwo_runoff = false;
    init_reach_segments(m);
    init_timesteps(m);
    m.chk_stage = create_output("check_stage_and_conc.csv");
    init_pw(m);
    init_waterelevations(m);
    read_hotstart(m);
    init_polygon_output(m);
    init_cellset2(m);

    // The start state carries the date of the day before the start date.
    int y = 0, mo = 0, d = 0;
    // Example: a start date of 1/1/2001 gives its Julian day minus one, so the start state is
    // dated 12/31/2000.
    jd_to_cal(cal_to_jd(m.start_year, m.start_month, m.start_day) - 1, y, mo, d);
    idatef(m, y, mo, d);

    init_rch_output(m);
    init_cell_output(m);
    init_res_output(m);
    init_cell_water_budgets(m);
    scrollinput_evap(m);
    scrollinput_rain(m);
    scrollpntsrcfiles(m);
    // Solar and temperature series are opened only with advanced water quality and daily data.
    // Otherwise start_of_day takes the month's value from the monthly tables.
    if (m.advanced_wq) {
        init_advanced(m);
        if (m.daily_solar) scrollinput_solar(m);
        if (m.daily_temperature) scrollinput_temperature(m);
    }
    open_irrigation_check_files(m);
}

// Reads one day of forcing in a fixed order: the evaporation record, which also supplies the date,
// then 24 hourly rainfall records, then solar and temperature when they apply. Returns false, so
// the day loop stops, when any record hits end of file or the date is past the end date.
bool start_of_day(Model& m) {
    if (!m.evap_series.read_or_eof({m.year, m.month, m.day, m.evap})) return false;
    // The date just read from the evaporation record is tested against the end date, so the day
    // after the end date is read and then dropped.
    if (checkfinish(m.year, m.day, m.month, m.end_year, m.end_day, m.end_month) == 1) return false;
    m.jd = cal_to_jd(m.year, m.month, m.day);
    m.julian_day = static_cast<float>(m.jd);
    idatef(m, m.year, m.month, m.day);

    // Each hourly record holds four leading fields that are read and thrown away, followed by one
    // value per rainfall id. The values land in rain_hourly(g, h), and rain_daily(g) is their sum
    // over the 24 hours.
    m.rain_daily.fill(0.0f);
    float lead[4] = {};
    std::vector<Field> fields;
    fields.reserve(static_cast<std::size_t>(4 + std::max(m.num_rainfall_ids, 0)));
    for (int h = 1; h <= 24; ++h) {
        fields.clear();
        for (float& x : lead) fields.emplace_back(x);
        for (int g = 1; g <= m.num_rainfall_ids; ++g) fields.emplace_back(m.rain_hourly(g, h));
        // A rainfall series that ends partway through a day ends the run before that partial day
        // is simulated.
        if (!m.rain_series.read_or_eof(fields)) return false;
        for (int g = 1; g <= m.num_rainfall_ids; ++g) m.rain_daily(g) += m.rain_hourly(g, h);
    }

    if (m.advanced_wq) {
        int unused[3] = {};
        // Only the value is kept from the daily solar and temperature records; their three date
        // fields go into throwaway slots.
        if (m.daily_solar)
            m.solar_series.read({unused[0], unused[1], unused[2], m.solar_radiation});
        else
            m.solar_radiation = m.solar_monthly(m.month);
        if (m.daily_temperature)
            m.temp_series.read({unused[0], unused[1], unused[2], m.air_temperature});
        else
            m.air_temperature = m.temp_monthly(m.month);
    }
    return true;
}

// Zeroes every daily accumulator before the sub-steps add to it: the irrigation totals, each
// cell's fluxes and loads, the link and transfer flow sums, the reach stage and concentration
// sums, and the reservoir flows and loads. end_of_day reads these sums, so a missed reset would
// carry the previous day into today.
void daily_resets(Model& m) {
    m.irr_ext = 0.0;
    m.irr_int = 0.0;
    m.irr_res = 0.0;
    m.irr_pcan = 0.0;

    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            cell_type& c = m.cell(i, j);
            c.rech = 0.0;
            c.rech_drain = 0.0;
            c.rech_can = 0.0;
            c.rech_reach = 0.0;
            c.rech_res = 0.0;
            c.rain = 0.0;
            c.surf_runoff = 0.0;
            c.interflow = 0.0;
            c.percolation = 0.0;
            c.ET = 0.0;
            c.PET = 0.0;
            c.irrigation = 0.0;
            c.gw_frm_can = 0.0;
            c.gw_to_can = 0.0;
            c.gw_frm_R = 0.0;
            c.gw_to_R = 0.0;
            c.gw_frm_Res = 0.0;
            c.gw_to_Res = 0.0;
            c.drain = 0.0;
            c.gw_pmp = 0.0;
            c.GW_fluxin = 0.0;
            c.GW_fluxout = 0.0;
            for (int k = 1; k <= m.nwq; ++k) c.runoff_load(k) = 0.0;
            c.SW_inputs = 0.0f;
            c.GW_inputs = 0.0f;
            c.Reach_inputs = 0.0f;
            c.Disch_GW = 0.0f;
            c.Disch_pump = 0.0f;
            c.Can_rain = 0.0f;
            c.Can_evap = 0.0f;
        }
    }
    // The sums kept over the day: flow_sum is later divided by 86400 to give a mean rate, and
    // stage_sum is written as it stands in the check files.
    for (int k = 1; k <= m.nreachcon; ++k) m.reachcon(k).flow_sum = 0.0;
    for (int k = 1; k <= m.ntrans; ++k) m.trans(k).bc_flow_sum = 0.0;
    for (int r = 1; r <= m.nreach; ++r) {
        reach_type& rc = m.reach(r);
        rc.stage_sum = 0.0;
        for (int k = 1; k <= m.nwq; ++k) {
            rc.conc_sum(k) = 0.0;
            if (m.multiple_layers) rc.conc_sum_lower(k) = 0.0;
        }
    }
    for (int r = 1; r <= m.nres; ++r) {
        res_type& rs = m.res(r);
        rs.flowin = 0.0;
        rs.flowout = 0.0;
        rs.emergency_outflow = 0.0;
        for (int k = 1; k <= m.nwq; ++k) {
            rs.emergency_load(k) = 0.0;
            rs.load_out(k) = 0.0;
            rs.load_in(k) = 0.0;
        }
    }
}

// Daily work done before the first sub-step: irrigation, the high-water-table pass, groundwater
// concentrations when water quality is on, and the reset of basin_flux, which the sub-steps then
// accumulate.
void once_a_day(Model& m) {
    irrigation(m);
    highwatertable(m);
    if (m.basic_wq || m.advanced_wq) grndwaterconc(m);
    m.basin_flux.fill(0.0f);
    m.max_wq_substeps = 1;
    // Drawn every day whatever the mode, so that the sequence of a run does
    // not depend on its water-quality option.
    const float u1 = m.random.next();
    const float u2 = m.random.next();
    const float u3 = m.random.next();
    // Each multiplier is 1 plus a centred spread of ±0.3 times (u − 0.5). For example, u1 = 0.75
    // gives mult_n = 0.25 × 0.6 + 1 = 1.15.
    m.mult_n = (u1 - 0.5f) * 0.6f + 1.0f;
    m.mult_p = (u2 - 0.5f) * 0.6f + 1.0f;
    m.mult_c = (u3 - 0.5f) * 0.6f + 1.0f;
    rpsadd(m);
}

void blend_land_fluxes(Model& m) {
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            cell_type& c = m.cell(i, j);
            if (!c.active) continue;
            // Blend the pervious and impervious parts by the impervious fraction.
            const float f = c.fimp;
            // Example: fimp 0.25, pervious surf_out 0.4 in and impervious surf_out_imp 1.0 in give
            // 0.4 × 0.75 + 1.0 × 0.25 = 0.55 in. Percolation and interflow have no impervious
            // part, so they only shrink.
            c.surf_out = c.surf_out * (1.0f - f) + c.surf_out_imp * f;
            c.perc_step = c.perc_step * (1.0f - f);
            c.ifw_out = c.ifw_out * (1.0f - f);
            c.et_step = c.et_step * (1.0f - f) + c.evap_imp * f;
            c.supply = c.supply * (1.0f - f) + c.supply_imp * f;
            // Day totals in inches.
            c.surf_runoff += c.surf_out;
            c.interflow += c.ifw_out;
            c.percolation += c.perc_step;
            c.ET += c.et_step;
            c.PET += c.pet_step;
            // Inches to feet; percolation recharges the aquifer.
            c.surf_out = c.surf_out / 12.0f;
            c.perc_step = c.perc_step / 12.0f;
            c.ifw_out = c.ifw_out / 12.0f;
            c.et_step = c.et_step / 12.0f;
            c.rech += c.perc_step;
        }
    }
}

// One sub-step of the land, routing and water-quality chain. The calls run in a fixed order: land
// supply, pervious then impervious soil water, blending, zeroing of the sub-step rates, runoff
// quality, surface routing, groundwater exchanges, reservoir and reach routing, then kinetics.
void substep(Model& m, int h, int s) {
    // Hours since midnight at the start of the sub-step. For example, h = 3 and s = 2 with
    // dt_hours2 of 0.5 give 2.5.
    m.hour_of_day = static_cast<float>(h - 1) + static_cast<float>(s - 1) * m.dt_hours2;
    m.step_of_day += 1;

    // Each cell is treated on its own, so the cells are visited in storage
    // order (first index fastest), which keeps these passes over the grid
    // cheap.
    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            cell_type& c = m.cell(i, j);
            if (c.active) {
                // Hourly rain from the cell's rain gauge column, split evenly over the hour's
                // sub-steps. PET is the day's evaporation times the monthly pan coefficient,
                // shared evenly over the day's sub-steps.
                c.supply = m.rain_hourly(c.icolrf, h) / m.steps_per_hour;
                c.pet_step = m.evap * c.pet_coef(m.month) / static_cast<float>(m.steps_per_day);
                c.rain += c.supply;
            }
            // Cleared for inactive cells too, so no stale concentration or load from an earlier
            // sub-step stays on any cell.
            c.runoff_conc.fill(0.0f);
            c.step_load.fill(0.0f);
            // Irrigation reaches the stores in the first irr_nsteps sub-steps
            // of the day.
            if (c.active && c.irr_nsteps >= m.step_of_day) {
                c.supply += c.app_step_spr;
                c.surs += c.app_step_surf;
                c.uzs += c.app_step_uz;
                c.lzs += c.app_step_lz;
                c.irrigation += c.app_step_spr + c.app_step_surf + c.app_step_uz + c.app_step_lz;
            }
        }
    }

    pw_v3(m);

    for (int j = 1; j <= m.num_j; ++j) {
        for (int i = 1; i <= m.num_i; ++i) {
            cell_type& c = m.cell(i, j);
            // Only active cells with some impervious fraction get their impervious inputs set
            // before imperv runs. The others keep whatever values they had.
            if (!c.active || !(c.fimp > 0.0f)) continue;
            c.supply_imp = m.rain_hourly(c.icolrf, h) / m.steps_per_hour;
            c.pet_imp = m.evap * c.pet_coef(m.month) / static_cast<float>(m.steps_per_day);
        }
    }

    imperv(m);

    blend_land_fluxes(m);

    // The per-sub-step rates of reaches and reservoirs start from zero here. The runoff, exchange
    // and routing calls below add into them.
    for (int r = 1; r <= m.nreach; ++r) {
        m.reach(r).lateral_in = 0.0f;
        m.reach(r).lateral_out = 0.0f;
    }
    for (int r = 1; r <= m.nres; ++r) {
        res_type& rs = m.res(r);
        rs.side_q = 0.0f;
        rs.qin = 0.0f;
        rs.qout = 0.0f;
        rs.side_mass_rate.fill(0.0f);
    }
    for (int k = 1; k <= m.nwq; ++k) {
        for (int r = 1; r <= m.nreach; ++r) {
            m.reach(r).mass_in(k) = 0.0f;
            m.reach(r).mass_in_lower(k) = 0.0f;
        }
        for (int r = 1; r <= m.nres; ++r) {
            m.res(r).mass_out_rate(k) = 0.0f;
            m.res(r).mass_in_rate(k) = 0.0f;
        }
    }

    // The runoff-quality routines run before surface_water_routing, which uses the concentrations
    // and loads they set on the cells. The shared multipliers are drawn once per day in
    // once_a_day.
    if (m.buwo_runoff) {
        if (m.basic_wq) runoff_wqual_buwo(m);
        if (m.advanced_wq) runoff_adv_wqual_buwo(m, m.mult_n, m.mult_p, m.mult_c);
    } else {
        if (m.basic_wq) runoff_wqual(m);
        if (m.advanced_wq) runoff_adv_wqual(m, m.mult_n, m.mult_p, m.mult_c);
    }
    surface_water_routing(m);
    if (m.basic_wq || m.advanced_wq) calc_daily_wq_loads(m);
    grndwaterdis_cancell(m);
    grndwaterdis_reaches(m);
    grndwaterdis_ressta(m);
    cell_to_reach(m);
    cell_to_res(m);
    get_irr_surfacewater_canals(m);
    res_sta_exchanges(m);

    // Basin totals in cubic feet for this sub-step: member 6 collects surface runoff plus
    // interflow and member 7 collects percolation. end_of_day divides them by 86400.
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_type& c = m.cell(i, j);
            if (!c.active) continue;
            m.basin_flux(6) += (c.surf_out + c.ifw_out) * c.area;
            m.basin_flux(7) += c.perc_step * c.area;
        }
    }

    swb_evapandrain(m, m.evap, h);
    res_sta_routing(m);
    reach_routing(m);

    if (m.basic_wq) {
        decaybasic(m);
    } else if (m.advanced_wq) {
        // The behaviours flag picks the order of the reach, canal and lower-layer kinetics.
        // Without it, the single-layer reach kinetics run only when there is no lower layer.
        if (m.behaviours.reach_kinetics_before_canals) {
            advancedwq(m);
            advancedwq_canals(m);
            if (m.multiple_layers) advancedllwq(m);
        } else {
            advancedwq_canals(m);
            if (m.multiple_layers)
                advancedllwq(m);
            else
                advancedwq(m);
        }
    }
}

// Closes a day. It records the canal depth peak and the run totals, forms each cell's net
// recharge, steps the groundwater gw_steps times, writes the daily outputs, turns the day sums
// into mean rates and writes the check lines and the console line.
void end_of_day(Model& m) {
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            cell_type& c = m.cell(i, j);
            if (!c.active) continue;
            if (static_cast<double>(c.max_can_depth) < c.SW_depth) c.max_can_depth = static_cast<float>(c.SW_depth);
        }
    }
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            cell_type& c = m.cell(i, j);
            if (!c.active) continue;
            c.tot_rain += c.rain;
            c.tot_runoff += c.surf_runoff;
            c.tot_ifwo += c.interflow;
            c.tot_infil += c.percolation;
            c.tot_et += c.ET;
            c.tot_irr += c.irrigation;
            for (int k = 1; k <= m.nwq; ++k) c.tot_load(k) += c.runoff_load(k);
        }
    }
    // The day's net vertical inflow to the aquifer, feet over the cell: the
    // groundwater share of the irrigation application raises the head, the
    // irrigation water drawn from the aquifer lowers it.
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            cell_type& c = m.cell(i, j);
            if (!c.active) continue;
            c.gw_pmp += c.rech_pump;
            c.tot_gw_pmp += c.rech_pump;
            // Irrigation applied from groundwater, in inches, is spread over gw_day. The
            // groundwater volume drawn is spread over gw_day and the cell area. Both become feet
            // added to or taken from rech.
            const float applied = c.app_gw / (12.0f * m.gw_day);
            const float drawn = c.irr_gw_vol / (m.gw_day * c.area);
            c.rech = c.rech + c.rech_drain + c.rech_can + c.rech_reach + c.rech_res + c.rech_pump +
                     static_cast<double>(applied) - static_cast<double>(drawn);
        }
    }
    // grndwater runs after rech is complete, so every groundwater step sees the whole day's
    // vertical inflow.
    for (int k = 1; k <= m.gw_steps; ++k) grndwater(m);

    cell_output(m);
    rch_output(m);
    res_output(m);

    // The day's volume sums become mean rates per second over the day.
    for (int k = 1; k <= 7; ++k) m.basin_flux(k) = m.basin_flux(k) / 86400.0f;
    // A network without a second link or a first reach writes 0 there.
    const double link2_flow = m.nreachcon >= 2 ? m.reachcon(2).flow_sum / 86400.0 : 0.0;
    const double reach1_stage = m.nreach >= 1 ? static_cast<double>(m.reach(1).stage_sum) : 0.0;
    {
        std::string line;
        append_e(line, m.basin_flux(1));
        append_e(line, m.basin_flux(2));
        append_e(line, m.basin_flux(3));
        append_e(line, link2_flow);
        line += '\n';
        m.chk_stage << line;
    }

    m.irr_dem = m.irr_dem / 86400.0;
    m.irr_ext = m.irr_ext / 86400.0;
    // irr_int is built from irr_pcan and irr_res before they are divided, so it takes the raw day
    // volumes and the next two lines then convert those parts on their own.
    m.irr_int = (m.irr_pcan + m.irr_res) / 86400.0;
    m.irr_pcan = m.irr_pcan / 86400.0;
    m.irr_res = m.irr_res / 86400.0;
    // The column headed BasinQ in both irrigation files carries the stage sum of reach 1.
    write_check_line(m.chk_irr2, m.date_text, {reach1_stage, m.irr_dem, m.irr_ext, m.irr_int, m.irr_pcan, m.irr_res});

    float dem = 0.0f, tcan = 0.0f, gw = 0.0f, ext = 0.0f;
    for (int i = 1; i <= m.num_i; ++i) {
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_type& c = m.cell(i, j);
            if (!c.active) continue;
            // Inches over the cell to the day's mean flow in cubic feet per second.
            const float f = c.area * 1.915709e-6f * 0.5034722f;
            dem += c.irr_depth * f;
            tcan += c.irr_can_day * f;
            gw += c.irr_gw_day * f;
            ext += c.irr_ext_day * f;
        }
    }
    write_check_line(m.chk_irr, m.date_text, {reach1_stage, dem, tcan, gw, ext});

    // Console progress line: the date, the last sub-step length and the largest number of
    // water-quality sub-steps in the day.
    say_raw(m, " finished :" + fmt_i(m.month, 2) + "/" + fmt_i(m.day, 2) + "/" + fmt_i(m.year, 4) +
                   fmt_f(m.dt_sub_last, 12, 1) + fmt_i(m.max_wq_substeps, 3));
}

// day_counter is a Model field, so the day reached stays visible to the other routines and to the
// error messages. The loop returns at the first day start_of_day rejects.
void day_loop(Model& m) {
    for (m.day_counter = 1; m.day_counter <= kMaxDays; ++m.day_counter) {
        if (!start_of_day(m)) return;
        daily_resets(m);
        once_a_day(m);
        m.step_of_day = 0;
        // steps_per_hour is cast by truncation, so only whole sub-steps run in each hour.
        const int n = static_cast<int>(m.steps_per_hour);
        for (int h = 1; h <= 24; ++h)
            for (int s = 1; s <= n; ++s) substep(m, h, s);
        end_of_day(m);
        // Set only after a day completes, so it counts the finished days; run sets it to 1 before
        // the first day.
        m.ndays_real = static_cast<float>(m.day_counter);
    }
}

void end_of_run(Model& m) {
    water_budget_output(m);
    polygon_water_budget_output(m);
    write_hotstart(m);
}

namespace {

int run(Model& m, int argc, const char* const* argv) {
    // The first command-line argument, when given, is the project directory that project_file
    // builds paths under; without one a fixed default is used.
    m.project_dir = argc > 1 ? argv[1] : "C:\\Tavo_test\\";
    start_up(m);
    m.ndays_real = 1.0f;
    day_loop(m);
    end_of_run(m);
    // Exit status 1 when a forcing series ended before the start date, even though the run itself
    // finished.
    return m.series_ended_before_start ? 1 : 0;
}

// Pushes out buffered console and check-file text so that the days completed before a stop are
// kept.
void flush_outputs(Model& m) {
    m.console->flush();
    m.chk_stage.flush();
    m.chk_irr2.flush();
    m.chk_irr.flush();
}

}  // namespace

// Every path flushes the outputs before returning. A RunError supplies its own status, and
// out-of-memory and any other standard exception return 4. Each error is printed to standard error
// after the program name.
int tavo_main(Model& m, int argc, const char* const* argv) {
    try {
        const int status = run(m, argc, argv);
        flush_outputs(m);
        return status;
    } catch (const RunError& e) {
        flush_outputs(m);
        std::cerr << ' ' << m.behaviours.program_name << ": " << e.what() << '\n';
        return e.status();
    } catch (const std::bad_alloc&) {
        flush_outputs(m);
        std::cerr << ' ' << m.behaviours.program_name << ": out of memory\n";
        return 4;
    } catch (const std::exception& e) {
        flush_outputs(m);
        std::cerr << ' ' << m.behaviours.program_name << ": internal error: " << e.what() << '\n';
        return 4;
    }
}

}  // namespace tavo

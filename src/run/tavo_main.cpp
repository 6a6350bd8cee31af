// The run driver. It owns the order of all work and nothing else: every
// step below is a call to the routine of the subsystem that does it.
#include "run/tavo_main.h"

#include <exception>
#include <functional>
#include <iostream>
#include <new>

#include "core/clock.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/init_numerics.h"
#include "core/model.h"
#include "core/parallel.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "output/output.h"
#include "quality/quality.h"
#include "run/check_files.h"
#include "run/usage.h"
#include "water/water.h"

namespace tavo {

void start_up(Model& m) {
    read_start_up_inputs(m);
    open_outputs(m);
    // The cells each pass over canals, reaches and reservoirs serves, once
    // the flow paths are resolved.
    build_cell_lists(m);
}

void read_start_up_inputs(Model& m) {
    write_banner(m);
    read_data(m);
    // The daily series are positioned, and every record of the run's days
    // checked, before any output is written.
    scrollinput_evap(m);
    scrollinput_rain(m);
    scrollpntsrcfiles(m);
    init_reach_segments(m);
    init_timesteps(m);
    init_pw(m);
    init_waterelevations(m);
    read_hotstart(m);
    check_aquifer_step(m);
    check_irrigation_shares(m);
    read_polygon_output(m);
    claim_budget_files(m);
    read_rch_output(m);
    read_cell_output(m);
    claim_res_output(m);
    stamp_day_before_start(m);
    if (m.advanced_wq) {
        init_advanced(m);
        if (m.daily_solar) scrollinput_solar(m);
        if (m.daily_temperature) scrollinput_temperature(m);
    }
    check_series_through_run(m);
    check_continued_outputs(m);
}

void open_outputs(Model& m) {
    write_reach_check_files(m);
    write_cell_types_check_file(m);
    write_structure_check_file(m);
    init_cellset2(m);
    empty_previous_budgets(m);
    empty_previous_hotstart(m);
    open_stage_check_file(m);
    open_polygon_output(m);
    open_rch_output(m);
    open_cell_output(m);
    open_res_output(m);
    init_cell_water_budgets(m);
    open_irrigation_check_files(m);
    open_pump_log(m);
}

void once_a_day(Model& m) {
    irrigation(m);
    highwatertable(m);
    if (m.basic_wq || m.advanced_wq) grndwaterconc(m);
    draw_runoff_factors(m);
    rpsadd(m);
}

// Every phase below runs under the model's phase clock (timed), which
// costs one test of a null pointer in a normal run.
void substep(Model& m, int h, int s) {
    PhaseTimes* clock = m.phase_times;
    advance_step_clock(m, h, s);
    timed(clock, Phase::land_step, [&] { land_step(m, h); });
    timed(clock, Phase::step_resets, [&] { reset_step_inflows(m); });
    timed(clock, Phase::runoff_quality, [&] { runoff_quality(m); });
    timed(clock, Phase::surface_routing, [&] { surface_water_routing(m); });
    timed(clock, Phase::exchanges_outlets, [&] {
        grndwaterdis_cancell(m);
        grndwaterdis_reaches(m);
        grndwaterdis_ressta(m);
        cell_to_reach(m);
        cell_to_res(m);
        get_irr_surfacewater_canals(m);
    });
    timed(clock, Phase::reservoirs, [&] { res_sta_exchanges(m); });
    timed(clock, Phase::step_resets, [&] { add_land_basin_flux(m); });
    timed(clock, Phase::water_bodies, [&] { swb_evapandrain(m, m.evap, h); });
    timed(clock, Phase::reservoirs, [&] { res_sta_routing(m); });
    timed(clock, Phase::reach_routing, [&] { reach_routing(m); });
    timed(clock, Phase::kinetics, [&] { step_kinetics(m); });
    timed(clock, Phase::state_checks, [&] { check_network_state(m); });
}

void end_of_day(Model& m) {
    timed(m.phase_times, Phase::state_checks, [&] {
        check_land_storages(m);
        report_reach_withdrawals(m);
    });
    timed(m.phase_times, Phase::day_end_aquifer, [&] {
        record_max_canal_depth(m);
        add_day_to_run_totals(m);
        assemble_recharge(m);
        grndwater(m, m.gw_steps);
    });
    timed(m.phase_times, Phase::day_end_outputs, [&] {
        cell_output(m);
        rch_output(m);
        res_output(m);
        emergency_discharge_output(m);
        write_daily_check_lines(m);
        write_progress_line(m);
    });
}

bool run_day(Model& m) {
    if (!timed(m.phase_times, Phase::day_start, [&] { return read_day_forcing(m); })) return false;
    start_day_steps(m);
    timed(m.phase_times, Phase::day_start, [&] {
        reset_day_totals(m);
        once_a_day(m);
    });
    const int n = static_cast<int>(m.steps_per_hour);
    for (int h = 1; h <= 24; ++h)
        for (int s = 1; s <= n; ++s) substep(m, h, s);
    end_of_day(m);
    return true;
}

void day_loop(Model& m) {
    for (m.day_counter = 1; m.day_counter <= kMaxDays; ++m.day_counter)
        if (!run_day(m)) return;
}

void end_of_run(Model& m) {
    water_budget_output(m);
    polygon_water_budget_output(m);
    write_hotstart(m);
}

namespace {

int run(Model& m, int argc, const char* const* argv) {
    m.project_dir = argc > 1 ? argv[1] : default_project_dir();
    // What the cores do while the run starts up tells how many of them
    // other work leaves to its threads.
    const CoreUse cores_at_start = core_use_now();
    timed(m.phase_times, Phase::start_up, [&] {
        start_up(m);
        choose_run_threads(m, cores_at_start);
    });
    day_loop(m);
    timed(m.phase_times, Phase::end_of_run, [&] { end_of_run(m); });
    return kExitNormal;
}

}  // namespace

int run_guarded(Model& m, const std::function<int()>& body) {
    auto report = [&](const std::string& text) {
        m.console->flush();
        std::cerr << ' ' << m.behaviours.program_name << ": " << text << '\n';
    };
    int status = kExitNormal;
    try {
        status = body();
    } catch (const RunError& e) {
        report(e.what());
        status = e.status();
    } catch (const std::bad_alloc&) {
        report("out of memory");
        status = kExitInternalError;
    } catch (const std::exception& e) {
        report(std::string("internal error: ") + e.what());
        status = kExitInternalError;
    }
    // However the run ended, the files it wrote are closed, and a file that
    // could not be written whole is said: a run that otherwise ended well
    // then ends with the status of an output error.
    try {
        close_run_outputs(m);
    } catch (const OutputError& e) {
        report(e.what());
        if (status == kExitNormal) status = e.status();
    }
    m.console->flush();
    return status;
}

int tavo_main(Model& m, int argc, const char* const* argv) {
    if (asks_for_usage(argc, argv)) {
        *m.console << usage_text(m.behaviours.program_name) << std::flush;
        return kExitNormal;
    }
    return run_guarded(m, [&] { return run(m, argc, argv); });
}

}  // namespace tavo

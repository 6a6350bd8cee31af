// Where a run spends its time: an optional clock on the phases of the run
// driver. A normal run has none (the model's pointer is null) and each
// phase then costs one test of that pointer; the whole-run benchmark hangs
// one on the model to read the wall time of every phase afterwards.
#pragma once

#include <array>
#include <chrono>
#include <utility>

namespace tavo {

// The phases of a run, in the order the driver meets them.
enum class Phase {
    start_up,          // tables, checks, output files, series positioning
    day_start,         // forcing, day resets, irrigation, high water table, point sources
    land_step,         // per cell: rain, PET, irrigation, both balances, blending
    step_resets,       // per-step resets of reaches and reservoirs; the land's basin sums
    runoff_quality,    // runoff concentrations
    surface_routing,   // cell runoff to canals, reaches and reservoirs; daily loads
    exchanges_outlets, // aquifer exchanges, canal outlets and canal withdrawals
    reservoirs,        // reservoir outlets and routing
    water_bodies,      // direct rain and evaporation on canals, reaches, reservoirs
    reach_routing,     // reach routing with structures, boundaries and transport
    kinetics,          // basic decay or the advanced kinetics
    state_checks,      // finite state of each step, land storages, withdrawals
    day_end_aquifer,   // largest canal depths, run totals, recharge, the aquifer steps
    day_end_outputs,   // daily output lines, check files, progress line
    end_of_run,        // water budgets and the hot-start file
};
inline constexpr int kPhaseCount = static_cast<int>(Phase::end_of_run) + 1;

// What each phase holds, for a report of the times.
inline constexpr std::array<const char*, kPhaseCount> kPhaseNames = {
    "start-up",
    "day start: forcing, resets, irrigation, point sources",
    "land: rain, PET, irrigation, balances, blending",
    "step resets, land basin sums",
    "runoff quality",
    "surface routing and daily loads",
    "aquifer exchanges, canal outlets, withdrawals",
    "reservoirs: outlets and routing",
    "direct rain and evaporation on water",
    "reach routing, structures, boundaries, transport",
    "kinetics / decay",
    "checks: finite state, storages, withdrawals",
    "day end: totals, recharge, aquifer steps",
    "day end: outputs and progress line",
    "end of run: budgets, hot start",
};

// Wall seconds spent in each phase.
struct PhaseTimes {
    std::array<double, kPhaseCount> seconds{};
    double& operator[](Phase p) { return seconds[static_cast<std::size_t>(p)]; }
    double operator[](Phase p) const { return seconds[static_cast<std::size_t>(p)]; }
};

// Runs `work` and returns what it returns, adding its wall time to phase p
// of `clock` when there is one.
template <class Work>
inline decltype(auto) timed(PhaseTimes* clock, Phase p, Work&& work) {
    if (clock == nullptr) [[likely]]
        return std::forward<Work>(work)();
    struct Lap {
        PhaseTimes& clock;
        Phase p;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        ~Lap() { clock[p] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
    } lap{*clock, p};
    return std::forward<Work>(work)();
}

}  // namespace tavo

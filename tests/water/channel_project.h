// A small project built around a channel network, for runs of the whole
// program: a grid whose middle column holds the reaches (each reach takes
// an even share of its rows, from the top), every other cell draining
// across to it over land. Reaches, links, structures, water-level
// boundaries and reach withdrawals are the test's; the land is plain
// grassland under one rain gauge with the aquifer 5 ft below the land.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace tavo::test {

struct ChannelReach {
    float length = 2000.0f;  // ft
    float width = 40.0f;     // ft
    float bed = 2.0f;        // ft; every reach starts with its water at 8 ft
    float manning = 0.03f;
    float leakance = 0.0f;  // bed leakance towards the aquifer, per day
};

struct ChannelProject {
    int num_i = 6, num_j = 5;
    // Land elevation of every cell (ft); the aquifer starts 5 ft below it.
    float elev = 20.0f;
    std::vector<ChannelReach> reaches;
    std::vector<std::pair<int, int>> links;  // from, to (0 the outfall)
    // Structure records after the label, as the tables hold them:
    // "1,2,3.0,<12 crests>,10.0" for a weir, "1,2,-4.0,0.0,'box',5.0,1.5,0.0"
    // for a culvert.
    std::vector<std::string> weirs, culverts;
    // A fixed water-level boundary (reach, level) for each.
    std::vector<std::pair<int, float>> boundaries;
    // Water-level boundaries held by a level series: the reach and the
    // level (ft) of every hour of the run as a function of the hour counted
    // from the start (0 is 1/1/2001 0:00).
    struct LevelSeries {
        int reach = 0;
        std::function<double(int)> level;
    };
    std::vector<LevelSeries> level_series;
    // Reach point sources: reach and a steady flow (cfs, negative
    // withdraws), at the given concentrations (mg/l; 1 mg/l of every
    // constituent where none are given).
    struct ReachSource {
        int reach = 0;
        double flow = 0.0;
        std::vector<double> conc;
    };
    std::vector<ReachSource> reach_sources;
    std::string transport_option = "none";
    // The simulated days from 1/1/2001; the series run a day longer.
    int days = 1;
    // Rain on every hour of every day after the first (inches an hour).
    double rain = 0.0;
    // Evaporation of every day (inches).
    double evap = 0.1;
};

// Writes the project into d for `program` (TAVO_EXE or TAVO_BETA_EXE, whose
// reach point-source series differ in layout), with its output folder.
void write_channel_project(const TempDir& d, const ChannelProject& p, const std::string& program);

// Runs `program` on the project in d on one thread; a run still going
// after `seconds` is killed, and its status is then that of the timeout
// (124), which no ending of the program gives.
CommandResult run_with_timeout(const TempDir& d, const std::string& program, int seconds);

}  // namespace tavo::test

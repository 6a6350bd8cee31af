// A large generated project: a basin of 135 x 135 cells at 1,000 ft with a
// branching channel network, canals, irrigation, structures, reservoirs,
// point sources, a tidal outlet and a year of hourly rain. The whole-run
// benchmark runs it, and tests run a few days of it so that it stays a
// valid project as the readers grow stricter.
//
// Everything is written at run time from fixed formulas and the program's
// own uniform generator, so two calls with the same options write the same
// files.
#pragma once

#include <filesystem>
#include <string>

namespace tavo::bench {

struct LargeBasinOptions {
    // Simulated days from 1 January 2001 (the end date of the parameter
    // record); the forcing series run a month before and a few days past.
    int days = 365;
    // The water-quality mode of the parameter record: "none", "Basic",
    // "Advanced: Single Layer" or "Advanced: Multiple Layers".
    std::string transport_option = "none";
    // Reach point-source series as the earlier build reads them (list
    // records of year, month, day and values) instead of dated lines.
    bool beta_series = false;
};

// What the project holds, as written.
struct LargeBasinFacts {
    int num_i = 0, num_j = 0;
    int active_cells = 0;
    int canal_cells = 0;
    int irrigated_cells = 0;
    int reach_cells = 0;
    int reservoir_cells = 0;
    int reaches = 0;
    int links = 0;
    int weirs = 0, culverts = 0, gates = 0, pumps = 0;
    int reservoirs = 0, reservoir_outlets = 0;
    int reach_point_sources = 0, cell_point_sources = 0;
    int output_cells = 0, output_reaches = 0, polygons = 0;
    int rain_gauges = 0;
    // Over the first simulated year, averaged over the gauges.
    int wet_days = 0;
    double rain_inches = 0.0;
};

// Writes the project into `dir` (created when missing, with its output
// folder). The forcing and series files are named relative to the project
// folder: run the program inside it with "./" as its directory. Throws
// std::runtime_error when a file cannot be written or an option is out of
// range.
LargeBasinFacts write_large_basin(const std::filesystem::path& dir, const LargeBasinOptions& options);

}  // namespace tavo::bench

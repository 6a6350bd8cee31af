// Writes the large generated basin into a folder, for running it by hand:
//
//   write_large_basin DIR [--days N] [--mode MODE] [--beta]
//
// MODE is the water-quality mode of the parameter record ("none", "Basic",
// "Advanced: Single Layer" or "Advanced: Multiple Layers"); --beta writes
// the reach point-source series as the earlier build reads them. Then run
// the program inside DIR: cd DIR && tavo ./
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "large_basin.h"

int main(int argc, char** argv) {
    tavo::bench::LargeBasinOptions o;
    std::string dir;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--days" && k + 1 < argc) {
            o.days = std::atoi(argv[++k]);
        } else if (a == "--mode" && k + 1 < argc) {
            o.transport_option = argv[++k];
        } else if (a == "--beta") {
            o.beta_series = true;
        } else if (dir.empty() && !a.starts_with("--")) {
            dir = a;
        } else {
            std::cerr << "usage: write_large_basin DIR [--days N] [--mode MODE] [--beta]\n";
            return 2;
        }
    }
    if (dir.empty()) {
        std::cerr << "usage: write_large_basin DIR [--days N] [--mode MODE] [--beta]\n";
        return 2;
    }
    try {
        const auto f = tavo::bench::write_large_basin(dir, o);
        std::cout << "wrote " << dir << ": " << f.active_cells << " active cells, " << f.canal_cells << " canal cells, "
                  << f.irrigated_cells << " irrigated, " << f.reach_cells << " reach cells, " << f.reservoir_cells
                  << " reservoir cells; " << f.reaches << " reaches, " << f.links << " links, " << f.weirs
                  << " weirs, " << f.culverts << " culverts, " << f.gates << " gates, " << f.pumps << " pump; "
                  << f.reservoirs << " reservoirs with " << f.reservoir_outlets << " outlets; " << f.rain_inches
                  << " in of rain on " << f.wet_days << " wet days in the first year\n";
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}

// What reading every series through at start-up costs: the start-up of the
// large generated basin, with the share of the read through its series, and
// a long forcing series read through and then read day by day as the run
// reads it.
//
//   series_read_through [--days N] [--years Y] [--gauges G] [--dir DIR] [--keep]
//
// The large basin (bench/large_basin.cpp) is written for N simulated days
// (365); its start-up (every table and series read and checked, no output
// opened) is timed, then the read through of its series on its own. The
// long series is Y years (100) of hourly rain for G gauges (50) and daily
// evaporation: the positioning, the read through and the day loop's own
// reads of the forcing are timed one after the other, with the resident
// size of the process before and after the read through.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "core/init_numerics.h"
#include "core/model.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "large_basin.h"
#include "run/tavo_main.h"

namespace {

struct Options {
    int days = 365;
    int years = 100;
    int gauges = 50;
    std::filesystem::path dir;
    bool keep = false;
};

[[noreturn]] void usage() {
    std::cerr << "usage: series_read_through [--days N] [--years Y] [--gauges G] [--dir DIR] [--keep]\n";
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--days" && k + 1 < argc)
            o.days = std::atoi(argv[++k]);
        else if (a == "--years" && k + 1 < argc)
            o.years = std::atoi(argv[++k]);
        else if (a == "--gauges" && k + 1 < argc)
            o.gauges = std::atoi(argv[++k]);
        else if (a == "--dir" && k + 1 < argc)
            o.dir = argv[++k];
        else if (a == "--keep")
            o.keep = true;
        else
            usage();
    }
    if (o.days < 1 || o.years < 1 || o.years > 100 || o.gauges < 1) usage();
    if (o.dir.empty())
        o.dir = std::filesystem::temp_directory_path() / ("tavo-series-read-through-" + std::to_string(getpid()));
    return o;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <class F>
double timed(F f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return seconds_since(t0);
}

// Largest resident size of the process so far, MB.
double peak_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Resident size of the process now, MB.
double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1.0e6;
}

void large_basin(const Options& o) {
    const std::filesystem::path dir = o.dir / "basin";
    tavo::bench::LargeBasinOptions lo;
    lo.days = o.days;
    tavo::bench::write_large_basin(dir, lo);
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::ofstream console("console.txt");
    auto m = std::make_unique<tavo::Model>(tavo::tavo_behaviours(), console);
    m->project_dir = "./";
    const double start_up = timed([&] { tavo::read_start_up_inputs(*m); });
    const double through = timed([&] { tavo::check_series_through_run(*m); });
    std::printf("large basin, %d days: start-up (every input read and checked) %.3f s, of which the read through "
                "every series about %.3f s; peak %.0f MB\n",
                o.days, start_up, through, peak_mb());
    std::filesystem::current_path(home);
}

void long_series(const Options& o) {
    const std::filesystem::path dir = o.dir / "series";
    std::filesystem::create_directories(dir);
    const int first = tavo::cal_to_jd(1901, 1, 1);
    const int last = tavo::cal_to_jd(1900 + o.years, 12, 31);
    {
        std::ofstream evap(dir / "evap.csv"), rain(dir / "rainfall.csv");
        rain << "Year,Month,Day,Hour";
        for (int g = 1; g <= o.gauges; ++g) rain << ",G" << g;
        rain << "\n";
        std::string values;
        for (int jd = first; jd <= last; ++jd) {
            int y = 0, mo = 0, d = 0;
            tavo::jd_to_cal(jd, y, mo, d);
            const std::string date = std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(d);
            evap << date << ",0.125\n";
            for (int h = 1; h <= 24; ++h) {
                values.clear();
                // Mostly dry hours, a wet one now and then, as a gauge records.
                for (int g = 1; g <= o.gauges; ++g) values += ((jd + h + g) % 17 == 0) ? ",0.0250" : ",0";
                rain << date << "," << h << values << "\n";
            }
        }
    }
    const double mb = static_cast<double>(std::filesystem::file_size(dir / "rainfall.csv")) / 1.0e6;
    std::ostringstream console;
    tavo::Model m(tavo::tavo_behaviours(), console);
    m.project_dir = dir.string() + "/";
    m.evap_file = m.project_dir + "evap.csv";
    m.num_rainfall_ids = o.gauges;
    m.rain_hourly.allocate(o.gauges, 24);
    m.rain_daily.allocate(o.gauges);
    m.start_year = 1901;
    m.start_month = 1;
    m.start_day = 1;
    m.end_year = 1900 + o.years;
    m.end_month = 12;
    m.end_day = 31;
    tavo::init_timesteps(m);
    const double positioning = timed([&] {
        tavo::scrollinput_evap(m);
        tavo::scrollinput_rain(m);
    });
    const double before = resident_mb();
    const double through = timed([&] { tavo::check_series_through_run(m); });
    const double after = resident_mb();
    int days = 0;
    const double day_loop = timed([&] {
        while (tavo::read_day_forcing(m)) ++days;
    });
    std::printf("long series, %d years (%d days) of hourly rain for %d gauges (%.0f MB): positioning %.3f s; "
                "read through at start-up %.2f s; the day loop's own reads %.2f s (%.1f us a day); resident "
                "%.1f MB before the read through, %.1f MB after it\n",
                o.years, days, o.gauges, mb, positioning, through, day_loop, 1.0e6 * day_loop / days, before, after);
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    int status = 0;
    try {
        large_basin(o);
        long_series(o);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        status = 1;
    }
    if (!o.keep) std::filesystem::remove_all(o.dir);
    return status;
}

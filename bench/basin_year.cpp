// The whole-run benchmark: writes the large generated basin into a scratch
// folder and runs it through the program's own driver for a year (or the
// days asked for) in each water-quality mode, then prints the wall and CPU
// time, simulated days, cell-steps and link sub-steps per second and the
// share of each phase of the run.
//
//   basin_year [--days N] [--mode MODE]... [--beta] [--dir DIR] [--keep]
//
// Without --mode it runs "none", "Basic" and "Advanced: Single Layer". --beta
// runs the earlier build. The project is written to DIR (default: a folder
// under the system's temporary folder), one sub-folder per mode, and
// removed afterwards unless --keep is given. The console of each run goes
// to console.txt in its folder.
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
#include <string>
#include <thread>
#include <vector>

#include "core/format.h"
#include "core/model.h"
#include "core/parallel.h"
#include "core/phase_times.h"
#include "large_basin.h"
#include "run/tavo_main.h"

namespace {

using tavo::Phase;

// Settings read from the command line; parse fills in the modes and the folder when they are left
// empty.
struct Options {
    int days = 365;
    std::vector<std::string> modes;
    bool beta = false;
    std::filesystem::path dir;
    bool keep = false;
};

// Prints the usage to the error stream and ends the process with status 2; parse calls it for an
// unknown argument, an option missing its value, or fewer than one day.
[[noreturn]] void usage() {
    std::cerr << "usage: basin_year [--days N] [--mode MODE]... [--beta] [--dir DIR] [--keep]\n";
    std::exit(2);
}

// Reads the arguments left to right, and an option that takes a value consumes the next one.
// --mode may repeat and keeps its order, so "--days 30 --mode Basic --mode none" gives 30 days and
// the modes Basic then none.
Options parse(int argc, char** argv) {
    Options o;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        // std::atoi gives 0 for text that is not a number, and the check below then rejects it as
        // fewer than one day.
        if (a == "--days" && k + 1 < argc)
            o.days = std::atoi(argv[++k]);
        else if (a == "--mode" && k + 1 < argc)
            o.modes.emplace_back(argv[++k]);
        else if (a == "--beta")
            o.beta = true;
        else if (a == "--dir" && k + 1 < argc)
            o.dir = argv[++k];
        else if (a == "--keep")
            o.keep = true;
        else
            usage();
    }
    if (o.days < 1) usage();
    if (o.modes.empty()) o.modes = {"none", "Basic", "Advanced: Single Layer"};
    // The process id in the name gives two benchmarks that run at the same time different folders.
    if (o.dir.empty()) o.dir = std::filesystem::temp_directory_path() / ("tavo-basin-year-" + std::to_string(getpid()));
    return o;
}

// Keeps only letters and digits, lower-cased: "Advanced: Single Layer" becomes
// "advancedsinglelayer" and "none" stays "none".
std::string folder_of(const std::string& mode) {
    std::string s;
    for (char c : mode)
        if (std::isalnum(static_cast<unsigned char>(c))) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Adds user and system time. The two microsecond fields are summed before scaling, so a sum above
// one million still converts correctly.
double cpu_seconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

std::string fixed(double v, int decimals) { return std::string(tavo::trim(tavo::fmt_f(v, 24, decimals))); }

// Scales a rate to millions or thousands with a suffix, so 2,500,000 becomes "2.50 M". Below a
// thousand a bare space stands in for the suffix, so the unit word that follows is still
// separated.
std::string rate(double per_second) {
    if (per_second >= 1e6) return fixed(per_second / 1e6, 2) + " M";
    if (per_second >= 1e3) return fixed(per_second / 1e3, 2) + " k";
    return fixed(per_second, 2) + " ";
}

// One run of the project in `dir`; returns the exit status.
int run_mode(const Options& o, const std::string& mode, const std::filesystem::path& home) {
    const std::filesystem::path dir = o.dir / folder_of(mode);
    // Clears what an earlier run of the same mode left, so its output cannot mix with this run's.
    std::filesystem::remove_all(dir);
    const auto w0 = std::chrono::steady_clock::now();
    const tavo::bench::LargeBasinFacts f =
        tavo::bench::write_large_basin(dir, {.days = o.days, .transport_option = mode, .beta_series = o.beta});
    const double write_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();

    // The series are named relative to the project folder, as a modeller
    // runs the program inside it.
    std::filesystem::current_path(dir);
    // Opened after the change of directory, so the console lands in the mode's folder.
    std::ofstream console("console.txt");
    auto m = std::make_unique<tavo::Model>(o.beta ? tavo::beta_behaviours() : tavo::tavo_behaviours(), console);
    tavo::PhaseTimes times;
    // The model adds each phase's seconds into times through this pointer, which is why times is
    // declared before the run and read after it.
    m->phase_times = &times;
    // The program name and the project folder "./" form the two arguments handed to tavo_main.
    const char* args[] = {o.beta ? "tavo-beta" : "tavo", "./"};

    // RUSAGE_SELF covers the whole process, so the difference of the two readings includes the
    // time of every thread the run uses.
    rusage u0{}, u1{};
    getrusage(RUSAGE_SELF, &u0);
    const auto t0 = std::chrono::steady_clock::now();
    const int status = tavo::tavo_main(*m, 2, args);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    getrusage(RUSAGE_SELF, &u1);
    console.close();
    // Returns to the starting folder, so the next mode's folder and the final removal resolve
    // against it when --dir is relative.
    std::filesystem::current_path(home);

    const double cpu = cpu_seconds(u1) - cpu_seconds(u0);
    const double user = static_cast<double>(u1.ru_utime.tv_sec - u0.ru_utime.tv_sec) +
                        1e-6 * static_cast<double>(u1.ru_utime.tv_usec - u0.ru_utime.tv_usec);
    // Taken from the model, so the rates use the days that were actually simulated.
    const double days = static_cast<double>(m->ndays_real);
    long long active = 0;
    for (int i = 1; i <= m->num_i; ++i)
        for (int j = 1; j <= m->num_j; ++j)
            if (m->cell_par(i, j).active) ++active;
    // For example, 17,000 active cells × 48 steps a day × 365 days gives about 298 million
    // cell-steps.
    const double cell_steps = static_cast<double>(active) * m->steps_per_day * days;
    const double substeps = static_cast<double>(m->routing.run_substeps);
    // Each routing sub-step moves water along every link, so links × sub-steps counts the link
    // updates over the run.
    const double link_substeps = static_cast<double>(m->nreachcon) * substeps;
    // The simulated days run between start-up and the end of the run.
    const double day_wall = wall - times[Phase::start_up] - times[Phase::end_of_run];

    std::cout << "\nmode \"" << mode << "\" (" << args[0] << "): exit " << status << ", " << fixed(days, 0)
              << " days simulated on " << m->threads << " thread(s) (project written in " << fixed(write_s, 1)
              << " s)\n"
              << "  wall " << fixed(wall, 2) << " s, CPU " << fixed(cpu, 2) << " s (user " << fixed(user, 2)
              << " s), peak resident memory of the process so far " << u1.ru_maxrss / 1024 << " MB\n"
              << "  " << fixed(days / day_wall, 3) << " simulated days/s; " << rate(cell_steps / day_wall)
              << "cell-steps/s (" << active << " active cells x 48 steps a day); " << rate(link_substeps / day_wall)
              << "link sub-steps/s (" << m->nreachcon << " links x " << fixed(substeps / days, 0)
              << " routing sub-steps a day, mean " << fixed(days * 86400.0 / substeps, 1) << " s)\n";
    // Each phase's share is taken of the whole wall time, and sum collects the phases so the
    // remainder can be shown below.
    double sum = 0.0;
    std::cout << "  phase                                                     s    share\n";
    for (int p = 0; p < tavo::kPhaseCount; ++p) {
        const double s = times.seconds[static_cast<std::size_t>(p)];
        sum += s;
        std::cout << "  " << tavo::fit(tavo::kPhaseNames[static_cast<std::size_t>(p)], 52) << tavo::fmt_f(s, 9, 2)
                  << tavo::fmt_f(100.0 * s / wall, 7, 1) << " %\n";
    }
    // The time that no phase claimed is the wall time minus the sum of the phases.
    std::cout << "  " << tavo::fit("other (day and step loops, clock)", 52) << tavo::fmt_f(wall - sum, 9, 2)
              << tavo::fmt_f(100.0 * (wall - sum) / wall, 7, 1) << " %\n";
    // One line to collect repeated runs by.
    std::cout << "RESULT mode=" << folder_of(mode) << " build=" << args[0] << " status=" << status
              << " threads=" << m->threads << " days=" << fixed(days, 0) << " wall=" << fixed(wall, 3) << " cpu=" << fixed(cpu, 3)
              << " days_per_s=" << fixed(days / day_wall, 4) << " cell_steps_per_s=" << fixed(cell_steps / day_wall, 0)
              << " link_substeps_per_s=" << fixed(link_substeps / day_wall, 0)
              << " substeps_per_day=" << fixed(substeps / days, 1);
    // The per-phase seconds follow in phase order as p0, p1 and so on, matching the rows of the
    // table above.
    for (int p = 0; p < tavo::kPhaseCount; ++p)
        std::cout << " p" << p << "=" << fixed(times.seconds[static_cast<std::size_t>(p)], 3);
    std::cout << "\n";
    (void)f;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    const std::filesystem::path home = std::filesystem::current_path();
    // Only reported here; each run picks its own thread count after reading its input.
    const char* threads = std::getenv("OMP_NUM_THREADS");
    std::cout << "Tavo whole-run benchmark: the large generated basin, " << o.days << " days from 01/01/2001\n"
              << "  OMP_NUM_THREADS=" << (threads ? threads : "(unset)")
              << "; each run chooses its threads after reading its input (one thread: the serial code path); cores: "
              << std::thread::hardware_concurrency() << "\n";
    // An exception while writing or running any mode ends the program with status 1, and the
    // folder is then not removed.
    try {
        // A one-day project is enough for the printed counts: the layout does not depend on the
        // length, and the wet days and rain total are those of the generated year.
        const tavo::bench::LargeBasinFacts f = tavo::bench::write_large_basin(o.dir / "facts", {.days = 1});
        std::filesystem::remove_all(o.dir / "facts");
        std::cout << "  grid " << f.num_i << " x " << f.num_j << " at 1,000 ft: " << f.active_cells
                  << " active cells, canals on " << f.canal_cells << ", " << f.irrigated_cells << " irrigated; "
                  << f.reaches << " reaches, " << f.links << " links, " << f.weirs << " weirs, " << f.culverts
                  << " culverts, " << f.gates << " gates, " << f.pumps << " pump; " << f.reservoirs
                  << " reservoirs with " << f.reservoir_outlets << " outlets; " << f.reach_point_sources << " reach and "
                  << f.cell_point_sources << " cell point sources; " << f.output_cells << " output cells, "
                  << f.output_reaches << " output reaches, " << f.polygons << " polygon; " << f.rain_gauges
                  << " rain gauges, " << fixed(f.rain_inches, 1) << " in of rain on " << f.wet_days
                  << " wet days in the year\n";
        // A later failure replaces an earlier one, so statuses 3 then 1 give an exit of 1; the
        // result is 0 only when every mode returns 0.
        int worst = 0;
        for (const std::string& mode : o.modes) {
            const int status = run_mode(o, mode, home);
            if (status != 0) worst = status;
        }
        // The folder is removed only after every mode has run and only without --keep.
        if (!o.keep) std::filesystem::remove_all(o.dir);
        return worst;
    } catch (const std::exception& e) {
        std::cerr << "basin_year: " << e.what() << '\n';
        return 1;
    }
}

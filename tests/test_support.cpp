/*
 * Helpers that build scratch projects and model states for the tests and read back what runs leave
 * behind. TempDir gives each test its own folder, which copy_example, edit and outputs_of fill and
 * inspect. hand_grid, list_cell and hand_pervious_part set up a small grid by hand, and land_pass
 * and route_runoff then drive one land step and the surface routing on it. The remaining functions
 * build input texts (cell tables, parameter records, forcing series, other encodings) or run a
 * built program through the shell.
 */
#include "test_support.h"

#include "core/format.h"
#include "core/model.h"
#include "core/utility_routines.h"
#include "water/water.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tavo::test {

// Builds the name from the process id, a process-wide counter and a random number, and retries
// until create_directory reports that it made a new folder, so two tests never share one.
TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("tavo_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
                        std::to_string(rd() % 100000));
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& relative, const std::string& contents) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << contents;
}

std::string TempDir::read(const std::string& relative) const { return read_file(path_ / relative); }

bool TempDir::exists(const std::string& relative) const { return std::filesystem::exists(path_ / relative); }

std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    // A missing or unreadable file throws rather than reading as empty.
    if (!f) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> quoted_messages(const std::string& page, const std::string& start) {
    std::vector<std::string> found;
    const std::vector<std::string> lines = lines_of(page);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Only a line whose four-blank indent is followed directly by `start` opens a block.
        if (lines[k].rfind("    " + start, 0) != 0) continue;
        std::string text = lines[k].substr(4);
        // Continuation lines are indented by exactly four blanks and have text after them, and a
        // line that opens another block ends this one. For example "    Error: x" followed by "
        // more" gives "Error: x more".
        while (k + 1 < lines.size() && lines[k + 1].rfind("    ", 0) == 0 && lines[k + 1].size() > 4 &&
               lines[k + 1][4] != ' ' && lines[k + 1].rfind("    " + start, 0) != 0)
            text += " " + lines[++k].substr(4);
        found.push_back(text);
    }
    return found;
}

std::string one_line(const std::string& page) {
    std::string s;
    for (const char c : page) {
        // Leading blanks are dropped, because s is still empty. A trailing run becomes one blank,
        // so "a \n\tb\n" gives "a b ".
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (!blank)
            s += c;
        else if (!s.empty() && s.back() != ' ')
            s += ' ';
    }
    return s;
}

std::string exponent_text(double v) {
    std::string s;
    append_e(s, v);
    return s;
}

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

void hand_grid(Model& m, int num_i, int num_j) {
    m.num_i = num_i;
    m.num_j = num_j;
    // ncells starts at 0 so that each list_cell call counts exactly one listed cell.
    m.ncells = 0;
    allocate_grid(m, num_i, num_j);
    m.cell_listed.allocate(num_i, num_j);
}

void hand_pervious_part(const CellRef& c) {
    c.cl.icept_cap = 0.1f;
    c.cl.uz_nominal = 1.0f;
    c.cl.lz_nominal = 10.0f;
    c.cs.lzs = 10.0f;
    c.cl.infil_index = 0.125f;
    c.cl.infil_ratio = 1.5f;
    c.cl.infil_exp = 2.0f;
    c.cl.ifw_index = 0.5f;
    c.cl.ifw_recess = 0.5f;
    c.cl.lz_et_par = 0.5f;
}

void land_pass(Model& m, float rain, float pet) {
    // Gives the step one rain gauge with 24 hours when none is allocated yet.
    if (m.rain_hourly.n1() < 1 || m.rain_hourly.n2() < 1) m.rain_hourly.allocate(1, 24);
    // At least one rainfall id must exist for gauge 1 to be read.
    m.num_rainfall_ids = std::max(m.num_rainfall_ids, 1);
    // An hour's rain falls in its two sub-steps.
    m.rain_hourly(1, 1) = rain * m.steps_per_hour;
    m.month = 1;
    // The day's evaporation gives each step its share, evap / steps_per_day:
    // the evaporation nearest to steps_per_day x pet whose share is pet.
    const float steps = static_cast<float>(m.steps_per_day);
    // For example, with pet 0.01, pet x steps may not divide back to exactly 0.01f. The loop then
    // moves evap by one float at a time towards the side that brings the share to pet, at most 8
    // times.
    float evap = pet * steps;
    for (int k = 0; k < 8 && evap / steps != pet; ++k)
        evap = std::nextafter(evap, evap / steps < pet ? HUGE_VALF : -HUGE_VALF);
    m.evap = evap;
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i) {
            // Every cell reads gauge 1 and takes the full potential evaporation of month 1.
            m.cell_par(i, j).icolrf = 1;
            m.cell_land(i, j).pet_coef(1) = 1.0f;
        }
    m.step_of_day = 1;
    land_step(m, 1);
}

void route_runoff(Model& m) {
    for (int j = 1; j <= m.num_j; ++j)
        for (int i = 1; i <= m.num_i; ++i) {
            const cell_par_type& p = m.cell_par(i, j);
            // Inactive cells get 0 so that routing sees no runoff from them.
            m.land_runoff_vol.data()[land_slot(m, i, j)] = p.active ? step_runoff_volume(m.cell_step(i, j), p.area) : 0.0f;
        }
    surface_water_routing(m);
}

CellRef cell_at(Model& m, int i, int j) {
    // The references follow CellRef's field order: par, land, wq, state, step, day, irr, tot.
    return {m.cell_par(i, j),   m.cell_land(i, j), m.cell_wq(i, j),  m.cell_state(i, j),
            m.cell_step(i, j),  m.cell_day(i, j),  m.cell_irr(i, j), m.cell_tot(i, j)};
}

bool untouched(const CellRef& c) {
    // Each record is compared with its value-initialised form, which the header takes to be what
    // allocation leaves.
    return c.cp == cell_par_type{} && c.cl == cell_land_type{} && c.cq == cell_wq_type{} &&
           c.cs == cell_state_type{} && c.cst == cell_step_type{} && c.cd == cell_day_type{} &&
           c.ci == cell_irr_type{} && c.ct == cell_tot_type{};
}

CellRef list_cell(Model& m, int i, int j) {
    // Keeps ncells and the listed mask in step with each other. The returned references are then
    // set to the fixed active-cell values.
    ++m.ncells;
    m.cell_listed(i, j) = 1;
    CellRef c = cell_at(m, i, j);
    c.cp.active = true;
    c.cp.area = 250000.0f;
    c.cp.elev = 20.0f;
    c.cp.flux_code = 100;
    return c;
}

std::string cell_record(int i, int j, const std::string& feature, double slope, const std::vector<double>& values) {
    std::ostringstream s;
    // Nine significant digits. For example, cell_record(2, 3, "No Features", 0.1, {1.5}) gives
    // "2,3,0,'Z1','cell 2 3',0.1,500,'No Features','N',1.5".
    s.precision(9);
    s << i << ',' << j << ",0,'Z1','cell " << i << ' ' << j << "'," << slope << ",500,'" << feature << "','N'";
    for (double v : values) s << ',' << v;
    s << '\n';
    return s.str();
}

std::vector<double> usable_cell1_values() {
    std::vector<double> v(238, 0.0);
    // Value n sits at index n - 1, so v[2 - 1] is column 11 of the record.
    v[2 - 1] = 1.0;    // upper-zone nominal storage
    v[3 - 1] = 0.2;    // overland roughness
    v[7 - 1] = 5.0;    // lower-zone nominal storage
    v[9 - 1] = 2.0;    // infiltration ratio
    v[108 - 1] = 0.2;  // porosity
    v[187 - 1] = 10.0; // canal width (used where the feature holds a canal)
    return v;
}

std::string cell1_table(const std::vector<std::pair<int, int>>& cells) {
    std::string s = "I,J,Id,Zone,Name,Slope,Length,Feature,Flag,Values\n";
    for (const auto& [i, j] : cells) s += cell_record(i, j, "No Features", 0.1, usable_cell1_values());
    return s;
}

std::string cell2_table(const std::vector<std::pair<int, int>>& cells) {
    std::string s = "I,J,Id,Zone,Name,Slope,Length,Feature,Flag,Values\n";
    // The second table gets 106 values, all zero.
    for (const auto& [i, j] : cells) s += cell_record(i, j, "No Features", 0.1, std::vector<double>(106, 0.0));
    return s;
}

CommandResult run_command(const std::string& command, const std::filesystem::path& cwd) {
    CommandResult r;
    // The folder is wrapped in single quotes, and standard error is merged into the captured
    // output.
    std::string full = "cd '" + cwd.string() + "' && " + command + " 2>&1";
    FILE* p = ::popen(full.c_str(), "r");
    // If the pipe cannot be opened, status stays -1 and the output empty.
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = ::pclose(p);
    // A command that did not exit normally, for example one killed by a signal, reports -1.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

void copy_example(const TempDir& d, const std::string& program) {
    // The project's own files only: a user who ran the example in place
    // (the README's first command) left its outputs there, which a copy
    // must not carry into a test's run.
    namespace fs = std::filesystem;
    for (const fs::directory_entry& e : fs::directory_iterator(std::string(TAVO_SOURCE_DIR) + "/examples/basin")) {
        const std::string name = e.path().filename().string();
        if (name == "output" || name == "check_stage_and_conc.csv") continue;
        fs::copy(e.path(), d.path() / name, fs::copy_options::recursive);
    }
    fs::create_directories(d.path() / "output");
    // Only the beta program has the beta point-source table copied over pointsource_reach.csv.
    if (program == TAVO_BETA_EXE)
        std::filesystem::copy_file(d.path() / "pointsource_reach_beta.csv", d.path() / "pointsource_reach.csv",
                                   std::filesystem::copy_options::overwrite_existing);
}

std::string dated_params(const std::string& option, const std::string& start, const std::string& end,
                         const std::string& solar, const std::string& temp) {
    // A header plus one record; text fields are single-quoted, and the cell size is fixed at
    // 500.0.
    return "RunName,Description,CellSize,TransportOption,StartDate,EndDate,EvapFile,SolarFile,TempFile\n"
           "'basin','Bundled example basin',500.0,'" +
           option + "','" + start + "','" + end + "','evap.csv','" + solar + "','" + temp + "'\n";
}

std::string example_params(const std::string& option, const std::string& solar, const std::string& temp) {
    return dated_params(option, "12/25/1999", "03/05/2000", solar, temp);
}

void edit(const TempDir& d, const std::string& file, const std::function<void(std::vector<std::string>&)>& f) {
    std::vector<std::string> lines = lines_of(d.read(file));
    f(lines);
    std::string text;
    // Every line is written back with "\n", so a file without a final line end gains one. A '\r'
    // left by getline stays part of its line.
    for (const std::string& l : lines) text += l + "\n";
    d.write(file, text);
}

std::string with_cr_line_ends(const std::string& text) {
    std::string s = text;
    // Each "\n" becomes "\r", so the length is unchanged.
    std::replace(s.begin(), s.end(), '\n', '\r');
    return s;
}

std::string as_utf16(const std::string& text) {
    // The byte-order mark, then each byte followed by a zero byte.
    std::string s = "\xFF\xFE";
    for (char c : text) {
        s += c;
        s += '\0';
    }
    return s;
}

std::map<std::string, std::string> outputs_of(const TempDir& d) {
    std::map<std::string, std::string> files;
    // Keyed by bare file name, so the map has one entry per file in output.
    for (const auto& e : std::filesystem::directory_iterator(d.path() / "output"))
        files[e.path().filename().string()] = read_file(e.path());
    // A run that could not start in a fresh folder has not written it.
    if (std::filesystem::exists(d.path() / "check_stage_and_conc.csv"))
        files["check_stage_and_conc.csv"] = d.read("check_stage_and_conc.csv");
    return files;
}

std::string evap_days(int y, int mo, int d, int n) {
    std::string s;
    // Stepping through Julian days lets the series roll over month and year ends.
    int jd = cal_to_jd(y, mo, d);
    for (int k = 0; k < n; ++k) {
        int yy, mm, dd;
        jd_to_cal(jd + k, yy, mm, dd);
        s += std::to_string(yy) + "," + std::to_string(mm) + "," + std::to_string(dd) + ",0.1\n";
    }
    return s;
}

std::string rain_days(int y, int mo, int d, int n, int extra_hours) {
    std::string s = "y,m,d,h,g1\n";
    int jd = cal_to_jd(y, mo, d);
    // k runs to n inclusive: days 0..n-1 get 24 hours each, and day n gets extra_hours.
    for (int k = 0; k <= n; ++k) {
        int yy, mm, dd;
        jd_to_cal(jd + k, yy, mm, dd);
        const int hours = k < n ? 24 : extra_hours;
        for (int h = 1; h <= hours; ++h)
            s += std::to_string(yy) + "," + std::to_string(mm) + "," + std::to_string(dd) + "," + std::to_string(h) +
                 "," + std::to_string(k) + "." + (h < 10 ? "0" : "") + std::to_string(h) + "\n";
    }
    return s;
}

}  // namespace tavo::test

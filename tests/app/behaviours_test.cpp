// Every behaviour of the earlier build switched on alone in the current
// one: the run it gives is a valid run, and it differs from the current
// build's own run in the way the behaviour says, where the difference
// shows. One table holds a case for every flag of Behaviours; a flag without
// a case fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/behaviours.h"
#include "core/init_numerics.h"
#include "core/model.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "run/tavo_main.h"
#include "test_support.h"
#include "water/water.h"

namespace tavo {
namespace {

using ::testing::HasSubstr;

// What a run left: its exit status, what it printed, every file it wrote
// and the model as it ended.
struct Outcome {
    int status = -1;
    std::string console;
    std::map<std::string, std::string> files;
    std::shared_ptr<Model> model;
    // What a focused fixture measures in place of a whole run.
    std::vector<double> values;
};

using Edit = std::function<void(const test::TempDir&)>;

// Standard error goes to `to` while the guard lives.
class ErrorsTo {
public:
    explicit ErrorsTo(std::ostream& to) : old_(std::cerr.rdbuf(to.rdbuf())) {}
    ~ErrorsTo() { std::cerr.rdbuf(old_); }
    ErrorsTo(const ErrorsTo&) = delete;
    ErrorsTo& operator=(const ErrorsTo&) = delete;

private:
    std::streambuf* old_;
};

// The example run in a scratch folder as a run of `option`, with the
// behaviours b, after `edit` changed the project: the reach point-source
// series in the current build's layout unless `list_series` names the
// earlier build's.
Outcome run_example(const Behaviours& b, const std::string& option, const Edit& edit = {}, bool list_series = false) {
    test::TempDir d;
    test::copy_example(d, list_series ? TAVO_BETA_EXE : TAVO_EXE);
    d.write("modelparams.csv", test::example_params(option));
    if (edit) edit(d);
    Outcome r;
    r.model = std::make_shared<Model>(b);
    std::ostringstream out;
    r.model->console = &out;
    {
        test::InFolder in_project(d.path());
        ErrorsTo errors(out);
        const char* argv[] = {b.program_name, "./"};
        r.status = tavo_main(*r.model, 2, argv);
    }
    r.model->console = &std::cout;
    r.console = out.str();
    r.files = test::outputs_of(d);
    return r;
}

// ---- what the runs hold ------------------------------------------------------------

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string v; std::getline(s, v, ',');) f.push_back(std::string(trim(v)));
    return f;
}

// The files the two runs wrote differently.
std::set<std::string> differing(const Outcome& a, const Outcome& b) {
    std::set<std::string> names;
    for (const auto& [name, text] : a.files) {
        auto it = b.files.find(name);
        if (it == b.files.end() || it->second != text) names.insert(name);
    }
    for (const auto& [name, text] : b.files)
        if (!a.files.count(name)) names.insert(name);
    return names;
}

// The two runs wrote the same files, byte for byte.
void expect_same_files(const Outcome& a, const Outcome& b) {
    EXPECT_FALSE(a.files.empty());
    EXPECT_EQ(differing(a, b), std::set<std::string>{});
}

// A column of a daily output file, found by its header, from the first
// line after the header on.
std::vector<double> column(const Outcome& r, const std::string& file, const std::string& name) {
    const std::vector<std::string> lines = test::lines_of(r.files.at(file));
    const std::vector<std::string> header = fields_of(lines.at(0));
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << file << " has no column " << name;
    if (at == header.end()) return {};
    const std::size_t c = static_cast<std::size_t>(at - header.begin());
    std::vector<double> v;
    for (std::size_t k = 1; k < lines.size(); ++k) v.push_back(std::stod(fields_of(lines[k]).at(c)));
    return v;
}

// The month of each daily line of a file.
std::vector<int> months(const Outcome& r, const std::string& file) {
    const std::vector<std::string> lines = test::lines_of(r.files.at(file));
    std::vector<int> v;
    for (std::size_t k = 1; k < lines.size(); ++k) v.push_back(std::stoi(lines[k].substr(0, 2)));
    return v;
}

double sum(const std::vector<double>& v) {
    double s = 0.0;
    for (double x : v) s += x;
    return s;
}

const char* const kReachFiles[] = {"rch_head.csv", "rch_outlet.csv"};
const char* const kCanalFiles[] = {"cell_canal_canal.csv", "cell_reach_canal.csv", "cell_pondcanal_canal.csv"};

// The sum of a column over the reach files, or over the canal files.
double reach_files_sum(const Outcome& r, const std::string& name) {
    double s = 0.0;
    for (const char* file : kReachFiles) s += sum(column(r, file, name));
    return s;
}
double canal_files_sum(const Outcome& r, const std::string& name) {
    double s = 0.0;
    for (const char* file : kCanalFiles) s += sum(column(r, file, name));
    return s;
}

// The water of every store as the run ended: the land stores, aquifer and
// canal of every listed cell, every reach and every reservoir.
std::vector<double> water_of(const Model& m) {
    std::vector<double> v;
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j) {
            if (m.cell_listed(i, j) == 0) continue;
            const cell_state_type& cs = m.cell_state(i, j);
            v.insert(v.end(), {cs.icept, cs.surs, cs.ifws, cs.uzs, cs.lzs, cs.ret_store, cs.surs_imp, cs.gwhgt,
                               cs.SW_depth});
        }
    for (int r = 1; r <= m.nreach; ++r) v.push_back(m.reach_state(r).depth);
    for (int r = 1; r <= m.nres; ++r) v.push_back(m.res_state(r).depth);
    return v;
}

// A behaviour of the kinetics moves no water: every store ends the run
// with the water of the current build's run, to the bit, and the reaches'
// flows and stages and the canals' depths are those of every day; the
// constituents of the reaches differ, and those of the canals where
// `canals` says so (canals also take water from the reaches).
void moves_no_water(const Outcome& tavo, const Outcome& flagged, bool canals) {
    EXPECT_EQ(water_of(*flagged.model), water_of(*tavo.model));
    for (const char* file : kReachFiles)
        for (const char* name : {"FLOW", "STAGE"}) EXPECT_EQ(column(flagged, file, name), column(tavo, file, name));
    for (const char* file : kCanalFiles)
        EXPECT_EQ(column(flagged, file, "SW_depth"), column(tavo, file, "SW_depth")) << file;
    const std::set<std::string> changed = differing(tavo, flagged);
    EXPECT_TRUE(changed.count("rch_head.csv") || changed.count("rch_outlet.csv"));
    if (canals) {
        EXPECT_TRUE(changed.count("cell_canal_canal.csv") || changed.count("cell_reach_canal.csv") ||
                    changed.count("cell_pondcanal_canal.csv"));
    }
    // Nothing of the land changes.
    for (const char* file : {"basin_CWB1.csv", "basin_CWB2.csv", "CHK_irrigationflows.csv"})
        EXPECT_FALSE(changed.count(file)) << file;
}

// The canals' phytoplankton grew under less light than in the current
// build's run: the canals hold more ammonia and less oxygen.
void canals_less_lit(const Outcome& tavo, const Outcome& flagged) {
    EXPECT_GT(canal_files_sum(flagged, "C_NH3-N"), canal_files_sum(tavo, "C_NH3-N"));
    EXPECT_LT(canal_files_sum(flagged, "C_DissOx"), canal_files_sum(tavo, "C_DissOx"));
}

// Value n of a cell table's record of cell (i, j) (column n + 9) set to x.
Edit cell_value(const std::string& table, int i, int j, int n, const std::string& x) {
    return [=](const test::TempDir& d) {
        test::edit(d, table, [&](std::vector<std::string>& lines) {
            for (std::size_t k = 1; k < lines.size(); ++k) {
                std::vector<std::string> f = fields_of(lines[k]);
                if (std::stoi(f.at(0)) != i || std::stoi(f.at(1)) != j) continue;
                f.at(static_cast<std::size_t>(n + 8)) = x;
                std::string line;
                for (std::size_t c = 0; c < f.size(); ++c) line += (c ? "," : "") + f[c];
                lines[k] = line;
            }
        });
    };
}
Edit both(Edit a, Edit b) {
    return [=](const test::TempDir& d) {
        a(d);
        b(d);
    };
}

// Daily solar radiation and air temperature series from 12/1/1999 to
// 3/31/2000 whose values change from day to day; `lead` days early: the
// record of each date holds the values of the date `lead` days later.
Edit climate_series(int lead) {
    return [=](const test::TempDir& d) {
        std::string solar = "Year,Month,Day,Solar\n", temp = "Year,Month,Day,AirTemp\n";
        const int first = cal_to_jd(1999, 12, 1);
        for (int jd = first; jd <= cal_to_jd(2000, 3, 31); ++jd) {
            int y = 0, mo = 0, day = 0;
            jd_to_cal(jd, y, mo, day);
            const int n = jd - first + lead;
            const std::string date = std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(day);
            solar += date + "," + std::to_string(250 + 40 * (n % 5)) + ".0\n";
            temp += date + "," + std::to_string(14 + 3 * (n % 4)) + ".5\n";
        }
        d.write("solar.csv", solar);
        d.write("temp.csv", temp);
        d.write("modelparams.csv", test::example_params("Advanced: Single Layer", "solar.csv", "temp.csv"));
    };
}

// The canal cell of the example's output cells, of land use 221.
constexpr int kCanalI = 3, kCanalJ = 2;
// The example's wetland, which drains through its storage-to-outflow table.
constexpr int kWetlandI = 6, kWetlandJ = 1;
// Its record with a thin upper zone and almost no infiltration, so that
// water stands on it (the example's own wetland takes all its rain in).
Edit wetland_with_standing_water() {
    return both(cell_value("CellData_1.csv", kWetlandI, kWetlandJ, 2, "0.05"),
                cell_value("CellData_1.csv", kWetlandI, kWetlandJ, 8, "0.0005"));
}

// The budget line of cell (i, j) in basin_CWB1.csv, by its header.
double cell_budget(const Outcome& r, int i, int j, const std::string& name) {
    const std::vector<std::string> lines = test::lines_of(r.files.at("basin_CWB1.csv"));
    const std::vector<std::string> header = fields_of(lines.at(0));
    const std::size_t c = static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::vector<std::string> f = fields_of(lines[k]);
        if (std::stoi(f.at(0)) == i && std::stoi(f.at(1)) == j) return std::stod(f.at(c));
    }
    ADD_FAILURE() << "no budget line of cell " << i << ", " << j;
    return 0.0;
}

// ---- a reach at its minimum depth ----------------------------------------------------

// One reach of 10,000 sq ft, without links, at `depth`, whose withdrawal
// asks for far more than the reach holds above its minimum depth of 4 ft:
// it takes all of that in the step, and the limiter of the lateral outflow
// judges the trial depth of each routing sub-step against the 4 ft.
double reach_emptied_to_its_minimum_depth(const Behaviours& b, double depth) {
    static std::ostream discard(nullptr);
    auto m = std::make_unique<Model>(b, discard);
    static test::TempDir project;
    project.write("output/.keep", "");
    m->project_dir = project.dir();
    init_timesteps(*m);
    m->grav = 32.2f;
    m->reach_min_depth = 4.0f;
    m->month = 1;
    m->nreach = 1;
    allocate_reaches(*m, 1);
    m->reach_par(1).length = 1000.0f;
    m->reach_par(1).width = 10.0f;
    m->reach_state(1).depth = depth;
    m->nreachcon = 0;
    allocate_links(*m, 0);
    m->nreachps = 1;
    m->reachps.allocate(1);
    m->reachps(1).reach_no = 1;
    m->reachps(1).ps_flow = -1000.0f;
    init_reach_segments(*m);
    reset_step_inflows(*m);
    reach_routing(*m);
    return m->reach_state(1).depth;
}

// ---- the cases -------------------------------------------------------------------

struct FlagCase {
    const char* label;  // the test's name: the flag's, and what the case shows when it has several
    const char* flag;
    // The run of the given behaviours.
    std::function<Outcome(const Behaviours&)> run;
    // What the run with the flag shows against the current build's.
    std::function<void(const Outcome& tavo, const Outcome& flagged)> expect;
    // The flagged run is refused instead of run.
    bool refused = false;
};

std::function<Outcome(const Behaviours&)> example(const std::string& option, const Edit& edit = {}) {
    return [=](const Behaviours& b) { return run_example(b, option, edit); };
}

const char* const kSingle = "Advanced: Single Layer";
const char* const kTwoLayer = "Advanced: Multiple Layers";

const std::vector<FlagCase>& cases() {
    static const std::vector<FlagCase> table = {
        // In a single-layer run the reach and canal kinetics act on stores
        // of their own: their order changes nothing.
        {"reach_kinetics_before_canals_single_layer", "reach_kinetics_before_canals", example(kSingle),
         [](const Outcome& tavo, const Outcome& flagged) { expect_same_files(tavo, flagged); }},
        // A two-layer run also applies the single-layer kinetics to the
        // reaches.
        {"reach_kinetics_before_canals", "reach_kinetics_before_canals", example(kTwoLayer),
         [](const Outcome& tavo, const Outcome& flagged) {
             moves_no_water(tavo, flagged, false);
         }},
        // Each day takes the solar radiation and air temperature of the
        // next day's record: the run is the current build's on series one
        // day early.
        {"solar_temp_one_record_late", "solar_temp_one_record_late", example(kSingle, climate_series(0)),
         [](const Outcome& tavo, const Outcome& flagged) {
             moves_no_water(tavo, flagged, false);
             const Outcome early = run_example(tavo_behaviours(), kSingle, climate_series(1));
             expect_same_files(early, flagged);
         }},
        // Every reach leaks through its bed at 0.005 a day (the example's
        // 0.001) and takes the fixed kinetic values: the reach cells'
        // aquifer exchanges with their reaches grow.
        {"fixed_reach_parameters", "fixed_reach_parameters", example("Basic"),
         [](const Outcome& tavo, const Outcome& flagged) {
             for (int r = 1; r <= flagged.model->nreach; ++r) {
                 EXPECT_EQ(tavo.model->reach_par(r).bed_leakance, 0.001f);
                 EXPECT_EQ(flagged.model->reach_par(r).bed_leakance, 0.005f);
                 const wq_par_type& p = flagged.model->reach_wq(r).wq_par;
                 EXPECT_EQ(p.light_half_sat(), 240.0f);
                 EXPECT_EQ(p.ip_settling(), 0.007f);
                 EXPECT_NE(tavo.model->reach_wq(r).wq_par.light_half_sat(), 240.0f);
             }
             auto exchange = [](const Outcome& r) {
                 const std::string file = "cell_reach_gw.csv";
                 return sum(column(r, file, "gw_to_R")) + sum(column(r, file, "gw_frm_R"));
             };
             EXPECT_GT(exchange(flagged), 2.0 * exchange(tavo));
         }},
        // The wetland's switch is read and not used: it drains by the
        // equation, as with a switch of 0, and no longer by its table.
        {"cell1_table_switch_ignored", "cell1_table_switch_ignored", example("Basic", wetland_with_standing_water()),
         [](const Outcome& tavo, const Outcome& flagged) {
             EXPECT_EQ(tavo.model->cell_land(kWetlandI, kWetlandJ).ovl_opt, 3);
             EXPECT_EQ(flagged.model->cell_land(kWetlandI, kWetlandJ).ovl_opt, 0);
             EXPECT_NE(cell_budget(flagged, kWetlandI, kWetlandJ, "Runoff(in)"),
                       cell_budget(tavo, kWetlandI, kWetlandJ, "Runoff(in)"));
             const Outcome off =
                 run_example(tavo_behaviours(), "Basic",
                             both(wetland_with_standing_water(),
                                  cell_value("CellData_1.csv", kWetlandI, kWetlandJ, 13, "0.0")));
             expect_same_files(off, flagged);
         }},
        // Inorganic phosphorus stays in the canals' water.
        {"cell1_no_ip_settling", "cell1_no_ip_settling", example(kSingle),
         [](const Outcome& tavo, const Outcome& flagged) {
             moves_no_water(tavo, flagged, true);
             EXPECT_GT(canal_files_sum(flagged, "C_IORG-P"), canal_files_sum(tavo, "C_IORG-P"));
         }},
        // Fixed values by land use over the table's: conductivity and
        // canal leakance everywhere, the wetland's outflow table, the
        // settling of the canals' organic nitrogen and phosphorus.
        {"cell1_fixed_by_land_use", "cell1_fixed_by_land_use", example("Basic"),
         [](const Outcome& tavo, const Outcome& flagged) {
             const Model& t = *tavo.model;
             const Model& f = *flagged.model;
             int other = 0;
             for (int i = 1; i <= f.num_i; ++i)
                 for (int j = 1; j <= f.num_j; ++j) {
                     EXPECT_EQ(f.cell_par(i, j).kh, 25.0f);
                     EXPECT_EQ(f.cell_par(i, j).can_leak, 0.05f);
                     other += t.cell_par(i, j).kh != 25.0f || t.cell_par(i, j).can_leak != 0.05f;
                 }
             EXPECT_GT(other, 0);
             EXPECT_EQ(f.cell_wq(kCanalI, kCanalJ).wq_par.on_settling(), 0.007f);
             EXPECT_EQ(f.cell_wq(kCanalI, kCanalJ).wq_par.op_settling(), 0.0f);
             EXPECT_NE(t.cell_wq(kCanalI, kCanalJ).wq_par.on_settling(), 0.007f);
             EXPECT_EQ(f.cell_land(kWetlandI, kWetlandJ).ovl_tab_x(3), 10.0f);
             EXPECT_NE(t.cell_land(kWetlandI, kWetlandJ).ovl_tab_x(3), 10.0f);
             EXPECT_NE(water_of(f), water_of(t));
         }},
        // Without their coefficients the cells have no potential
        // evapotranspiration.
        {"cell2_pet_coef_ignored", "cell2_pet_coef_ignored", example("Basic"),
         [](const Outcome& tavo, const Outcome& flagged) {
             for (const char* file : {"cell_upland.csv", "cell_canal.csv", "cell_pond.csv"}) {
                 EXPECT_GT(sum(column(tavo, file, "PET")), 1.0) << file;
                 for (double pet : column(flagged, file, "PET")) EXPECT_EQ(pet, 0.0) << file;
             }
         }},
        // The canal cell (land use 221) irrigates at its fixed values: by
        // sprinkler alone, 70 % from its canal (less when the canal runs
        // low) and the rest from outside the basin, none from its wells.
        {"cell2_fixed_irrigation_221", "cell2_fixed_irrigation_221", example("Basic"),
         [](const Outcome& tavo, const Outcome& flagged) {
             const std::string file = "cell_canal_irrigation.csv";
             EXPECT_GT(sum(column(tavo, file, "IrrSrc_gw")), 0.0);
             const std::vector<double> irr = column(flagged, file, "irrigation");
             const std::vector<double> spr = column(flagged, file, "IrrApp_spr");
             const std::vector<double> can = column(flagged, file, "IrrSrc_can");
             const std::vector<double> ext = column(flagged, file, "IrrSrc_ext");
             const std::vector<double> gw = column(flagged, file, "IrrSrc_gw");
             EXPECT_GT(sum(irr), 0.0);
             for (std::size_t k = 0; k < irr.size(); ++k) {
                 EXPECT_EQ(spr[k], irr[k]) << "day " << k;
                 EXPECT_LE(can[k], 0.7 * irr[k] + 1e-6) << "day " << k;
                 EXPECT_NEAR(can[k] + ext[k], irr[k], 1e-6) << "day " << k;
                 EXPECT_EQ(gw[k], 0.0) << "day " << k;
             }
         }},
        // The monthly coefficients of land use replace the table's: a
        // cell's potential evapotranspiration changes by their ratio.
        {"cell2_fixed_pet_by_land_use", "cell2_fixed_pet_by_land_use", example("Basic"),
         [](const Outcome& tavo, const Outcome& flagged) {
             const int i = 2, j = 1;  // the upland output cell
             const std::vector<double> t = column(tavo, "cell_upland.csv", "PET");
             const std::vector<double> f = column(flagged, "cell_upland.csv", "PET");
             const std::vector<int> mo = months(tavo, "cell_upland.csv");
             int checked = 0;
             for (std::size_t k = 0; k < t.size(); ++k) {
                 if (!(t[k] > 0.0)) continue;
                 const double ratio = static_cast<double>(flagged.model->cell_land(i, j).pet_coef(mo[k])) /
                                      tavo.model->cell_land(i, j).pet_coef(mo[k]);
                 EXPECT_NE(ratio, 1.0);
                 EXPECT_NEAR(f[k] / t[k], ratio, 1e-5 * ratio) << "line " << k + 2;
                 ++checked;
             }
             EXPECT_GT(checked, 60);
         }},
        // List records give the run the dated lines give: the same
        // concentrations in mg/l in another layout.
        {"reach_point_source_list_records", "reach_point_source_list_records",
         [](const Behaviours& b) {
             return run_example(b, "Basic", {}, b.reach_point_source_list_records);
         },
         [](const Outcome& tavo, const Outcome& flagged) { expect_same_files(tavo, flagged); }},
        // ... and dated lines are no list records: the run is refused
        // before it writes anything.
        {"reach_point_source_list_records_refuse_dated_lines", "reach_point_source_list_records",
         example("Basic"),
         [](const Outcome&, const Outcome& flagged) {
             EXPECT_EQ(flagged.status, 2);
             EXPECT_THAT(flagged.console, HasSubstr(" tavo: ps_effluent.csv line 2: value 2 (month) is missing: the "
                                                    "record ends at a slash\n"));
             EXPECT_TRUE(flagged.files.empty());
         },
         true},
        // Judged in double precision, the limiter keeps the reach at 4 ft
        // or above through the step; judged in single precision, a trial
        // depth that rounds to 4 ft passes, and the reach ends some steps a
        // rounding below it.
        {"reach_trial_depth_double", "reach_trial_depth_double",
         [](const Behaviours& b) {
             Outcome r;
             for (int n = 1; n <= 40; ++n)
                 r.values.push_back(reach_emptied_to_its_minimum_depth(b, 4.0 + 0.0371 * n) - 4.0);
             r.status = 0;
             return r;
         },
         [](const Outcome& tavo, const Outcome& flagged) {
             int below = 0;
             for (std::size_t n = 0; n < tavo.values.size(); ++n) {
                 EXPECT_GE(flagged.values[n], 0.0) << n;
                 EXPECT_GT(tavo.values[n], -1.0e-6) << n;
                 below += tavo.values[n] < 0.0;
             }
             EXPECT_GT(below, 0);
         }},
        // The lower layers are not carried: the reach files' lower-layer
        // columns hold nothing.
        {"reach_upper_layer_transport_only", "reach_upper_layer_transport_only", example(kTwoLayer),
         [](const Outcome& tavo, const Outcome& flagged) {
             moves_no_water(tavo, flagged, false);
             EXPECT_GT(reach_files_sum(tavo, "L_C_CBOD"), 0.0);
             for (const char* file : {"rch_head.csv", "rch_outlet.csv"})
                 for (double c : column(flagged, file, "L_C_CBOD")) EXPECT_EQ(c, 0.0) << file;
         }},
        // Respiration takes no phytoplankton carbon: more of it is left.
        {"phyt_loss_death_only", "phyt_loss_death_only", example(kSingle),
         [](const Outcome& tavo, const Outcome& flagged) {
             moves_no_water(tavo, flagged, true);
             EXPECT_GT(reach_files_sum(flagged, "C_Phyt-C"), reach_files_sum(tavo, "C_Phyt-C"));
         }},
        // Phytoplankton carbon may fall below the floor of 0.005 mg/l.
        {"phyt_without_floor", "phyt_without_floor", example(kSingle),
         [](const Outcome& tavo, const Outcome& flagged) {
             moves_no_water(tavo, flagged, true);
             EXPECT_LT(reach_files_sum(flagged, "C_Phyt-C"), reach_files_sum(tavo, "C_Phyt-C"));
         }},
        // Unlit, the two layers' phytoplankton do not grow.
        {"two_layer_unlit_monthly_temperature", "two_layer_unlit_monthly_temperature", example(kTwoLayer),
         [](const Outcome& tavo, const Outcome& flagged) {
             moves_no_water(tavo, flagged, false);
             EXPECT_LT(reach_files_sum(flagged, "U_C_Phyt-C"), reach_files_sum(tavo, "U_C_Phyt-C"));
         }},
        // The example's reaches stand deeper than 2 ft: dividing by their
        // mean layer depth once mixes the layers more.
        {"two_layer_exchange_single_division", "two_layer_exchange_single_division", example(kTwoLayer),
         [](const Outcome& tavo, const Outcome& flagged) {
             moves_no_water(tavo, flagged, false);
             auto apart = [](const Outcome& r) {
                 double s = 0.0;
                 for (const char* file : {"rch_head.csv", "rch_outlet.csv"}) {
                     const std::vector<double> u = column(r, file, "U_C_DissOx"), l = column(r, file, "L_C_DissOx");
                     for (std::size_t k = 0; k < u.size(); ++k) s += std::abs(u[k] - l[k]);
                 }
                 return s;
             };
             EXPECT_LT(apart(flagged), apart(tavo));
         }},
        // Settling per day is a 24th of settling per hour, and inorganic
        // phosphorus does not settle: more of it stays in the upper layer.
        {"two_layer_settling_per_day", "two_layer_settling_per_day", example(kTwoLayer),
         [](const Outcome& tavo, const Outcome& flagged) {
             moves_no_water(tavo, flagged, false);
             EXPECT_GT(reach_files_sum(flagged, "U_C_IORG-P"), reach_files_sum(tavo, "U_C_IORG-P"));
         }},
        // The example's climate is the months' own: the canals lose the
        // factor 3 of their light, and their phytoplankton take up less
        // ammonia and make less oxygen.
        {"canal_monthly_climate", "canal_monthly_climate", example(kSingle),
         [](const Outcome& tavo, const Outcome& flagged) {
             moves_no_water(tavo, flagged, true);
             canals_less_lit(tavo, flagged);
         }},
        // The canal in row 5, beyond the example's reaches, has no reach
        // of its row to take its depth from: the run says so once.
        {"canal_depth_from_reach_of_row", "canal_depth_from_reach_of_row", example(kSingle),
         [](const Outcome& tavo, const Outcome& flagged) {
             moves_no_water(tavo, flagged, true);
             const std::string warning =
                 " warning: canal cell (5, 2) has no reach 5 to take the depth of its kinetics from: canals without "
                 "one keep their concentrations\n";
             EXPECT_THAT(flagged.console, HasSubstr(warning));
             EXPECT_EQ(flagged.console.find(warning), flagged.console.rfind(warning));
             EXPECT_EQ(tavo.console.find("has no reach"), std::string::npos);
         }},
        // Organic matter settles at a 24th of its rate: more organic
        // nitrogen stays in the canals.
        {"canal_organic_settling_per_day", "canal_organic_settling_per_day", example(kSingle),
         [](const Outcome& tavo, const Outcome& flagged) {
             moves_no_water(tavo, flagged, true);
             EXPECT_GT(canal_files_sum(flagged, "C_ON-N"), canal_files_sum(tavo, "C_ON-N"));
         }},
        // The light the canals' phytoplankton grow under, integrated
        // through the example's canals, is less than the light of their
        // half-saturation term: they take up less ammonia and make less
        // oxygen.
        {"canal_integrated_light_growth", "canal_integrated_light_growth", example(kSingle),
         [](const Outcome& tavo, const Outcome& flagged) {
             moves_no_water(tavo, flagged, true);
             canals_less_lit(tavo, flagged);
         }},
        // The two-layer reach files open without their console lines; the
        // run is the same.
        {"reach_output_two_layer_open_silent", "reach_output_two_layer_open_silent", example(kTwoLayer),
         [](const Outcome& tavo, const Outcome& flagged) {
             expect_same_files(tavo, flagged);
             std::string without;
             for (const std::string& l : test::lines_of(tavo.console))
                 if (l.rfind(" opening as new ./output/rch_", 0) != 0) without += l + "\n";
             EXPECT_NE(without, tavo.console);
             EXPECT_EQ(flagged.console, without);
         }},
    };
    return table;
}

bool Behaviours::*flag_named(const std::string& name) {
    for (const BehaviourFlag& f : kBehaviourFlags)
        if (name == f.name) return f.flag;
    return nullptr;
}

// The current build has every flag off, the earlier one every flag on; and
// every flag has a case, every case a flag.
TEST(BehaviourFlags, EveryFlagHasACase) {
    for (const BehaviourFlag& f : kBehaviourFlags) {
        EXPECT_FALSE(tavo_behaviours().*f.flag) << f.name;
        EXPECT_TRUE(beta_behaviours().*f.flag) << f.name;
        const auto n = std::count_if(cases().begin(), cases().end(),
                                     [&](const FlagCase& c) { return c.flag == std::string(f.name); });
        EXPECT_GE(n, 1) << f.name << " has no case";
    }
    std::set<std::string> labels;
    for (const FlagCase& c : cases()) {
        EXPECT_NE(flag_named(c.flag), nullptr) << c.label;
        EXPECT_TRUE(labels.insert(c.label).second) << c.label << " twice";
    }
}

class FlagAlone : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FlagAlone, DiffersFromTheCurrentBuildAsItSays) {
    const FlagCase& c = cases().at(GetParam());
    bool Behaviours::*flag = flag_named(c.flag);
    ASSERT_NE(flag, nullptr);
    Behaviours b = tavo_behaviours();
    b.*flag = true;
    const Outcome tavo = c.run(tavo_behaviours());
    const Outcome flagged = c.run(b);
    ASSERT_EQ(tavo.status, 0) << tavo.console;
    if (!c.refused) {
        // A valid run: it ends well and writes what the current build's
        // writes, line for line.
        ASSERT_EQ(flagged.status, 0) << flagged.console;
        ASSERT_EQ(flagged.files.size(), tavo.files.size());
        for (const auto& [name, text] : tavo.files) {
            ASSERT_TRUE(flagged.files.count(name)) << name;
            EXPECT_EQ(test::lines_of(flagged.files.at(name)).size(), test::lines_of(text).size()) << name;
        }
    }
    c.expect(tavo, flagged);
}

INSTANTIATE_TEST_SUITE_P(EachFlag, FlagAlone, ::testing::Range<std::size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(cases().at(info.param).label);
                         });

}  // namespace
}  // namespace tavo

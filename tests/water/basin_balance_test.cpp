// The whole basin over a year: every drop of water and every milligram of
// each constituent that entered left again or is still held. The project is
// the bundled example with a year of forcing and point-source series, and a
// few of its cells changed so that every water path runs: irrigation from
// canals, wells and outside (with water withdrawn and never applied), and
// canals that start below their minimum depth and pump back from their
// reach and their reservoir. It runs in every mode of both builds, and in
// variants in which the limits on what a reservoir, a reach or a shared
// intake can give bind: each variant is a case in which a fault of that
// limit, or of its booking, leaves a residual (or a stop).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "run/tavo_main.h"
#include "test_support.h"
#include "water/basin_balance.h"
#include "water/water.h"

namespace tavo {
namespace {

using test::BasinBalance;

// The span of the series around the simulated year, 12/25/1999 to
// 12/23/2000 (365 days).
constexpr int kSeriesFirst[3] = {1999, 12, 1};
constexpr int kSeriesLast[3] = {2001, 1, 10};

// Calls f(n, y, m, d) for every day of the series, n from 0.
template <class F>
void series_days(F&& f) {
    const int first = cal_to_jd(kSeriesFirst[0], kSeriesFirst[1], kSeriesFirst[2]);
    const int last = cal_to_jd(kSeriesLast[0], kSeriesLast[1], kSeriesLast[2]);
    for (int jd = first; jd <= last; ++jd) {
        int y, mo, d;
        jd_to_cal(jd, y, mo, d);
        f(jd - first, y, mo, d);
    }
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A subtropical year: evaporation from 0.06 in/day in winter to 0.2 in
// summer; storms every few days, heavier in the wet summer, one very heavy
// in September that fills the pond over its spillway; the second gauge
// takes 40 % more.
void write_forcing(const test::TempDir& d) {
    std::string evap, rain = "Year,Month,Day,Hour,Gauge1,Gauge2\n";
    series_days([&](int n, int y, int mo, int day) {
        const double season = std::sin(2.0 * M_PI * (n - 100) / 365.0);  // peaks in late June
        evap += std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(day) + "," +
                fixed(0.13 + 0.07 * season + 0.01 * std::sin(n / 3.0), 3) + "\n";
        const bool storm = n % 9 == 2 || n % 23 == 5 || (mo >= 6 && mo <= 9 && n % 4 == 1);
        const double scale = (mo == 9 && day >= 10 && day <= 12) ? 6.0 : 1.0 + 0.8 * std::max(season, 0.0);
        for (int h = 1; h <= 24; ++h) {
            rain += std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(day) + "," + std::to_string(h);
            for (int g = 0; g < 2; ++g) {
                double depth = 0.0;
                if (storm && h >= 6 && h <= 14)
                    depth = (0.02 + 0.03 * std::sin((h - 6) * M_PI / 8.0)) * (1.0 + 0.4 * g) * scale;
                rain += "," + fixed(depth, 4);
            }
            rain += "\n";
        }
    });
    d.write("evap.csv", evap);
    d.write("rainfall.csv", rain);
}

// The river at the level boundary of reach 3 swings 0.25 ft about 0 ft
// over six days, filling the network while it rises; on two days in every
// 120 it stands 2 ft higher, which opens the outfall gate of reach 3 (above
// 1 ft) and starts its outfall pump (above 2 ft). A flood holds it 6 ft
// higher from the 220th to the 259th day. A river that `drops` stands 3 ft
// below datum (reach 3 is 5 ft deep, 1 ft above its minimum depth) and
// falls 2 ft lower in the first hour of every day, drawing reach 3 down to
// 1 ft below its minimum depth, then rises again.
void write_river(const test::TempDir& d, bool flood, bool drops) {
    std::string s = "Year,Month,Day,Hour,Level\n";
    series_days([&](int n, int y, int mo, int day) {
        const std::string date = std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(day) + ",";
        if (drops) {
            for (const auto& [hour, level] : {std::pair{"0", -3.0}, {"0.5", -5.0}, {"1", -3.0}})
                s += date + hour + "," + fixed(level, 3) + "\n";
            return;
        }
        double high = n % 120 == 60 || n % 120 == 61 ? 2.0 : 0.0;
        if (flood && n >= 220 && n < 260) high += 6.0;
        s += date + "0," + fixed(high + 0.25 * std::sin(2.0 * M_PI * n / 6.0), 3) + "\n";
    });
    d.write("river_level.csv", s);
}

// The reach point sources (an effluent into reach 2, an intake on reach 3)
// in both layouts, and the cell source into the citrus canal (3, 2), which
// withdraws on two days of every week.
void write_point_sources(const test::TempDir& d, double intake) {
    struct Source {
        const char* name;
        double flow;
        const char* conc;
    };
    const Source sources[] = {{"ps_effluent", 1.5, "2.000,0.500,8.000,1.000,15.000,6.000,1.500,0.300"},
                              {"ps_intake", intake, "0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000"}};
    for (const Source& s : sources) {
        std::string dated = "Date,Flow,Spare,C1,C2,C3,C4,C5,C6,C7,C8\n";
        std::string listed = "Year,Month,Day,Flow,C1,C2,C3,C4,C5,C6,C7,C8\n";
        series_days([&](int n, int y, int mo, int day) {
            const std::string q = fixed(s.flow * (1.0 + 0.1 * std::sin(n / 5.0)), 4);
            char date[16];
            std::snprintf(date, sizeof date, "%02d/%02d/%04d", mo, day, y);
            dated += std::string(date) + "," + q + ",0," + s.conc + "\n";
            listed += std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(day) + "," + q + "," +
                      s.conc + "\n";
        });
        d.write(std::string(s.name) + ".csv", dated);
        d.write(std::string(s.name) + "_beta.csv", listed);
    }
    std::string cell = "Year,Month,Day,Flow,PN,PP,SN,SP,TSS\n";
    series_days([&](int n, int y, int mo, int day) {
        const char* q = n % 7 < 5 ? "0.0050" : "-0.0030";
        cell += std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(day) + "," + q +
                ",1.000,0.200,4.000,0.400,10.000\n";
    });
    d.write("ps_cell_3_2.csv", cell);
}

// Sets field `column` (from 1) of the one record of a table that begins
// with `key`.
void set_field(const test::TempDir& d, const std::string& table, const std::string& key, int column,
               const std::string& v) {
    test::edit(d, table, [&](std::vector<std::string>& lines) {
        int found = 0;
        for (std::string& l : lines) {
            if (l.rfind(key, 0) != 0) continue;
            ++found;
            std::vector<std::string> f;
            std::stringstream s(l);
            for (std::string x; std::getline(s, x, ',');) f.push_back(x);
            f.at(static_cast<size_t>(column - 1)) = v;
            l.clear();
            for (size_t k = 0; k < f.size(); ++k) l += (k ? "," : "") + f[k];
        }
        // The example must keep the record this test changes.
        if (found != 1) throw std::runtime_error(table + " holds no single record beginning " + key);
    });
}

// Sets value n (column n + 9) of cell (i, j)'s record of a cell table.
void set_cell_value(const test::TempDir& d, const std::string& table, int i, int j, int n, const std::string& v) {
    set_field(d, table, std::to_string(i) + "," + std::to_string(j) + ",", n + 9, v);
}

// What the year asks of the basin besides the bundled example's own paths.
enum class Variant {
    example,  // the example as it is: no limit binds
    // The pond's weir and spillway stand 0.5 and 0.6 ft above its bed, and
    // its release asks 40 cfs whenever the river holds reach 3 below 0 ft:
    // it fills for days, its canal pumps back from it, and then the release
    // asks more than it holds. The intake on reach 3 moves to the small
    // tributary, reach 4, and asks 5 cfs, more than the reach holds above
    // its minimum depth. The reaches' beds leak 500 times as much: the
    // aquifer drains into them, until a flood holds the river 6 ft higher
    // for 40 days of the summer and they lose water to it. The reservoirs
    // convert nutrients (kConversions).
    drained,
    // The pond and the settling basin both divert the whole flow of reach
    // 1's link, and the basin releases 20 cfs into reach 3 at any stage:
    // whenever reach 1 cannot give both, the pond takes its water first
    // and the basin, holding little, can release only what it receives.
    // The pond seeps to the aquifer under its cells through a bed of
    // 400,000 times the example's leakance.
    shared,
    // The river drops every day (see write_river) and the intake on reach
    // 3 asks 3 cfs. At the start of a step it may take what the reach
    // holds above its minimum depth; in the step in which the river drops,
    // the boundary draws the reach below that depth too, and the routing's
    // limiter cuts the withdrawal: what it did not take stays in the reach
    // and is no withdrawal.
    limited,
    // The shared intakes of the year before, and the settling basin lies
    // 16 ft lower, its bed 2 ft below datum, and draws on reach 1 through
    // an exchange outlet of 100 cfs per ft of head besides its diversion:
    // three intakes ask more than the reach can give above its minimum
    // depth, and each takes what the ones before it left. (Were each to
    // plan as if the others took nothing, together they would draw the
    // reach below its bed within hours.)
    crowded,
};

// The bundled example for `program`, a year long, with the changes above.
void write_project(const test::TempDir& d, const char* program, const std::string& option, Variant variant) {
    test::copy_example(d, program);
    d.write("modelparams.csv",
            "RunName,Description,CellSize,TransportOption,StartDate,EndDate,EvapFile,SolarFile,TempFile\n"
            "'basin','Basin balance year',500.0,'" +
                option + "','12/25/1999','12/23/2000','evap.csv','-999','-999'\n");
    write_forcing(d);
    const double intake = variant == Variant::drained ? -5.0 : variant == Variant::limited ? -3.0 : -0.2;
    write_point_sources(d, intake);
    write_river(d, variant == Variant::drained, variant == Variant::limited);
    // A lawn watered 80 % from its well and 20 % from outside, whose
    // sprinklers put only 90 % of the water on the lawn.
    set_cell_value(d, "CellData_2.csv", 3, 1, 26, "80.0");
    set_cell_value(d, "CellData_2.csv", 3, 1, 28, "90.0");
    // The pond's canal cell irrigates from its canal; it and a citrus canal
    // start below the minimum canal depth (canal bottoms 0.4 ft under the
    // land: 0.2 ft of water) and pump back at once.
    for (auto [n, v] : std::vector<std::pair<int, const char*>>{
             {21, "0.03"}, {22, "1.1"}, {23, "12.0"}, {25, "70.0"}, {26, "30.0"}, {29, "30.0"}, {30, "70.0"}})
        set_cell_value(d, "CellData_2.csv", 6, 4, n, v);
    set_cell_value(d, "CellData_1.csv", 6, 4, 186, "0.4");
    set_cell_value(d, "CellData_1.csv", 2, 2, 186, "0.4");

    // connections.csv: N, Type, Label, ResId, Reach, ToRes, DivFrac, DivQ,
    // LowStage, LowQ, Level, Coef, Width, Exp, Exch.
    if (variant == Variant::drained) {
        set_field(d, "connections.csv", "3,1,", 7, "1.0");
        set_field(d, "connections.csv", "3,1,", 8, "0.0");
        set_field(d, "connections.csv", "4,2,", 9, "0.0");
        set_field(d, "connections.csv", "4,2,", 10, "40.0");
        set_field(d, "connections.csv", "1,5,", 11, "15.5");
        set_field(d, "connections.csv", "2,3,", 11, "15.6");
        set_field(d, "pointsource_reach.csv", "3,", 1, "4");
        for (const char* r : {"1,1,", "2,2,", "3,3,", "4,4,"}) set_field(d, "reaches.csv", r, 14, "0.5");
    } else if (variant == Variant::shared || variant == Variant::crowded) {
        set_field(d, "connections.csv", "3,1,", 7, "1.0");
        set_field(d, "connections.csv", "3,1,", 8, "0.0");
        test::edit(d, "connections.csv", [](std::vector<std::string>& lines) {
            lines.push_back("8,1,'basin intake',2,1,0,1.0,0.0,0,0,0,0,0,0,0");
            lines.push_back("9,2,'basin release',2,3,0,0,0,100.0,20.0,0,0,0,0,0");
        });
        set_field(d, "Reservoirs.csv", "1,", 4, "200.0");
        if (variant == Variant::crowded) {
            set_field(d, "Reservoirs.csv", "2,", 3, "-2.0");
            test::edit(d, "connections.csv", [](std::vector<std::string>& lines) {
                lines.push_back("10,4,'basin exchange',2,1,0,0,0,0,0,0,0,0,0,100.0");
            });
        }
    }
}

struct Case {
    bool beta;
    const char* option;
    Variant variant;
    // The largest residual asserted, as a share of what entered: a few
    // times what the build achieves, for water and for the constituents.
    double water_tolerance;
    double mass_tolerance;
};

const char* variant_name(Variant v) {
    switch (v) {
        case Variant::example: return "";
        case Variant::drained: return "Drained";
        case Variant::shared: return "SharedIntake";
        case Variant::limited: return "Limited";
        case Variant::crowded: return "CrowdedIntakes";
    }
    return "";
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << (c.beta ? "tavo-beta, " : "tavo, ") << c.option << (c.variant == Variant::example ? "" : ", ")
        << variant_name(c.variant);
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    std::string mode;
    for (const char* c = info.param.option; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) mode += *c;
    return std::string(info.param.beta ? "Beta" : "Tavo") + mode + variant_name(info.param.variant);
}

// Nutrient conversions of the reservoirs in a step, which no table sets
// (the example's reservoirs keep everything unchanged): 0.1 % of the
// phosphorus and of the nitrogen lost, 1 % of the organic phosphorus turned
// inorganic, 1 % of the ammonia and 0.5 % of the nitrate turned organic.
const Fixed1<float, 5> kConversions{{0.999f, 0.01f, 0.999f, 0.01f, 0.005f}};

// The reach point sources as the test writes them: 1 the effluent, 2 the
// intake.
constexpr int kIntake = 2;

class BasinBalanceYear : public ::testing::TestWithParam<Case> {};

TEST_P(BasinBalanceYear, ClosesForWaterAndEachConstituent) {
    const Case c = GetParam();
    test::TempDir d;
    write_project(d, c.beta ? TAVO_BETA_EXE : TAVO_EXE, c.option, c.variant);
    test::InFolder in_project(d.path());

    std::ostringstream out;
    Model m{c.beta ? beta_behaviours() : tavo_behaviours(), out};
    m.project_dir = d.dir();
    start_up(m);
    m.pump_log.close();  // a line for every routing sub-step: not needed here
    ASSERT_EQ(m.nres, 2);
    ASSERT_EQ(m.ntrans, 1);
    ASSERT_EQ(m.nreachps, 2);
    if (c.variant == Variant::drained) m.res_kinetics = kConversions;

    std::vector<BasinBalance> balances;
    for (int k = 0; k <= m.nwq; ++k) balances.emplace_back(m, k);
    // The day whose balance closed worst, for each: where a leak shows.
    std::vector<double> worst(balances.size(), 0.0);
    std::vector<std::string> worst_day(balances.size());
    int days = 0;
    double spilled = 0.0, pumped_from_reaches = 0.0, pumped_from_reservoirs = 0.0;
    // What shows that the limits bound: the days that ended in a step in
    // which the pond's or the basin's outflows asked more than it held and
    // received, or in which the limiter cut the withdrawal; what the intake
    // could not withdraw; the pond's seepage; the days whose end left the
    // intakes on reach 1 more than it could give.
    int pond_cut = 0, basin_cut = 0, limiter_cut = 0, crowded = 0;
    double short_of = 0.0, seeped = 0.0;
    while (run_day(m)) {
        ++days;
        m.ndays_real = static_cast<float>(days);
        for (int n = 1; n <= m.nres; ++n) spilled += m.res_day(n).emergency_outflow;
        pumped_from_reaches += m.irr_pcan;
        pumped_from_reservoirs += m.irr_res;
        if (m.res_step(1).outflow_scale < 1.0f) ++pond_cut;
        if (m.res_step(2).outflow_scale < 1.0f) ++basin_cut;
        short_of += m.reachps(kIntake).ps_short;
        if (m.routing.cut(m.reachps(kIntake).reach_no) > 0.0) ++limiter_cut;
        for (int g = 1; g <= m.nresgrid; ++g) {
            const resgrid_type& rg = m.resgrid(g);
            seeped += m.cell_day(rg.i, rg.j).gw_frm_Res * m.cell_par(rg.i, rg.j).area;
        }
        if (c.variant == Variant::crowded) {
            // The intakes planned on the day's end state (the plan is the
            // scratch of a step, made anew in the next) take all the water
            // reach 1 holds above its minimum depth.
            plan_res_outflows(m);
            if (m.reach_state(1).depth > m.reach_min_depth + 0.1 && reach_room(m, 1) == 0.0) ++crowded;
        }
        for (size_t k = 0; k < balances.size(); ++k) {
            const double before = balances[k].entered();
            const double residual = balances[k].add_day(m);
            if (std::fabs(residual) > std::fabs(worst[k])) {
                worst[k] = residual;
                worst_day[k] = std::string(rtrim(m.date_text)) + ", residual " + std::to_string(residual) + " of " +
                               std::to_string(balances[k].entered() - before) + " entered";
            }
        }
    }
    ASSERT_EQ(days, 365) << out.str();
    for (size_t k = 0; k < balances.size(); ++k) {
        const BasinBalance& b = balances[k];
        std::cout << (c.beta ? "tavo-beta " : "tavo ") << c.option << " " << variant_name(c.variant) << ", "
                  << b.summary() << "\n   " << b.paths() << "\n";
        EXPECT_GT(b.entered(), 0.0);
        EXPECT_LE(std::fabs(b.residual()), (k == 0 ? c.water_tolerance : c.mass_tolerance) * b.entered())
            << b.summary() << "; the day that closed worst: " << worst_day[k];
    }
    // Every path ran.
    const test::BasinFlows& w = balances[0].flows();
    EXPECT_GT(w.rain, 0.0);
    EXPECT_GT(w.point_sources, 0.0);
    EXPECT_GT(w.boundary_in, 0.0);
    EXPECT_GT(w.boundary_out, 0.0);
    EXPECT_GT(w.irrigation_outside, 0.0);
    EXPECT_GT(w.evaporation, 0.0);
    EXPECT_GT(w.outfall, 0.0);
    EXPECT_GT(w.withdrawals, 0.0);
    EXPECT_GT(w.irrigation_lost, 0.0);
    EXPECT_GT(spilled, 0.0);
    EXPECT_GT(pumped_from_reaches, 0.0);
    EXPECT_GT(pumped_from_reservoirs, 0.0);
    // And the limits of the variant bound.
    std::cout << "   last step of the day limited on " << pond_cut << " days in the pond, " << basin_cut
              << " in the basin; withdrawal short by " << short_of << " cu ft; pond seepage " << seeped
              << " cu ft; the limiter cut the withdrawal on " << limiter_cut << " days; reach 1 crowded on "
              << crowded << " days\n";
    if (c.variant == Variant::drained) {
        EXPECT_GT(pond_cut, 0);
        EXPECT_GT(short_of, 0.0);
    }
    if (c.variant == Variant::limited) {
        EXPECT_GT(limiter_cut, 300);
        EXPECT_GT(short_of, 0.0);
    }
    if (c.variant == Variant::crowded) {
        EXPECT_GT(crowded, 30);
    }
    if (c.variant == Variant::shared) {
        EXPECT_GT(basin_cut, 0);
        // Seepage far beyond what the balance tolerates.
        EXPECT_GT(seeped, 100.0 * c.water_tolerance * balances[0].entered());
    }
}

// The tolerances are three to four times the residuals the builds leave:
// the current build's water closes to 2e-9 to 1e-8 of what entered, the
// earlier build's to 5e-9 to 8e-8; each constituent to 2e-8 to 1.3e-7 (the
// kinetics' bookings carry the rounding of single-precision concentrations
// in every step).
INSTANTIATE_TEST_SUITE_P(
    Builds, BasinBalanceYear,
    ::testing::Values(Case{false, "none", Variant::example, 2.5e-8, 0.0},
                      Case{false, "Basic", Variant::example, 2.5e-8, 2.5e-7},
                      Case{false, "Advanced: Single Layer", Variant::example, 2.5e-8, 4e-7},
                      Case{false, "Advanced: Multiple Layers", Variant::example, 2.5e-8, 1.5e-7},
                      Case{true, "none", Variant::example, 2e-7, 0.0},
                      Case{true, "Basic", Variant::example, 2e-7, 3e-7},
                      Case{true, "Advanced: Single Layer", Variant::example, 2e-7, 4e-7},
                      Case{true, "Advanced: Multiple Layers", Variant::example, 2e-7, 3e-7},
                      Case{false, "Basic", Variant::drained, 1.2e-8, 1.5e-7},
                      Case{false, "Advanced: Multiple Layers", Variant::drained, 1.2e-8, 1.5e-7},
                      Case{true, "Basic", Variant::drained, 1.5e-8, 1e-7},
                      Case{true, "Advanced: Multiple Layers", Variant::drained, 1.5e-8, 3.5e-7},
                      Case{false, "Basic", Variant::shared, 7e-9, 2.5e-7},
                      Case{false, "Advanced: Multiple Layers", Variant::shared, 7e-9, 2e-7},
                      Case{true, "Basic", Variant::shared, 1.5e-7, 9e-8},
                      Case{true, "Advanced: Multiple Layers", Variant::shared, 1.5e-7, 2.5e-7},
                      Case{false, "Basic", Variant::limited, 1.5e-8, 2.5e-7},
                      Case{false, "Advanced: Multiple Layers", Variant::limited, 1.5e-8, 1.5e-7},
                      Case{true, "Basic", Variant::limited, 2.5e-7, 3e-7},
                      Case{true, "Advanced: Multiple Layers", Variant::limited, 2.5e-7, 2e-7},
                      Case{false, "Basic", Variant::crowded, 3e-8, 1.2e-7},
                      Case{false, "Advanced: Multiple Layers", Variant::crowded, 3e-8, 2.5e-7},
                      Case{true, "Basic", Variant::crowded, 1.2e-7, 8e-8},
                      Case{true, "Advanced: Multiple Layers", Variant::crowded, 1.2e-7, 4e-7}),
    case_name);

}  // namespace
}  // namespace tavo

/*
 * Builds a small channel-network project in a temporary folder from a ChannelProject, then runs a
 * program on it under a time limit. write_channel_project writes every table the run reads: the
 * grid, flow lines, rain map, reach tables, structures, boundary and level series, forcing, reach
 * point sources and chemistry parameters. All dates count from 1/1/2001 through date_of. Which
 * point-source layout it writes depends on whether the program is the beta build. run_with_timeout
 * is meant to be called after the tables are written.
 */
#include "water/channel_project.h"

#include <cstdio>

namespace tavo::test {

namespace {

// %.9g writes nine significant digits and switches to exponent form for very small or very large
// values, e.g. 1e-10 rather than a row of zeros.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// The date of day n of the run (0 is 1/1/2001) as year, month, day.
void date_of(int n, int& y, int& mo, int& d) {
    // February always has 28 days here, so day 59 is 3/1/2001.
    static const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    y = 2001;
    mo = 1;
    d = 1 + n;
    // Whole months are subtracted until the day fits, and the year rolls over after December; n =
    // 365 gives d = 366, which ends as 1/1/2002.
    while (d > month_days[mo - 1]) {
        d -= month_days[mo - 1];
        if (++mo > 12) {
            mo = 1;
            ++y;
        }
    }
}

// Decay, layer-exchange and kinetic columns 15 to 63 of a reaches.csv line
// after the bed leakance: the bundled example's.
const char* const kReachTail =
    "96.0,192.0,1.99,1.98,0.0,2.0,0.0,0.0,0.0,0.0,0.05,0.3,0.02,0.0,2.0,1.066,0.0,250.0,0.025,0.001,0.1,"
    "1.08,0.1,0.02,0.176,0.02,1.08,0.1,0.0,2.0,0.09,1.045,0.1,0.5,0.001,0.024,0.03,1.08,1.0,0.5,0.001,2.67,"
    "0.002,0.2,1.047,0.5,0.2,1.08,0.5";

// The Basic option carries 5 constituents and any option starting with Advanced carries 8;
// anything else, such as none, carries 0. This count sets how many concentration columns each
// reach point-source row gets.
int constituents(const std::string& option) {
    if (option == "Basic") return 5;
    if (option.rfind("Advanced", 0) == 0) return 8;
    return 0;
}

}  // namespace

void write_channel_project(const TempDir& d, const ChannelProject& p, const std::string& program) {
    const bool beta = program == TAVO_BETA_EXE;
    const int nreach = static_cast<int>(p.reaches.size());
    // The reach runs down the middle column: num_j = 5 gives column 3, and num_j = 4 gives column
    // 2.
    const int reach_col = (p.num_j + 1) / 2;
    // Rows are split evenly among the reaches by integer division; with num_i = 10 and two
    // reaches, rows 1 to 5 go to reach 1 and rows 6 to 10 to reach 2.
    auto reach_of_row = [&](int i) { return 1 + (i - 1) * nreach / p.num_i; };

    // The end date is day p.days - 1, so the run covers p.days days; for example, 31 days ends on
    // 01/31/2001.
    d.write("modelparams.csv",
            "RunName,Description,CellSize,TransportOption,StartDate,EndDate,EvapFile,SolarFile,TempFile\n"
            "'channel','Channel network',500.0,'" + p.transport_option + "','01/01/2001','" +
                [&] {
                    int y, mo, dd;
                    date_of(p.days - 1, y, mo, dd);
                    char buf[40];
                    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", mo, dd, y);
                    return std::string(buf);
                }() +
                "','evap.csv','-999','-999'\n");

    std::string grid = "Name,I,J,Zone,Reach,Canal,Res,Exclude,Slope,AltArea,Soil,Geo,LandUse,Basin,Xc,Yc,Row,Col,"
                       "Elev,Depth,Label,Remark,Area,Flag\n";
    std::string flow = "Id,Name,I,J,ToRow,ToCol\n";
    std::string rain_map = "1\nI,J,Gauge\n";
    std::string reach_grid = "Reach,I,J,Weight\n";
    std::vector<std::pair<int, int>> cells;
    std::string cell1 = "I,J,Id,Zone,Name,Slope,Length,Feature,Flag,Values\n";
    int id = 0;
    for (int i = 1; i <= p.num_i; ++i) {
        for (int j = 1; j <= p.num_j; ++j) {
            ++id;
            const bool reach = j == reach_col && nreach > 0;
            grid += "'C" + std::to_string(id) + "'," + std::to_string(i) + "," + std::to_string(j) + ",A," +
                    (reach ? "Y" : "N") + ",N,N,N,0.5,250000.0,1,1,110,'B1',0,0," + std::to_string(i) + "," +
                    std::to_string(j) + "," + number(p.elev) + ",2.0,'cell','channel',250000.0,0\n";
            // A cell off the reach column drains one column toward it in the same row, while reach
            // cells get ToRow and ToCol 0. With no reaches, the middle column also drains to the
            // left.
            const int to_j = reach ? 0 : j < reach_col ? j + 1 : j - 1;
            flow += std::to_string(id) + "," + std::to_string(id) + "," + std::to_string(i) + "," +
                    std::to_string(j) + "," + (reach ? "0" : std::to_string(i)) + "," + std::to_string(to_j) + "\n";
            rain_map += std::to_string(i) + "," + std::to_string(j) + ",1\n";
            if (reach) reach_grid += std::to_string(reach_of_row(i)) + "," + std::to_string(i) + "," +
                                     std::to_string(j) + ",1.0\n";
            cells.emplace_back(i, j);
            cell1 += cell_record(i, j, reach ? "Reach" : "No Features", 0.5, usable_cell1_values());
        }
    }
    d.write("TavoGrid.csv", grid);
    d.write("flowlines.csv", flow);
    d.write("RFmap_index.csv", rain_map);
    d.write("CellData_1.csv", cell1);
    d.write("CellData_2.csv", cell2_table(cells));
    d.write("reachgrid.csv", reach_grid);

    // Each reach row holds its number twice, then the length, zeros, the 'R' and 'N' flags, width,
    // bed, Manning coefficient and leakance, followed by the fixed tail.
    std::string reaches = "C1,C2,C3,C4,C5,C6,C7,C8,C9,C10,C11,C12,C13,C14,Rest\n";
    for (int r = 1; r <= nreach; ++r) {
        const ChannelReach& c = p.reaches[r - 1];
        reaches += std::to_string(r) + "," + std::to_string(r) + "," + number(c.length) +
                   ",0.0,0.0,0.0,0.0,0,'R','N'," + number(c.width) + "," + number(c.bed) + "," +
                   number(c.manning) + "," + number(c.leakance) + "," + kReachTail + "\n";
    }
    d.write("reaches.csv", reaches);
    std::string links = "FromReach,ToReach\n";
    for (const auto& [f, t] : p.links) links += std::to_string(f) + "," + std::to_string(t) + "\n";
    d.write("reachcon.csv", links);
    std::string weirs = "Label,From,To,Coef,Crest1-12,Length\n";
    // Weir and culvert entries are raw CSV text placed after a generated label; each file is
    // written only when it has entries.
    for (size_t k = 0; k < p.weirs.size(); ++k) weirs += "'weir " + std::to_string(k + 1) + "'," + p.weirs[k] + "\n";
    if (!p.weirs.empty()) d.write("structures_Weirs.csv", weirs);
    std::string culverts = "Label,From,To,Invert,Col5,Kind,Height,Coef,Col9\n";
    for (size_t k = 0; k < p.culverts.size(); ++k)
        culverts += "'culvert " + std::to_string(k + 1) + "'," + p.culverts[k] + "\n";
    if (!p.culverts.empty()) d.write("structures_Culverts.csv", culverts);
    std::string transport = "Seg,Kind,Level,File,Kind2,Values,File2\n";
    // Constant boundaries use kind 'C' with their level; series boundaries use kind 'F' and name
    // their own file.
    for (const auto& [r, level] : p.boundaries)
        transport += std::to_string(r) + ",'C'," + number(level) +
                     ",'none','N',0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,''\n";
    for (size_t k = 0; k < p.level_series.size(); ++k) {
        const std::string file = "level_" + std::to_string(k + 1) + ".csv";
        transport += std::to_string(p.level_series[k].reach) + ",'F',0.0,'" + file +
                     "','N',0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,''\n";
        // Hourly levels from the hour before the start to a day after the
        // end.
        std::string series = "Year,Month,Day,Hour,Level\n";
        // h = -1 is 12/31/2000 hour 23; for other values, h / 24 gives the day and h % 24 the
        // hour. The last value, 24 * (p.days + 1), is hour 0 of the day after the forcing ends.
        // The level function receives h itself.
        for (int h = -1; h <= 24 * (p.days + 1); ++h) {
            int y = 2000, mo = 12, dd = 31, hour = 23;
            if (h >= 0) {
                date_of(h / 24, y, mo, dd);
                hour = h % 24;
            }
            series += std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(dd) + "," +
                      std::to_string(hour) + "," + number(p.level_series[k].level(h)) + "\n";
        }
        d.write(file, series);
    }
    d.write("transport.csv", transport);

    // Forcing: dry on the first day, then the given rain every hour.
    std::string evap, rain = "Year,Month,Day,Hour,Gauge1\n";
    // The forcing runs one day beyond the last simulated day, since n goes up to p.days inclusive.
    for (int n = 0; n <= p.days; ++n) {
        int y, mo, dd;
        date_of(n, y, mo, dd);
        const std::string day = std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(dd);
        evap += day + "," + number(p.evap) + "\n";
        for (int h = 1; h <= 24; ++h) rain += day + "," + std::to_string(h) + "," + number(n == 0 ? 0.0 : p.rain) + "\n";
    }
    d.write("evap.csv", evap);
    d.write("rainfall.csv", rain);

    const int nwq = constituents(p.transport_option);
    std::string sources = "Reach,SeriesFile\n";
    for (size_t k = 0; k < p.reach_sources.size(); ++k) {
        const int r = p.reach_sources[k].reach;
        const double q = p.reach_sources[k].flow;
        const std::vector<double>& conc = p.reach_sources[k].conc;
        const std::string file = "ps_reach_" + std::to_string(k + 1) + ".csv";
        sources += std::to_string(r) + ",'" + file + "'\n";
        std::string series = "Date,Flow,Values\n";
        for (int n = 0; n <= p.days; ++n) {
            int y, mo, dd;
            date_of(n, y, mo, dd);
            char date[40];
            std::snprintf(date, sizeof date, "%02d/%02d/%04d", mo, dd, y);
            // The beta build reads Year, Month, Day, Flow; the other build reads a Date and Flow,
            // plus a spare 0 column when there are constituents. After these come nwq
            // concentrations, with 1.0 used past the end of the given list.
            series += beta ? std::to_string(y) + "," + std::to_string(mo) + "," + std::to_string(dd) + "," + number(q)
                           : std::string(date) + "," + number(q) + (nwq > 0 ? ",0" : "");
            for (int k2 = 0; k2 < nwq; ++k2)
                series += "," + number(k2 < static_cast<int>(conc.size()) ? conc[static_cast<size_t>(k2)] : 1.0);
            series += "\n";
        }
        d.write(file, series);
    }
    if (!p.reach_sources.empty()) d.write("pointsource_reach.csv", sources);

    d.write("Chem_Parms.csv",
            "Label,Coef1,Coef2,Coef3,Coef4,Coef5\n"
            "'basic build-up',1.5,0.002,0.015,0.008,0.30\n"
            "'basic wash-off',0.8,0.001,0.010,0.004,0.20\n"
            "'basic limit',5.0,0.010,0.050,0.020,1.00\n"
            "'advanced build-up',2.0,0.003,0.02,0.01,0.35\n"
            "'advanced wash-off',0.9,0.002,0.012,0.005,0.25\n"
            "'advanced limit',6.0,0.012,0.060,0.025,1.20\n");
    // An empty file is written so that the output folder exists in the project.
    d.write("output/.keep", "");
}

CommandResult run_with_timeout(const TempDir& d, const std::string& program, int seconds) {
    // OMP_NUM_THREADS=1 keeps OpenMP to one thread. timeout -k 5 sends a kill 5 seconds after the
    // limit if the first signal is ignored. The program path is single-quoted, and it runs in the
    // project folder with ./ as its argument.
    return run_command("OMP_NUM_THREADS=1 timeout -k 5 " + std::to_string(seconds) + " '" + program + "' ./",
                       d.path());
}

}  // namespace tavo::test

// Shared by the tests of the water-level boundary table and of the levels
// of the boundaries during the run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/format.h"
#include "core/model.h"
#include "core/utility_routines.h"
#include "input/input.h"
#include "test_support.h"
#include "water/water.h"

namespace tavo::test {

// A project of three reaches whose run starts on 1/1/2000.
struct BoundaryTable : ProjectTest {
    BoundaryTable() {
        m.nreach = 3;
        m.start_year = 2000;
        m.start_month = 1;
        m.start_day = 1;
    }
    // transport.csv with these records after its header.
    void table(const std::string& records) {
        std::string header = "Seg,Kind,Level,File,Kind2";
        for (int c = 6; c <= 26; ++c) header += ",V" + std::to_string(c);
        dir.write("transport.csv", header + ",File2\n" + records);
    }
    // A record: reach, kind, fixed level, series (named as read: a path
    // into the scratch folder when given), then columns 5 to 27.
    std::string record(int seg, const std::string& kind, const std::string& level, const std::string& series = "") {
        std::string s = std::to_string(seg) + ",'" + kind + "'," + level + ",'" +
                        (series.empty() ? std::string() : dir.dir() + series) + "','S'";
        for (int c = 6; c <= 26; ++c) s += "," + std::to_string(c);
        return s + ",'second.csv'\n";
    }
    // A level series in the scratch folder: a header line, then the lines.
    void series(const std::string& name, const std::vector<std::string>& lines) {
        std::string s = "Year,Month,Day,Hour,Level\n";
        for (const std::string& l : lines) s += l + "\n";
        dir.write(name, s);
    }
    std::string read_error() { return error_of<InputError>([&] { read_transport_file(m); }); }
    // The levels at the step that starts at `hour_of_day` on day `jd`.
    void at_step(int jd, float hour_of_day) {
        m.jd = jd;
        m.julian_day = static_cast<float>(jd);
        m.hour_of_day = hour_of_day;
        get_tide_elev(m);
    }
};

// Julian day number of a date of 2000.
inline int day_of_2000(int month, int day) { return cal_to_jd(2000, month, day); }

}  // namespace tavo::test

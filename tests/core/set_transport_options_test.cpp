/*
 * Checks how set_transport_options turns the transport option text into the water-quality flags
 * and the constituent count nwq, what it writes to the model's console stream, and how daily solar
 * and temperature files take unit numbers counted up from unit_counter, which starts at 10. Each
 * case builds a fresh Model on its own ostringstream, so the whole console text of one call can be
 * compared. The last test checks the step constants that init_timesteps sets when cell_size is
 * 500.
 */
#include "core/set_transport_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/format.h"
#include "core/init_numerics.h"
#include "core/model.h"

namespace tavo {
namespace {

// One option text, with the flags and nwq it must give and the mode line it must print; unknown
// stays false for the four known texts.
struct OptionCase {
    const char* option;
    bool advanced, multiple, basic, transport;
    int nwq;
    const char* mode_line;
    bool unknown = false;  // the console names the text that matched nothing
};

TEST(SetTransportOptions, FourOptionsAndUnknownOnes) {
    // Only trailing blanks are trimmed. A different case or a leading blank makes a text unknown,
    // which gives the same result as 'none' plus a warning.
    const OptionCase cases[] = {
        {"Advanced: Multiple Layers", true, true, false, true, 8, " Advanced WQ Simulated\n"},
        {"Advanced: Single Layer", true, false, false, true, 8, " Advanced WQ Simulated\n"},
        {"Basic", false, false, true, true, 5, " Basic WQ Simulated\n"},
        {"none", false, false, false, false, 0, " Transport Not Simulated\n"},
        {"Basic   ", false, false, true, true, 5, " Basic WQ Simulated\n"},   // trailing blanks ignored
        {"basic", false, false, false, false, 0, " Transport Not Simulated\n", true},  // case matters
        {" Basic", false, false, false, false, 0, " Transport Not Simulated\n", true},  // leading blank
        {"Advanced:", false, false, false, false, 0, " Transport Not Simulated\n", true},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        // Console output goes to this stream, so each case sees only its own text.
        Model m(tavo_behaviours(), out);
        m.transport_option = c.option;
        m.evap_file = "evap.csv";
        // With '-999' for both files, an Advanced option prints the default monthly solar and
        // temperature lines instead of taking units for files.
        m.solar_file = "-999";
        m.temp_file = "-999";
        set_transport_options(m);
        EXPECT_EQ(m.advanced_wq, c.advanced) << c.option;
        EXPECT_EQ(m.multiple_layers, c.multiple) << c.option;
        EXPECT_EQ(m.basic_wq, c.basic) << c.option;
        EXPECT_EQ(m.transport_simulated, c.transport) << c.option;
        EXPECT_EQ(m.nwq, c.nwq) << c.option;
        EXPECT_TRUE(m.flow_simulated);
        // A text that is none of the four is named before the mode line.
        std::string expected = !c.unknown ? std::string()
                                          : " warning: the transport option '" + std::string(rtrim(c.option)) +
                                                "' is none of 'none', 'Basic', 'Advanced: Single Layer' and "
                                                "'Advanced: Multiple Layers'; water quality is not simulated\n";
        // The console order is the warning if any, the mode line, the evaporation file, a blank
        // line, and then, for Advanced options only, the default-value lines.
        expected += std::string(c.mode_line) + "\n evaporation file used: evap.csv\n\n";
        if (c.advanced)
            expected += " default monthly solar radation values used\n default monthly temperature values used\n\n";
        EXPECT_EQ(out.str(), expected) << c.option;
        // No daily file was taken, so the counter keeps its starting value.
        EXPECT_EQ(m.unit_counter, 10);
    }
}

TEST(SetTransportOptions, DailyFilesTakeUnitsFromTheCounter) {
    {
        std::ostringstream out;
        Model m(tavo_behaviours(), out);
        m.transport_option = "Advanced: Single Layer";
        m.evap_file = "evap.csv";
        m.solar_file = "solar.csv";
        m.temp_file = "temp.csv  ";
        set_transport_options(m);
        EXPECT_TRUE(m.daily_solar);
        EXPECT_TRUE(m.daily_temperature);
        // Solar is handed out before temperature, so the counter goes from 10 to 11 and then 12.
        // The temperature file name is printed without its trailing blanks.
        EXPECT_EQ(m.solar_unit, 11);
        EXPECT_EQ(m.temp_unit, 12);
        EXPECT_EQ(out.str(),
                  " Advanced WQ Simulated\n\n evaporation file used: evap.csv\n\n"
                  " daily solar radiation file used: solar.csv\n"
                  " solar_unit =           11\n"
                  " daily temperature file used: temp.csv\n"
                  " temp unit =           12\n\n");
    }
    {
        std::ostringstream out;
        Model m(tavo_behaviours(), out);
        m.transport_option = "Advanced: Multiple Layers";
        m.solar_file = "-999xyz";  // only the first four characters decide
        m.temp_file = "temp.csv";
        set_transport_options(m);
        EXPECT_FALSE(m.daily_solar);
        EXPECT_TRUE(m.daily_temperature);
        // With solar switched off, the temperature file takes the first free unit, 11.
        EXPECT_EQ(m.temp_unit, 11);
    }
    {
        std::ostringstream out;
        Model m(tavo_behaviours(), out);
        m.transport_option = "Basic";
        m.solar_file = "solar.csv";
        m.temp_file = "temp.csv";
        set_transport_options(m);
        EXPECT_FALSE(m.daily_solar);
        EXPECT_FALSE(m.daily_temperature);
        // Basic takes no daily files whatever names are given, so the counter stays at 10.
        EXPECT_EQ(m.unit_counter, 10);
    }
}

TEST(InitTimesteps, StepConstants) {
    Model m;
    m.cell_size = 500.0f;
    init_timesteps(m);
    // A step of 1800 s is 0.5 hours, and 86400 / 1800 gives 48 steps a day. gw_steps is 10 and
    // gw_dt is 0.1.
    EXPECT_EQ(m.dt_seconds, 1800.0f);
    EXPECT_EQ(m.dt_days, 1800.0f / 86400.0f);
    EXPECT_EQ(m.steps_per_day, 48);
    EXPECT_EQ(m.gw_steps, 10);
    EXPECT_EQ(m.gw_dt, 0.1f);
    EXPECT_EQ(m.dt_hours, 0.5f);
    EXPECT_EQ(m.dt_hours2, 0.5f);
    EXPECT_EQ(m.dt_max, 40.0f);
    EXPECT_EQ(m.dt_sub, 40.0f);
    EXPECT_TRUE(m.canal_flood_relief);
}

}  // namespace
}  // namespace tavo

// The water-quality mode of the run, from the transport option of the
// parameter record: the mode switches, the number of constituents and the
// daily solar and temperature files of advanced runs.
#include "core/set_transport_options.h"

#include "core/files.h"
#include "core/format.h"
#include "core/model.h"

namespace tavo {

namespace {

// A file name beginning with "-999" asks for the monthly defaults.
bool asks_for_defaults(const std::string& name) { return name.compare(0, 4, "-999") == 0; }

}  // namespace

void set_transport_options(Model& m) {
    m.advanced_wq = false;
    m.multiple_layers = false;
    m.basic_wq = false;
    m.transport_simulated = false;
    m.nwq = 0;
    m.flow_simulated = true;
    // Runoff takes its quality from event-mean concentrations: the build-up
    // and wash-off of the BUWO table stay off.
    m.buwo_runoff = false;

    // Exact comparison, letter case included; trailing blanks never count.
    const std::string_view option = rtrim(m.transport_option);
    if (option == "Advanced: Multiple Layers") {
        m.advanced_wq = true;
        m.multiple_layers = true;
        m.basic_wq = false;
        m.nwq = 8;
        m.transport_simulated = true;
    } else if (option == "Advanced: Single Layer") {
        m.advanced_wq = true;
        m.multiple_layers = false;
        m.basic_wq = false;
        m.nwq = 8;
        m.transport_simulated = true;
    } else if (option == "none") {
        m.advanced_wq = false;
        m.multiple_layers = false;
        m.basic_wq = false;
        m.nwq = 0;
    } else if (option == "Basic") {
        m.advanced_wq = false;
        m.multiple_layers = false;
        m.basic_wq = true;
        m.nwq = 5;
        m.transport_simulated = true;
    } else {
        // Any other text runs without water quality: say which text it was,
        // so that a typo is not taken for a choice.
        say(m, ListLine() << "warning: the transport option '" << option
                          << "' is none of 'none', 'Basic', 'Advanced: Single Layer' and "
                             "'Advanced: Multiple Layers'; water quality is not simulated");
    }

    if (m.basic_wq) {
        say(m, "Basic WQ Simulated");
    } else if (m.advanced_wq) {
        say(m, "Advanced WQ Simulated");
    } else {
        say(m, "Transport Not Simulated");
    }
    say_empty(m);

    say(m, ListLine() << "evaporation file used: " << rtrim(m.evap_file));
    say_empty(m);

    if (m.advanced_wq) {
        if (asks_for_defaults(m.solar_file)) {
            m.daily_solar = false;
            say(m, "default monthly solar radation values used");
        } else {
            m.daily_solar = true;
            say(m, ListLine() << "daily solar radiation file used: " << rtrim(m.solar_file));
            m.solar_unit = next_unit(m);
            say(m, ListLine() << "solar_unit = " << m.solar_unit);
        }
        if (asks_for_defaults(m.temp_file)) {
            m.daily_temperature = false;
            say(m, "default monthly temperature values used");
        } else {
            m.daily_temperature = true;
            say(m, ListLine() << "daily temperature file used: " << rtrim(m.temp_file));
            m.temp_unit = next_unit(m);
            say(m, ListLine() << "temp unit = " << m.temp_unit);
        }
        say_empty(m);
    }
}

}  // namespace tavo

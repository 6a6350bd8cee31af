// The day's forcing: the evaporation record (which also gives the date), the
// 24 hourly rainfall records and, in advanced runs, solar radiation and air
// temperature.
#include <algorithm>
#include <vector>

#include "core/list_reader.h"
#include "core/model.h"
#include "core/units.h"
#include "core/utility_routines.h"
#include "input/input.h"

namespace tavo {

bool read_day_forcing(Model& m) {
    if (!m.evap_series.read_or_eof({m.year, m.month, m.day, m.evap})) return false;
    if (checkfinish(m.year, m.day, m.month, m.end_year, m.end_day, m.end_month) == 1) return false;
    m.jd = cal_to_jd(m.year, m.month, m.day);
    m.julian_day = static_cast<float>(m.jd);
    idatef(m, m.year, m.month, m.day);

    m.rain_daily.fill(0.0f);
    float lead[4] = {};
    std::vector<Field> fields;
    fields.reserve(static_cast<std::size_t>(4 + std::max(m.num_rainfall_ids, 0)));
    for (int h = 1; h <= kHoursPerDay; ++h) {
        fields.clear();
        for (float& x : lead) fields.emplace_back(x);
        for (int g = 1; g <= m.num_rainfall_ids; ++g) fields.emplace_back(m.rain_hourly(g, h));
        if (!m.rain_series.read_or_eof(fields)) return false;
        for (int g = 1; g <= m.num_rainfall_ids; ++g) m.rain_daily(g) += m.rain_hourly(g, h);
    }

    if (m.advanced_wq) {
        int unused[3] = {};
        if (m.daily_solar)
            m.solar_series.read({unused[0], unused[1], unused[2], m.solar_radiation});
        else
            m.solar_radiation = m.solar_monthly(m.month);
        if (m.daily_temperature)
            m.temp_series.read({unused[0], unused[1], unused[2], m.air_temperature});
        else
            m.air_temperature = m.temp_monthly(m.month);
    }
    return true;
}

}  // namespace tavo

// The second cell table, CellData_2.csv: per cell the monthly coefficients
// that turn the day's evaporation into potential evapotranspiration, the
// irrigation parameters, the lower-zone porosity and the monthly impervious
// quality tables.
//
// Two irrigation parameters of every record are varied by a random factor
// between 0.85 and 1.15, so that neighbouring fields with the same table
// values do not all irrigate on the same day. These are the run's first
// random draws, two per record in file order; the generator is never
// reseeded, so a record position gets the same factors in every run.
#include <vector>

#include "core/files.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "input/cell_record.h"
#include "input/input.h"

namespace tavo {

namespace {

// A factor 1 +- 0.15 from a uniform draw.
float random_factor(float r) { return 1.0f + 0.3f * (r - 0.5f); }

// Monthly evapotranspiration coefficient of a land-use code for the fixed
// coefficients; false for codes below 100, which keep theirs.
bool pet_band_value(int flux_code, float& value) {
    if (flux_code < 100) return false;
    if (flux_code <= 199) value = 1.07f;
    else if (flux_code <= 220) value = 0.8036f;
    else if (flux_code <= 299) value = 0.78f;
    else if (flux_code <= 399) value = 1.0086f;
    else if (flux_code <= 499) value = 1.045f;
    else if (flux_code <= 599) value = 1.558f;
    else if (flux_code <= 699) value = 1.2349999f;
    else if (flux_code <= 899) value = 0.82f;
    else value = 0.78f;
    return true;
}

}  // namespace

void cell2_hardwires(Model& m) {
    const float scale = 0.85f * 1.07f;
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j) {
            cell_type& c = m.cell(i, j);
            float value = 0.0f;
            if (pet_band_value(c.flux_code, value))
                for (int mo = 1; mo <= 12; ++mo) c.pet_coef(mo) = value;
            for (int mo = 1; mo <= 12; ++mo) c.pet_coef(mo) = c.pet_coef(mo) * scale;
        }
}

void read_cell2_file(Model& m) {
    ListReader r = ListReader::open(project_file(m, "CellData_2.csv"));
    r.skip();

    CellRecord<106> rec;
    const std::vector<Field> fields = rec.fields();
    const auto& w = rec.v;
    for (int k = 1; k <= m.ncells; ++k) {
        r.read(fields);
        cell_type& c = listed_cell(m, r, rec.i, rec.j);

        if (!m.behaviours.cell2_pet_coef_ignored)
            for (int mo = 1; mo <= 12; ++mo) c.pet_coef(mo) = w(8 + mo);

        // Two draws for every record, whatever the cell.
        const float f1 = random_factor(m.random.next());
        const float f2 = random_factor(m.random.next());

        if (m.behaviours.cell2_fixed_irrigation_221 && c.flux_code == 221) {
            c.irr_rate = 0.2f;
            c.irr_factor = 0.15f * f1;
            c.irr_thresh_frac = 23.0f * f2 / 100.0f;
            c.src_frac_can = 0.7f;
            c.src_frac_gw = 0.0f;
            c.app_frac_spr = 1.0f;
            c.app_frac_surf = 0.0f;
            c.app_frac_uz = 0.0f;
            c.app_frac_lz = 0.0f;
            c.app_frac_gw = 0.0f;
        } else {
            c.irr_rate = w(21);
            c.irr_factor = w(22) * f1;
            c.irr_thresh_frac = w(23) * f2 / 100.0f;  // a percent
            c.src_frac_can = w(25) / 100.0f;
            c.src_frac_gw = w(26) / 100.0f;
            c.app_frac_spr = w(28) / 100.0f;
            c.app_frac_surf = w(29) / 100.0f;
            c.app_frac_uz = w(30) / 100.0f;
            c.app_frac_lz = w(31) / 100.0f;
            c.app_frac_gw = w(32) / 100.0f;
        }
        c.irrigated = c.irr_rate > 0.0f;
        // The threshold is a share of the soil's capacity.
        c.irr_thresh = (4.0f * c.uz_nominal + 2.5f * c.lz_nominal) * c.irr_thresh_frac;

        c.lz_porosity = w(34);
        for (int e = 1; e <= 3; ++e)
            for (int mo = 1; mo <= 12; ++mo) {
                c.imp_wq_tab1(e, mo) = 28.3f * w(34 + 24 * (e - 1) + mo);
                c.imp_wq_tab2(e, mo) = w(46 + 24 * (e - 1) + mo) / 8262.451f;
            }
    }

    if (m.behaviours.cell2_fixed_pet_by_land_use) cell2_hardwires(m);
}

}  // namespace tavo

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
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/units.h"
#include "input/cell_record.h"
#include "input/input.h"
#include "input/input_tables.h"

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

// The irrigation values of an active irrigated cell. The shares are percents
// of the day's irrigation water: beyond 0 to 100, or adding to more than
// 100, they would take or apply water that is not there.
void check_irrigation_values(const ListReader& r, int i, int j, const Fixed1<float, 106>& w) {
    auto fail = [&](const std::string& what, float value) {
        r.fail("cell " + cell_text(i, j) + ": " + what + ", found " + shortest(value));
    };
    if (!(w(22) >= 0.0f)) fail("column 31 (irrigation factor) must not be negative", w(22));
    if (!(w(23) >= 0.0f)) fail("column 32 (irrigation threshold, percent) must not be negative", w(23));
    static const struct {
        int n;
        const char* what;
    } shares[] = {{25, "canal"},       {26, "groundwater"}, {28, "above-canopy"}, {29, "surface"},
                  {30, "upper-zone"}, {31, "lower-zone"},   {32, "aquifer"}};
    for (const auto& s : shares)
        if (!(w(s.n) >= 0.0f && w(s.n) <= 100.0f))
            fail("column " + std::to_string(s.n + 9) + " (" + s.what +
                     " share of the irrigation water, percent) must lie within 0 to 100",
                 w(s.n));
    // Shares written to a tenth of a percent may add to a hair over 100.
    const float slack = 100.001f;
    if (!(w(25) + w(26) <= slack))
        fail("columns 34 and 35 (canal and groundwater shares of the irrigation water) must add to at most 100",
             w(25) + w(26));
    const float applied = w(28) + w(29) + w(30) + w(31) + w(32);
    if (!(applied <= slack))
        fail("columns 37 to 41 (application shares of the irrigation water) must add to at most 100", applied);
}

}  // namespace

void cell2_hardwires(Model& m) {
    const float scale = 0.85f * 1.07f;
    for (int i = 1; i <= m.num_i; ++i)
        for (int j = 1; j <= m.num_j; ++j) {
            const cell_par_type& cp = m.cell_par(i, j);
            cell_land_type& cl = m.cell_land(i, j);
            float value = 0.0f;
            if (pet_band_value(cp.flux_code, value))
                for (int mo = 1; mo <= kMonths; ++mo) cl.pet_coef(mo) = value;
            for (int mo = 1; mo <= kMonths; ++mo) cl.pet_coef(mo) = cl.pet_coef(mo) * scale;
        }
}

void read_cell2_file(Model& m) {
    ListReader r = open_table(m, table::cells2);
    read_header(r, table::cells2);

    CellRecord<106> rec;
    const auto& w = rec.v;
    read_records(r, table::cells2, rec.fields(), m.ncells, kOneForEachCell, [&](int) {
        check_listed_cell(m, r, rec.i, rec.j);
        cell_par_type& cp = m.cell_par(rec.i, rec.j);
        cell_land_type& cl = m.cell_land(rec.i, rec.j);
        cell_wq_type& cq = m.cell_wq(rec.i, rec.j);

        if (!m.behaviours.cell2_pet_coef_ignored)
            for (int mo = 1; mo <= kMonths; ++mo) cl.pet_coef(mo) = w(8 + mo);

        // Two draws for every record, whatever the cell.
        const float f1 = random_factor(m.random.next());
        const float f2 = random_factor(m.random.next());

        if (m.behaviours.cell2_fixed_irrigation_221 && cp.flux_code == 221) {
            cp.irr_rate = 0.2f;
            cp.irr_factor = 0.15f * f1;
            cp.irr_thresh_frac = 23.0f * f2 / 100.0f;
            cp.src_frac_can = 0.7f;
            cp.src_frac_gw = 0.0f;
            cp.app_frac_spr = 1.0f;
            cp.app_frac_surf = 0.0f;
            cp.app_frac_uz = 0.0f;
            cp.app_frac_lz = 0.0f;
            cp.app_frac_gw = 0.0f;
        } else {
            if (cp.active && w(21) > 0.0f) check_irrigation_values(r, rec.i, rec.j, w);
            cp.irr_rate = w(21);
            cp.irr_factor = w(22) * f1;
            cp.irr_thresh_frac = w(23) * f2 / 100.0f;  // a percent
            cp.src_frac_can = w(25) / 100.0f;
            cp.src_frac_gw = w(26) / 100.0f;
            cp.app_frac_spr = w(28) / 100.0f;
            cp.app_frac_surf = w(29) / 100.0f;
            cp.app_frac_uz = w(30) / 100.0f;
            cp.app_frac_lz = w(31) / 100.0f;
            cp.app_frac_gw = w(32) / 100.0f;
        }
        cp.irrigated = cp.irr_rate > 0.0f;
        // The threshold is a share of the soil's capacity.
        cp.irr_thresh = (4.0f * cl.uz_nominal + 2.5f * cl.lz_nominal) * cp.irr_thresh_frac;

        cl.lz_porosity = w(34);
        for (int e = 1; e <= 3; ++e)
            for (int mo = 1; mo <= kMonths; ++mo) {
                cq.imp_wq_tab1(e, mo) = kConcPerMgL * w(34 + 24 * (e - 1) + mo);
                cq.imp_wq_tab2(e, mo) = w(46 + 24 * (e - 1) + mo) / 8262.451f;
            }
    });

    if (m.behaviours.cell2_fixed_pet_by_land_use) cell2_hardwires(m);
}

}  // namespace tavo

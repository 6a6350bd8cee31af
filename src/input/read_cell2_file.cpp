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
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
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

using Cell2Record = CellRecord<table::cells2>;

// A value of the table, or twelve monthly values, by the column's name.
consteval Cell2Record::Value col(std::string_view name) { return Cell2Record::value(name); }
consteval Cell2Record::Run months(std::string_view name) { return Cell2Record::months(name); }

// The shares of the irrigation water: where it is taken, and where it is
// applied. Each is a run of neighbouring columns.
constexpr std::array kSourceShares = {col("src_frac_can"), col("src_frac_gw")};
constexpr std::array kApplicationShares = {col("app_frac_spr"), col("app_frac_surf"), col("app_frac_uz"),
                                           col("app_frac_lz"), col("app_frac_gw")};
template <std::size_t N>
constexpr bool neighbours(const std::array<Cell2Record::Value, N>& shares) {
    for (std::size_t k = 1; k < N; ++k)
        if (shares[k].column != shares[k - 1].column + 1) return false;
    return true;
}
static_assert(neighbours(kSourceShares) && neighbours(kApplicationShares), "the shares are named as one run");

// The impervious build-up and rate tables of the three groups: nitrogen,
// phosphorus and solids.
constexpr Cell2Record::Run kImpBuildup[3] = {months("imp_n_buildup"), months("imp_p_buildup"),
                                             months("imp_s_buildup")};
constexpr Cell2Record::Run kImpRate[3] = {months("imp_n_rate"), months("imp_p_rate"), months("imp_s_rate")};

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

// Shares of one whole, in percent, that may add to at most 100: written
// to a few decimals, as spreadsheets round them, they may add to a hair
// over 100. A sum within a millionth of 100 is taken as 100 (the shares are
// scaled to it); a larger one would take or apply water that is not there.
constexpr double kShareSumSlack = 1.0e-6;

// The shares of the record, which must add to at most 100: scaled when
// their sum lies within the slack above 100, refused beyond it.
template <std::size_t N>
void check_share_sum(const ListReader& r, const std::string& cell, Cell2Record& rec,
                     const std::array<Cell2Record::Value, N>& shares, const char* what) {
    double sum = 0.0;
    for (const Cell2Record::Value& c : shares) sum += rec[c];
    if (sum <= 100.0) return;
    if (sum > 100.0 * (1.0 + kShareSumSlack))
        r.fail(cell + "columns " + std::to_string(shares.front().column) + (N == 2 ? " and " : " to ") +
               std::to_string(shares.back().column) + " (" + what + ") add to " + shortest(static_cast<float>(sum)) +
               ": together they must be at most 100");
    for (const Cell2Record::Value& c : shares) rec[c] = static_cast<float>(rec[c] * (100.0 / sum));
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

    Cell2Record rec;
    const std::vector<Field> fields = rec.fields();
    Array2<char> named(m.num_i, m.num_j);
    read_records(r, table::cells2, fields, m.ncells, kOneForEachCell, [&](int) {
        // The ranges of a simulated cell; its irrigation values where its
        // record makes it irrigated.
        RecordScope scope = run_scope(m);
        scope.checked = rec.i >= 1 && rec.i <= m.num_i && rec.j >= 1 && rec.j <= m.num_j &&
                        m.cell_listed(rec.i, rec.j) && m.cell_par(rec.i, rec.j).active;
        scope.irrigated = rec[col("irr_rate")] > 0.0f;
        const std::string cell = "cell " + cell_text(rec.i, rec.j);
        check_record(r, table::cells2, fields, scope, cell);
        check_listed_cell(m, r, rec.i, rec.j);
        named(rec.i, rec.j) = 1;
        if (scope.checked && scope.irrigated) {
            check_share_sum(r, cell + ": ", rec, kSourceShares, "canal and groundwater shares of the irrigation water");
            check_share_sum(r, cell + ": ", rec, kApplicationShares, "application shares of the irrigation water");
        }
        cell_par_type& cp = m.cell_par(rec.i, rec.j);
        cell_land_type& cl = m.cell_land(rec.i, rec.j);
        cell_wq_type& cq = m.cell_wq(rec.i, rec.j);

        if (!m.behaviours.cell2_pet_coef_ignored)
            for (int mo = 1; mo <= kMonths; ++mo) cl.pet_coef(mo) = rec(months("pet_coef"), mo);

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
            cp.irr_rate = rec[col("irr_rate")];
            cp.irr_factor = rec[col("irr_factor")] * f1;
            cp.irr_thresh_frac = rec[col("irr_thresh")] * f2 / 100.0f;  // a percent
            cp.src_frac_can = rec[col("src_frac_can")] / 100.0f;
            cp.src_frac_gw = rec[col("src_frac_gw")] / 100.0f;
            cp.app_frac_spr = rec[col("app_frac_spr")] / 100.0f;
            cp.app_frac_surf = rec[col("app_frac_surf")] / 100.0f;
            cp.app_frac_uz = rec[col("app_frac_uz")] / 100.0f;
            cp.app_frac_lz = rec[col("app_frac_lz")] / 100.0f;
            cp.app_frac_gw = rec[col("app_frac_gw")] / 100.0f;
        }
        cp.irrigated = cp.irr_rate > 0.0f;
        // The threshold is a share of the soil's capacity.
        cp.irr_thresh = (4.0f * cl.uz_nominal + 2.5f * cl.lz_nominal) * cp.irr_thresh_frac;

        cl.lz_porosity = rec[col("lz_porosity")];
        for (int e = 1; e <= 3; ++e)
            for (int mo = 1; mo <= kMonths; ++mo) {
                cq.imp_wq_tab1(e, mo) = kConcPerMgL * rec(kImpBuildup[e - 1], mo);
                cq.imp_wq_tab2(e, mo) = rec(kImpRate[e - 1], mo) / 8262.451f;
            }
    });
    check_every_cell_named(m, r.name(), named);

    if (m.behaviours.cell2_fixed_pet_by_land_use) cell2_hardwires(m);
}

}  // namespace tavo

#include "input/input_tables.h"

#include "core/files.h"
#include "core/format.h"
#include "core/list_reader.h"
#include "core/model.h"

namespace tavo {

int count_records(Model& m, ListReader& r, const char* label) {
    int n = 0;
    while (r.skip_or_eof()) ++n;
    say(m, ListLine() << label << n);
    r.rewind();
    r.skip();
    return n;
}

void check_reach(const Model& m, const ListReader& r, const char* what, int reach, bool outfall_allowed) {
    const int lo = outfall_allowed ? 0 : 1;
    if (reach < lo || reach > m.nreach)
        r.fail(std::string(what) + " must be a reach number " + std::to_string(lo) + ".." +
               std::to_string(m.nreach) + (outfall_allowed ? " (0 is the outfall)" : "") + ", found " +
               std::to_string(reach));
}

std::string cell_text(int i, int j) { return "(" + std::to_string(i) + ", " + std::to_string(j) + ")"; }

void check_cell(const Model& m, const ListReader& r, int i, int j) {
    if (i < 1 || i > m.num_i || j < 1 || j > m.num_j)
        r.fail("cell " + cell_text(i, j) + " is outside the grid of " +
               std::to_string(m.num_i) + " by " + std::to_string(m.num_j) + " cells");
}

int reservoir_index(const Model& m, const ListReader& r, const char* what, int id) {
    auto it = m.resmap.find(id);
    if (it == m.resmap.end())
        r.fail(std::string(what) + " " + std::to_string(id) + " is not the id of a reservoir in Reservoirs.csv");
    return it->second;
}

}  // namespace tavo

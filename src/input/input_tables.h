// Helpers of the table readers: the counting pass of a counted table, and
// range checks of the numbers that tie one table to another (reach numbers,
// reservoir ids, grid cells). A value outside its range would index past a
// table, so it ends the run with a message naming the file, the line and
// the value.
#pragma once

#include <string>

namespace tavo {

struct Model;
class ListReader;

// The counting pass of a counted table whose header has been read: counts
// the lines up to the end of the file, prints `label` followed by the count,
// and leaves the table after its header again.
int count_records(Model& m, ListReader& r, const char* label);

// structures_Gates.csv as both the gate reader and the check of the input
// files read it: values per record, the column of the gate's to-reach (0:
// the gate discharges to the outfall and reads a boundary file) and the
// column naming that file, a text of up to kGateFileLength characters.
inline constexpr const char* kGateTable = "structures_Gates.csv";
inline constexpr int kGateValues = 45;
inline constexpr int kGateToReachColumn = 3;
inline constexpr int kGateFileColumn = 45;
inline constexpr int kGateFileLength = 120;

// A reach number 1..nreach, or 0..nreach where the outfall is allowed.
void check_reach(const Model& m, const ListReader& r, const char* what, int reach, bool outfall_allowed);
// "(i, j)" for messages.
std::string cell_text(int i, int j);
// A cell (i, j) inside the grid.
void check_cell(const Model& m, const ListReader& r, int i, int j);
// The index in res of a reservoir id; an unknown id ends the run.
int reservoir_index(const Model& m, const ListReader& r, const char* what, int id);

}  // namespace tavo

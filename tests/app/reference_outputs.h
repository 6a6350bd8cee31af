// The stored outputs of the bundled example and their comparison with a
// run's: every number within a tolerance, every text and the layout
// exactly. Used by the reference-output tests, which also write the stored
// forms when asked to renew them (tools/renew_reference_outputs.sh).
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::test {

// How far a number may lie from its reference and still count as the same:
// within `relative` of the larger of the two, or within `absolute` of it.
struct Tolerance {
    double relative = 0.0;
    double absolute = 0.0;
};
// The tolerance of the reference outputs (docs/testing.md says why).
inline constexpr Tolerance kReferenceTolerance{1e-4, 1e-5};

// Files by their path relative to a run's folder ("output/rch_head.csv",
// "check_stage_and_conc.csv"), or "console.txt" for what the run printed.
using Files = std::map<std::string, std::string>;

// Where a file first differs from its reference, and how much it differs in
// all.
struct FileDifference {
    std::string file;
    std::string first;       // "line 5, column 28: reference ..., this run ..." (the reference's line and column)
    int numbers = 0;         // numbers beyond the tolerance
    int lines = 0;           // lines whose text or layout differ, and lines missing
    double largest = 0.0;    // the largest relative difference of those numbers
    std::string largest_at;  // "line 40, column 60"
};

// Compares a file's text with its reference, line by line. A number (one
// with a decimal point or an exponent, not part of a word) is compared by
// value within the tolerance; its field (the blanks before it and its
// digits) keeps its width, unless it stands in running text (at most one
// blank before it in both). Integers and every other character are compared
// exactly. Nothing when they agree.
std::optional<FileDifference> compare_text(const std::string& file, std::string_view reference, std::string_view run,
                                           const Tolerance& tolerance);

// Compares every file of a run with the reference's, and names the files
// that only one of them has.
std::vector<FileDifference> compare_files(const Files& reference, const Files& run, const Tolerance& tolerance);

// What a failed comparison prints: the first difference of every differing
// file, then the list of those files.
std::string difference_report(const std::vector<FileDifference>& differences, const Tolerance& tolerance);

// A file larger than this is stored in its reduced form, as
// "<name>.reduced".
inline constexpr std::size_t kLargestStoredFile = std::size_t{1} << 20;
// The reduced form's blocks: a day of 20-second routing sub-steps.
inline constexpr std::size_t kReducedBlockLines = 4320;

// The reduced form of a long text file named `name`: its count of lines,
// its first and last lines, and for every block of `block_lines` lines and
// every field (blank- or comma-separated) the sum, the least and the
// greatest value (T counts 1 and F 0; other texts are counted).
std::string reduced_form(std::string_view name, std::string_view text, std::size_t block_lines = kReducedBlockLines);

// The forms in which a run's files are stored and compared: each file as it
// is, a large one reduced.
Files stored_forms(const Files& run);

// Every file below a folder, by its relative path.
Files read_tree(const std::filesystem::path& dir);
// Writes the files into a folder that holds nothing else afterwards.
void write_tree(const std::filesystem::path& dir, const Files& files);

}  // namespace tavo::test

// The usage text that --help and -h print: the project folder argument,
// the thread count, where the outputs go and the exit statuses.
#include "run/usage.h"

#include "core/errors.h"

namespace tavo {

namespace {

// The wrap limit. A word longer than this still gets a line of its own, so such a line can run
// past it.
constexpr std::size_t kWidth = 79;

// `text` as lines of at most kWidth characters, the first after `first`,
// the others indented by as many blanks.
void wrap(std::string& out, std::string_view first, std::string_view text) {
    // Continuation lines are indented by the width of `first`. For example, after "
    // OMP_NUM_THREADS=N  " (21 characters) every following line starts in column 22, under the
    // text.
    const std::string indent(first.size(), ' ');
    std::string line(first);
    // True while `line` holds only the prefix or the indent. The first word after it is never
    // wrapped and gets no blank before it.
    bool empty = true;
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        const std::string_view word = text.substr(0, end);
        // Example: with a 75-character line and the word "folder," (7 characters), 75 + 1 + 7 = 83
        // > 79, so the line is written and the word starts the next, indented line.
        if (!empty && line.size() + 1 + word.size() > kWidth) {
            out += line + '\n';
            line = indent;
            empty = true;
        }
        if (!empty) line += ' ';
        line += word;
        empty = false;
        // Two blanks in a row give an empty word, which still adds a blank. After the last word
        // the text is empty and the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    // The last line is written even when `text` was empty, so an empty text still leaves the
    // prefix as a line of its own.
    out += line + '\n';
}

}  // namespace

std::string usage_text(std::string_view program) {
    const std::string p(program);
    std::string s;
    s += "Usage: " + p + " [project-directory/]\n";
    s += "       " + p + " --help | -h\n\n";
    wrap(s, "",
         "Simulates the hydrology, hydraulics and water quality of a watershed on a regular grid, day by day, from "
         "the tables and series of a project folder.");
    s += '\n';
    wrap(s, "project-directory/  ",
         "the project folder, put as it stands in front of the names of its files: end it with a path separator "
         "(basin/, ./). Without it the folder is C:/Tavo_test/. The series that modelparams.csv, transport.csv, "
         "structures_Gates.csv and pointsource_reach.csv name are opened relative to the folder the program is "
         "started in: start it inside the project folder with ./ as the argument.");
    s += '\n';
    s += "Environment:\n";
    wrap(s, "  OMP_NUM_THREADS=N  ",
         "run on N threads; when it is not set, the run takes as many as the project can use and other work "
         "leaves free. Every output is the same whatever the count.");
    s += '\n';
    s += "Outputs:\n";
    wrap(s, "  project-directory/output/  ",
         "the daily files of the output cells, reaches and reservoirs, the start-up check files, the budgets "
         "named after the run name and hotstart.txt; the folder must exist. A run that cannot start writes "
         "none of them, and leaves those of the previous run as they are.");
    wrap(s, "  check_stage_and_conc.csv   ", "a line a day, in the folder the program is started in.");
    wrap(s, "  ",
         "The console shows what is read and a line a day; a run that ends on an error names the file, the line "
         "and the fault on the error stream.");
    s += '\n';
    s += "Exit statuses:\n";
    // One wrapped entry per listed exit status, with the status number as the prefix.
    for (const ExitStatusMeaning& e : kExitStatusMeanings) wrap(s, "  " + std::to_string(e.status) + "  ", e.meaning);
    return s;
}

bool asks_for_usage(int argc, const char* const* argv) {
    // Only the first argument is looked at, so a --help after a project folder starts a run.
    if (argc < 2) return false;
    const std::string_view a = argv[1];
    return a == "--help" || a == "-h";
}

}  // namespace tavo

// How to run the program: the text that `--help` and `-h` print.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

// The usage text of the program named `program`: its argument, the thread
// count, where the outputs go and the exit statuses. Both programs print
// the same text but for their names.
std::string usage_text(std::string_view program);

// True when the command line asks for the usage text (its first argument
// is --help or -h) instead of a run.
bool asks_for_usage(int argc, const char* const* argv);

}  // namespace tavo

#include "core/files.h"

#include <filesystem>

#include "core/errors.h"
#include "core/model.h"

namespace tavo {

std::string project_file(const Model& m, std::string_view relative) {
    std::string path(rtrim(m.project_dir));
    for (char c : relative) path += (c == '\\') ? '/' : c;
    return path;
}

std::string named_file(std::string_view name) { return std::string(rtrim(name)); }

int next_unit(Model& m) { return ++m.unit_counter; }

bool file_exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::ofstream create_output(const std::string& path) {
    std::ofstream f(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!f.is_open()) throw InputError(path + ": cannot create the file (does its folder exist?)");
    return f;
}

std::ofstream append_output(const std::string& path) {
    std::ofstream f(path, std::ios::out | std::ios::app | std::ios::binary);
    if (!f.is_open()) throw InputError(path + ": cannot open the file for appending (does its folder exist?)");
    return f;
}

void say(Model& m, const ListLine& line) { *m.console << line.str() << '\n'; }
void say(Model& m, std::string_view text) { *m.console << ' ' << text << '\n'; }
void say_empty(Model& m) { *m.console << '\n'; }
void say_raw(Model& m, std::string_view text) { *m.console << text << '\n'; }

}  // namespace tavo

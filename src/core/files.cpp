#include "core/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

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

namespace {

// The system's reason an opening failed, in words.
std::string open_failure_reason(const std::string& path) {
    const int err = errno;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return "it is a directory";
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return "its folder does not exist";
    return err != 0 ? std::string(std::strerror(err)) : std::string("it cannot be opened");
}

}  // namespace

std::ofstream create_output(const std::string& path) {
    errno = 0;
    std::ofstream f(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!f.is_open()) throw OutputError(path + ": cannot create the file: " + open_failure_reason(path));
    return f;
}

std::ofstream append_output(const std::string& path) {
    errno = 0;
    std::ofstream f(path, std::ios::out | std::ios::app | std::ios::binary);
    if (!f.is_open()) throw OutputError(path + ": cannot open the file for appending: " + open_failure_reason(path));
    return f;
}

bool open_daily_output(Model& m, int unit, const std::string& path, std::span<const std::string_view> names) {
    if (m.hotstart && file_exists(path)) {
        m.daily_files[unit] = append_output(path);
        return false;
    }
    std::ofstream& f = m.daily_files[unit] = create_output(path);
    write_daily_header(f, names);
    return true;
}

bool holds_path_separator(std::string_view name) { return name.find_first_of("/\\") != std::string_view::npos; }

const std::string* FileClaims::claim(const std::string& path, std::string owner) {
    const auto [at, fresh] = owner_.emplace(path, std::move(owner));
    return fresh ? nullptr : &at->second;
}

void say(Model& m, const ListLine& line) { *m.console << line.str() << '\n'; }
void say(Model& m, std::string_view text) { *m.console << ' ' << text << '\n'; }
void say_empty(Model& m) { *m.console << '\n'; }
void say_raw(Model& m, std::string_view text) { *m.console << text << '\n'; }

}  // namespace tavo

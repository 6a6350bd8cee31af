#include "core/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/errors.h"
#include "core/model.h"

namespace tavo {

namespace {

// A name the program builds itself: its backslashes are path separators.
void append_with_separators(std::string& path, std::string_view relative) {
    for (char c : relative) path += (c == '\\') ? '/' : c;
}

}  // namespace

std::string project_file(const Model& m, std::string_view relative) {
    std::string path(rtrim(m.project_dir));
    append_with_separators(path, relative);
    return path;
}

std::string default_project_dir() {
    std::string dir;
    append_with_separators(dir, "C:\\Tavo_test\\");
    return dir;
}

std::string project_dir_note(const Model& m) {
    const std::string dir(rtrim(m.project_dir));
    if (dir.empty() || dir.back() == '/' || dir.back() == '\\') return {};
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return {};
    return "; the project directory '" + dir + "' is a folder, but it must end with a path separator ('" + dir +
           "/') for the file names to lie inside it";
}

std::string system_reason(int err) {
    if (err == 0) return "it cannot be opened";
    std::string s = std::strerror(err);
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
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
    if (std::filesystem::is_directory(path, ec)) return system_reason(EISDIR);
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return "its folder does not exist";
    return system_reason(err);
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

namespace {

// The daily file on `unit`: carried on when a resumed run finds it (null
// returned), otherwise started anew and returned for its header.
std::ofstream* resume_or_create(Model& m, int unit, const std::string& path) {
    if (m.hotstart && file_exists(path)) {
        m.daily_files[unit] = append_output(path);
        return nullptr;
    }
    return &(m.daily_files[unit] = create_output(path));
}

}  // namespace

bool open_daily_output(Model& m, int unit, const std::string& path, std::span<const std::string_view> names) {
    std::ofstream* f = resume_or_create(m, unit, path);
    if (f) write_daily_header(*f, names);
    return f != nullptr;
}

bool open_daily_output(Model& m, int unit, const std::string& path, std::string_view header) {
    std::ofstream* f = resume_or_create(m, unit, path);
    if (f) *f << header << '\n';
    return f != nullptr;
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

// Helpers shared by the tests: scratch project folders and running the
// programs.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavo::test {

// The banner both programs print first.
inline const char* const kBanner =
    "\n"
    " *****************************************************\n"
    " *****************************************************\n"
    " ***    Brenlow                                    ***\n"
    " ***                Tavo Version 7.0               ***\n"
    " ***              Build Date 08/15/15              ***\n"
    " *****************************************************\n"
    " *****************************************************\n"
    "\n\n";

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as a project directory: with its trailing separator.
    std::string dir() const { return path_.string() + "/"; }
    // Writes a file below the folder (sub-folders are created).
    void write(const std::string& relative, const std::string& contents) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& p);

// The message of the error of type E that f() throws, or "no error".
template <class E, class F>
std::string error_of(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "no error";
}

struct CommandResult {
    int status = -1;
    std::string out;  // standard output and standard error together
};
// Runs a shell command in `cwd`.
CommandResult run_command(const std::string& command, const std::filesystem::path& cwd);

}  // namespace tavo::test

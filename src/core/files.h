// File names and openings.
//
// Three naming rules: files of the project are the project directory
// followed directly by their relative name; files named in the input are
// opened by that name as read, relative to the working directory; the daily
// stage check file lives in the working directory. A backslash in a relative
// name that the program builds ("output\x.csv") is a path separator.
//
// File units are not real handles here; the unit counter is kept only
// because the console reports the units it hands out.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "core/format.h"

namespace tavo {

struct Model;

// Project directory (trailing blanks removed) + relative name.
std::string project_file(const Model& m, std::string_view relative);
// A name read from the input, trailing blanks removed.
std::string named_file(std::string_view name);

// Next unit from the shared counter.
int next_unit(Model& m);

bool file_exists(const std::string& path);

// The system's reason for an error number, in words starting in lower case
// ("permission denied", "is a directory").
std::string system_reason(int err);

// What to add to the "not found" message of a project file: when the
// project directory names an existing folder but does not end with a path
// separator, the file names run into the folder's name.
std::string project_dir_note(const Model& m);

// The default project directory, with the program's own backslashes taken
// as path separators.
std::string default_project_dir();

// An output file of the run. Text goes through a buffer of the file's own;
// a write, flush or close that fails (a full disk, a device that takes
// nothing) ends the run with an OutputError naming the file and the
// system's reason, so that no run reports success over results that were
// not written. Every file is closed through close(); one still open when it
// is destroyed (a run already ending in an error, a test) is closed without
// a check.
class OutputFile : public std::ostream {
public:
    OutputFile();
    OutputFile(OutputFile&& o) noexcept;
    // An open file that is replaced is closed first (checked).
    OutputFile& operator=(OutputFile&& o);
    ~OutputFile() override;

    bool is_open() const;
    // The name the file was opened by ("" when none).
    const std::string& path() const;
    // Writes out what the buffer holds and closes the file; a failure ends
    // the run. Closing a file that is not open does nothing.
    void close();

    class Buffer;

private:
    friend OutputFile create_output(const std::string& path);
    friend OutputFile append_output(const std::string& path);
    OutputFile(std::FILE* f, const std::string& path);
    void attach(std::unique_ptr<Buffer> buf);

    std::unique_ptr<Buffer> buf_;
};

// Creates or replaces an output file; failure ends the run naming it.
OutputFile create_output(const std::string& path);
// Opens an output file for appending (created when missing).
OutputFile append_output(const std::string& path);
// Empties an output file a previous run left, when there is one (the file
// itself stays, a link to elsewhere included); failure ends the run naming
// it.
void empty_output(const std::string& path);
// Closes every output file the model holds open (daily files, check files,
// the pump log); a failure ends the run naming the file, after every file
// has been tried.
void close_run_outputs(Model& m);

// A file that a resumed run carries on when it finds it (`fresh` false),
// otherwise started anew (`fresh` true).
OutputFile open_series_output(const Model& m, const std::string& path, bool& fresh);

// The day of the last line of a daily time-series file, from the date that
// begins it (month/day/year), as a Julian day number; 0 when the file is
// missing or its last line starts with no date (a header alone).
int last_line_day(const std::string& path);

// A daily time-series file on `unit` (kept open in Model::daily_files). A
// resumed run carries on the file of the run it resumes when there is one;
// otherwise the file is started anew with the header line of `names`.
// Returns true when it was started anew.
bool open_daily_output(Model& m, int unit, const std::string& path, std::span<const std::string_view> names);
// The same for a file whose header line is `header` as it stands.
bool open_daily_output(Model& m, int unit, const std::string& path, std::string_view header);

// A name that becomes part of an output file name (run name, reservoir and
// polygon names, cell and reach labels): what keeps it from being one, or ""
// when nothing does. A path separator or ".." would put the file outside the
// output folder; control characters and < > : " | ? * are not taken by
// every file system. The text completes "must not hold ...".
std::string file_name_fault(std::string_view name);
// The same for a name read from a table, which must also be there and be
// no longer than `max_length` characters (0: any length), so that no two
// names cut to one: what keeps it from naming files ("is empty", "has 130
// characters, ...", "must not hold ..."), or "" when nothing does.
std::string output_name_fault(std::string_view name, std::size_t max_length);

// The output files of a run, each taken by the one output that writes it.
class FileClaims {
public:
    // Takes `path` for `owner`; returns the owner that took it first, or
    // nullptr when it was free.
    const std::string* claim(const std::string& path, std::string owner);

private:
    std::map<std::string, std::string> owner_;
};

// Takes the output file `path` for `owner` (what writes it, with the table
// and line that ask for it) at start-up. A file that another output of the
// run already takes, a file name longer than a file system takes, or a
// folder in the file's place ends the run as an input error naming them.
void claim_output_file(Model& m, const std::string& path, const std::string& owner);

// Console lines.
void say(Model& m, const ListLine& line);
void say(Model& m, std::string_view text);  // " " + text
void say_empty(Model& m);                   // an empty line
void say_raw(Model& m, std::string_view text);  // text as it is

}  // namespace tavo

// How a run ends, and the exit status of each ending.
//
// Every failure that ends the run is thrown as a RunError and caught once, in
// the program's entry, which prints the message and exits with the error's
// status. Files owned by the model are closed by their destructors on the
// way out, so every line already written stays in its file.
#pragma once

#include <stdexcept>
#include <string>

namespace tavo {

// Exit statuses; each has one meaning (docs/running.md lists them).
inline constexpr int kExitNormal = 0;
// Status 1 is not used: it once meant that a forcing series ended before the
// start date and no day was simulated, which is now bad input (status 2),
// found before any output is touched. It stays free so that a script that
// tests for it cannot mistake another ending for it.
// Bad or missing input.
inline constexpr int kExitInputError = 2;
// A model check stopped the run (a closed flow path, an unstable network, a
// land storage that is no longer a finite number...).
inline constexpr int kExitModelStop = 3;
// An internal error or exhausted memory.
inline constexpr int kExitInternalError = 4;
// An output file could not be created or written.
inline constexpr int kExitOutputError = 5;

// What each exit status means, in the words the program's usage text and
// the table of docs/running.md give it.
struct ExitStatusMeaning {
    int status;
    const char* meaning;
};
inline constexpr ExitStatusMeaning kExitStatusMeanings[] = {
    {kExitNormal,
     "the run ended normally (at the end date, or where the evaporation or rainfall series ends at a day boundary, "
     "which the console names at start-up and at the end)"},
    {1,
     "not used: it meant that a forcing series held no record on or after the start date, which is now an input "
     "error (status 2) found before any output is touched; the number stays free so that no script mistakes "
     "another ending for it"},
    {kExitInputError,
     "input error: a missing or unreadable file, or a value that makes no sense (a forcing record short of values, "
     "a missing or repeated day, negative rain, an impervious fraction above 1, a series that holds no day of the "
     "run, an end date before the start date, a hot-start value that cannot be, an aquifer whose groundwater step "
     "would be unstable, ...); the message names the file, the line and what was expected"},
    {kExitModelStop,
     "a model check stopped the run (a closed flow path, an active cell without a rain gauge, an unstable reach "
     "network, a land storage that is no longer a finite number at the end of a day, a depth, flow, volume or "
     "concentration of a reach, link, boundary, reservoir layer or canal that is no longer a finite number at the "
     "end of a half-hour step, a concentration below zero, a groundwater head of an aquifer cell that is no longer "
     "a finite number at the end of a groundwater step, ...); the message names what, the quantity and when: the "
     "date and the half-hour step with its time of day (and the routing sub-step), or the groundwater step, or "
     "start-up; an unstable reach network also says what would let it run (docs/routing.md)"},
    {kExitInternalError, "internal error, or the machine ran out of memory"},
    {kExitOutputError,
     "an output file could not be created or written (the message names it and the reason, such as a missing "
     "output folder)"},
};

class RunError : public std::runtime_error {
public:
    RunError(const std::string& message, int status) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// Bad or missing input: the message names the file, the line and what was
// expected.
class InputError : public RunError {
public:
    explicit InputError(const std::string& message) : RunError(message, kExitInputError) {}
};

// A model check that stops the run after printing its own console text
// (a closed flow path, an active cell without a rain gauge, ...). The
// console text has already been written when this is thrown; `what()` is a
// short summary for the log.
class StopRun : public RunError {
public:
    explicit StopRun(const std::string& message) : RunError(message, kExitModelStop) {}
};

// An output file that cannot be created, opened or written: the message
// names it and the system's reason.
class OutputError : public RunError {
public:
    explicit OutputError(const std::string& message) : RunError(message, kExitOutputError) {}
};

}  // namespace tavo

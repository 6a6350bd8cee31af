// How a run ends abnormally.
//
// Every failure that ends the run is thrown as a RunError and caught once, in
// the program's entry, which prints the message and exits with the error's
// status. Files owned by the model are closed by their destructors on the
// way out, so every line already written stays in its file.
#pragma once

#include <stdexcept>
#include <string>

namespace tavo {

class RunError : public std::runtime_error {
public:
    explicit RunError(const std::string& message, int status = 1)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// Bad or missing input: the message names the file, the line and what was
// expected.
class InputError : public RunError {
public:
    explicit InputError(const std::string& message) : RunError(message, 2) {}
};

// A model check that stops the run after printing its own console text
// (a closed flow path, an active cell without a rain gauge, ...). The
// console text has already been written when this is thrown; `what()` is a
// short summary for the log.
class StopRun : public RunError {
public:
    explicit StopRun(const std::string& message) : RunError(message, 3) {}
};

}  // namespace tavo

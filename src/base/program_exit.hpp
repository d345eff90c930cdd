#pragma once
// Thrown from a key wait when the program must end at once (a signal such as
// SIGHUP or SIGTERM arrived): main restores the terminal, closes the files
// and exits with this status. Never caught by the main loop.

#include <exception>

namespace tabulon {

struct ProgramExit : std::exception {
    explicit ProgramExit(int s) : status(s) {}
    const char* what() const noexcept override { return "program exit"; }
    int status;
};

}  // namespace tabulon

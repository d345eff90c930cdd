#pragma once
// Thrown from a key wait or a printer wait when the program must end at once
// (a signal such as SIGHUP or SIGTERM arrived, or the terminal is gone): main
// restores the terminal, closes the files and exits with this status. Not a
// std::exception, so the main loop, which turns every failure into a
// ProblemBox, never catches it.

namespace tabulon {

struct ProgramExit {
    explicit ProgramExit(int s) : status(s) {}
    int status;
};

// The status of a program ended by signal `sig`, as the shell reports one.
constexpr int StatusAfterSignal(int sig) {
    return 128 + sig;
}

}  // namespace tabulon

#pragma once
// A request to end the program at once, noted by the handler of SIGHUP,
// SIGTERM, SIGINT and SIGQUIT and looked at by every wait that may last:
// the key wait, and the printer's waits for a slow printer or command. Such
// a wait then ends the program with status 128 + the signal's number.

#include <array>
#include <csignal>

namespace tabulon {

// The signals that ask the program to end.
inline constexpr std::array kExitSignals{SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// Notes the first signal that asks the program to end; safe in a handler.
void NoteExitSignal(int sig) noexcept;
// That signal, or 0 while none has come.
int PendingExitSignal() noexcept;
// Forgets a request (when the terminal is taken afresh).
void ClearExitRequest() noexcept;

// Throws ProgramExit{128 + the pending signal}; for a wait that has seen the
// request.
[[noreturn]] void ExitForPendingSignal();
// The same, when a request is pending; otherwise returns.
void ThrowIfExitRequested();

}  // namespace tabulon

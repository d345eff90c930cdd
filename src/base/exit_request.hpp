#pragma once
// A request to end the program at once, noted by the handler of SIGHUP,
// SIGTERM, SIGINT and SIGQUIT and looked at by every wait that may last:
// the key wait, and the printer's waits for a slow printer or command; the
// printing looks between cards too. The program then ends with status 128 +
// the signal's number.

#include <signal.h>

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

// The handlers of the exit signals, in place for as long as this lives: each
// notes its signal (NoteExitSignal) and does no more, so that the waits
// above see the request and end the program in order; `handler` may do a
// little more that is safe in a handler, such as waking a wait of its own.
class ExitSignalHandlers {
  public:
    explicit ExitSignalHandlers(void (*handler)(int) = NoteExitSignal);
    // Puts back the handlers it replaced.
    ~ExitSignalHandlers();
    ExitSignalHandlers(const ExitSignalHandlers&) = delete;
    ExitSignalHandlers& operator=(const ExitSignalHandlers&) = delete;

  private:
    std::array<struct sigaction, kExitSignals.size()> previous_{};
};

}  // namespace tabulon

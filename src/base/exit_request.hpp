#pragma once
// A request to end the program at once, noted by the handler of SIGHUP,
// SIGTERM, SIGINT and SIGQUIT and looked at by every wait that may last:
// the key wait, and the printer's waits for a slow printer or command. Such
// a wait then throws ProgramExit{128 + PendingExitSignal()}.

namespace tabulon {

// Notes the first signal that asks the program to end; safe in a handler.
void NoteExitSignal(int sig) noexcept;
// That signal, or 0 while none has come.
int PendingExitSignal() noexcept;
// Forgets a request (when the terminal is taken afresh).
void ClearExitRequest() noexcept;

}  // namespace tabulon

#pragma once
// The signals the terminal needs handled while the program holds it. The
// handlers only note what happened and wake the key wait through a pipe, so
// a signal that arrives just before poll() is never missed; a crash puts the
// terminal back before the process dies.

#include <string_view>

namespace tabulon {

// Opens the wake pipe, forgets earlier requests and installs the handlers of
// the exit signals and SIGWINCH. Throws std::runtime_error without a pipe.
void InstallSignalHandlers();
// Puts back every handler these functions replaced and closes the wake pipe.
void RestoreSignalHandlers();

// The end of the wake pipe to poll, and the emptying of it after a wake.
int WakeFd();
void DrainWake();

// Whether the window has changed size since the last ClearResize.
bool ResizePending();
void ClearResize();

// Notes the terminal's modes as they are now, for a crash to put back.
void SaveTerminalModes();
// From now on a crash writes `reset` to the terminal and puts back the saved
// modes before the process dies (from a stack of its own where none is set
// up, so that even a stack overflow gets there).
void ArmCrashRestore(std::string_view reset);
// The terminal is ours no longer: a crash leaves it alone. The crash
// handlers stay until RestoreSignalHandlers.
void DisarmCrashRestore();

}  // namespace tabulon

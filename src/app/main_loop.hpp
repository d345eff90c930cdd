#pragma once
// The main loop: the main menu, the chosen operation, and the error trap
// around it. Returns the exit status when QUIT is confirmed.

#include "ops/session.hpp"

namespace tabulon {

// Start-up (the form colours, the cleared text area), then the main loop.
int RunProgram(Session& session);

// QUIT's question; true when the user answered OK (the text area is then cleared).
bool ConfirmQuit(Console& console);

}  // namespace tabulon

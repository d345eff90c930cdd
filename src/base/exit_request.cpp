#include "base/exit_request.hpp"

#include <csignal>

#include "base/program_exit.hpp"

namespace tabulon {
namespace {

volatile std::sig_atomic_t g_exitSignal = 0;

}  // namespace

void NoteExitSignal(int sig) noexcept {
    if (g_exitSignal == 0) g_exitSignal = sig;
}

int PendingExitSignal() noexcept {
    return g_exitSignal;
}

void ClearExitRequest() noexcept {
    g_exitSignal = 0;
}

void ExitForPendingSignal() {
    throw ProgramExit(StatusAfterSignal(PendingExitSignal()));
}

void ThrowIfExitRequested() {
    if (PendingExitSignal() != 0) ExitForPendingSignal();
}

}  // namespace tabulon

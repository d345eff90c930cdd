#include "base/exit_request.hpp"

#include <csignal>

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

}  // namespace tabulon

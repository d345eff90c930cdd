/*
 * Keeps the first exit signal in one flag, which the handler sets and ordinary code polls. The
 * exception is thrown only from the polling side, since a signal handler must not throw.
 */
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
    // Needs a pending signal: SIGTERM, number 15, gives status 143.
    throw ProgramExit(StatusAfterSignal(PendingExitSignal()));
}

void ThrowIfExitRequested() {
    if (PendingExitSignal() != 0) ExitForPendingSignal();
}

ExitSignalHandlers::ExitSignalHandlers(void (*handler)(int)) {
    // The flags stay zero, so without SA_RESTART a blocking call can fail with EINTR and let its
    // wait look at the flag.
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = handler;
    for (std::size_t i = 0; i < kExitSignals.size(); ++i)
        sigaction(kExitSignals[i], &sa, &previous_[i]);
}

ExitSignalHandlers::~ExitSignalHandlers() {
    for (std::size_t i = 0; i < kExitSignals.size(); ++i)
        sigaction(kExitSignals[i], &previous_[i], nullptr);
}

}  // namespace tabulon

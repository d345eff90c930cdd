/*
 * Turns signals into flags and a byte in a pipe, and puts the terminal back when the program
 * crashes. The exit and resize handlers note the event first and then write to the pipe, whose
 * read end the key wait polls; the crash handler uses only bytes and modes stored beforehand.
 * Handlers get no context argument, so what they need sits in file-level variables.
 * SaveTerminalModes belongs before ArmCrashRestore, because arming lets a crash apply the saved
 * modes.
 */
#include "terminal/terminal_signals.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "base/exit_request.hpp"

namespace tabulon {
namespace {

volatile std::sig_atomic_t g_resized = 0;
int g_wakeRead = -1;
int g_wakeWrite = -1;

std::optional<ExitSignalHandlers> g_exitHandlers;
struct sigaction g_previousResize {};

constexpr std::array kCrashSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// What a crash writes to put the terminal back, prepared while it is safe to
// build strings; the handler may only write(2) and tcsetattr(3).
char g_resetBytes[512];
std::size_t g_resetLength = 0;
termios g_savedTermios{};
volatile std::sig_atomic_t g_terminalTaken = 0;
struct sigaction g_previousCrash[kCrashSignals.size()];
alignas(16) char g_crashStack[64 * 1024];

void Wake() {
    // The interrupted code may be about to read errno, which write can change.
    int saved = errno;
    if (g_wakeWrite >= 0) {
        // A full pipe refuses the byte, which loses nothing: the bytes already in it keep the read
        // end readable.
        ssize_t ignored = write(g_wakeWrite, "!", 1);
        (void)ignored;
    }
    errno = saved;
}

void OnExitSignal(int sig) {
    NoteExitSignal(sig);
    Wake();
}

void OnResize(int) {
    g_resized = 1;
    Wake();
}

void OnCrash(int sig, siginfo_t* info, void*) {
    if (g_terminalTaken) {
        std::size_t done = 0;
        while (done < g_resetLength) {
            ssize_t n = write(STDOUT_FILENO, g_resetBytes + done, g_resetLength - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTermios);
        g_terminalTaken = 0;
    }
    // The signal stays blocked while its handler runs, so the raise below is delivered only on
    // return, to the handler put back here.
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i)
        if (kCrashSignals[i] == sig) sigaction(sig, &g_previousCrash[i], nullptr);
    // A fault repeats when the handler returns, now under the previous
    // handler; a signal sent by someone (abort() included) must be sent again.
    if (info == nullptr || info->si_code <= 0) raise(sig);
}

}  // namespace

void InstallSignalHandlers() {
    int wake[2];
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    g_wakeRead = wake[0];
    g_wakeWrite = wake[1];
    ClearExitRequest();
    g_resized = 0;

    // The pipe and the cleared flags come first, as a signal may arrive as soon as a handler is
    // in.
    g_exitHandlers.emplace(OnExitSignal);
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = OnResize;
    sigaction(SIGWINCH, &sa, &g_previousResize);
}

void RestoreSignalHandlers() {
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i)
        sigaction(kCrashSignals[i], &g_previousCrash[i], nullptr);
    // Handlers go before the pipe closes, so that none of them writes to a closed or reused
    // descriptor.
    g_exitHandlers.reset();
    sigaction(SIGWINCH, &g_previousResize, nullptr);
    close(g_wakeRead);
    close(g_wakeWrite);
    g_wakeRead = g_wakeWrite = -1;
}

int WakeFd() {
    return g_wakeRead;
}

void DrainWake() {
    char drain[64];
    // The pipe is non-blocking, so read returns -1 once it is empty and the loop ends instead of
    // waiting.
    while (read(g_wakeRead, drain, sizeof drain) > 0) {
    }
}

bool ResizePending() {
    return g_resized != 0;
}

void ClearResize() {
    g_resized = 0;
}

void SaveTerminalModes() {
    tcgetattr(STDIN_FILENO, &g_savedTermios);
}

void ArmCrashRestore(std::string_view reset) {
    g_resetLength = std::min(reset.size(), sizeof g_resetBytes);
    std::memcpy(g_resetBytes, reset.data(), g_resetLength);

    struct sigaction crash {};
    sigemptyset(&crash.sa_mask);
    crash.sa_sigaction = OnCrash;
    crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // The sanitizers set up an alternate stack of their own; it is kept.
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t own{};
        own.ss_sp = g_crashStack;
        own.ss_size = sizeof g_crashStack;
        sigaltstack(&own, nullptr);
    }
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i)
        sigaction(kCrashSignals[i], &crash, &g_previousCrash[i]);
    // Set last, when the bytes and the handlers are in place.
    g_terminalTaken = 1;
}

void DisarmCrashRestore() {
    g_terminalTaken = 0;
}

}  // namespace tabulon

#pragma once
// The real terminal. Curses sets it up (its modes, the alternate screen, the
// terminfo strings) and draws the size message; the picture goes out as the
// bytes TerminalPicture makes (only the changed cells, the 80x25 screen
// placed as PlaceScreen says), written straight to the terminal. Keys are
// read raw from standard input and decoded by KeyDecoder; Beep is the bell
// and Alert two tones on a Linux virtual console. This library is the only
// part of the program that knows about curses.
//
// SIGHUP, SIGTERM, SIGINT and SIGQUIT only set a flag; the next key wait
// throws ProgramExit{128 + signal}. A crash restores the terminal before the
// process dies. The destructor restores the terminal.

#include <memory>
#include <string>

#include "console/backend.hpp"

namespace tabulon {

class TerminalBackend : public Backend {
  public:
    // Why the program cannot run its screen here (standard input or output
    // is not a terminal, or TERM names a terminal that cannot place the
    // cursor), as one line for standard error; empty when it can.
    static std::string Refusal();

    TerminalBackend();
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    void Present(const Screen& screen) override;
    Keystroke ReadKey(bool wait) override;
    void Beep() override;
    void Alert() override;

    // Puts the terminal back as it was found; the destructor does it too.
    void Restore();
    // When a ProgramExit was thrown for a reason other than a signal (the
    // terminal went away), what to tell the user once the terminal is restored.
    const std::string& exitMessage() const;

  private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace tabulon

#pragma once
// What TABULON's screens look like through the pseudo-terminal: the palette
// entries its colours become on a 256-colour terminal, and the main menu.

#include "e2e/pty_terminal.hpp"

namespace tabulon::test {

// The xterm-256 palette entries of the PC colours TABULON uses.
namespace xterm {
inline constexpr int kBlack = 16;
inline constexpr int kBlue = 19;
inline constexpr int kGreen = 34;
inline constexpr int kCyan = 37;
inline constexpr int kRed = 124;
inline constexpr int kBrown = 130;
inline constexpr int kLightGrey = 248;
inline constexpr int kLightCyan = 87;
}  // namespace xterm

// Whether the menu label on `row` carries the highlight (brown on cyan).
inline bool Highlighted(const PtyTerminal& t, int row) {
    const TermCell c = t.CellAt(row, 64);
    return c.fg == xterm::kBrown && c.bg == xterm::kCyan;
}

// The main menu is up once FIND RECORD is highlighted and the last rows are
// drawn (a picture arrives top to bottom; a terminal of 24 rows shows 24).
inline bool WaitForMainMenu(PtyTerminal& t) {
    const int last = t.rows() < 25 ? t.rows() : 25;
    return t.WaitFor([&] {
        return Highlighted(t, 10) && t.Text(18, 77, 1) == "╝" && t.Text(last, 80, 1) == "▒";
    });
}

// Moves the highlight down `steps` items from FIND RECORD and presses Enter
// once it is there; false when the highlight never arrived.
inline bool ChooseMenuItem(PtyTerminal& t, int steps) {
    for (int i = 0; i < steps; ++i) t.Send(keys::kDown);
    if (!t.WaitFor([&] { return Highlighted(t, 10 + steps); })) return false;
    t.Send(keys::kEnter);
    return true;
}

}  // namespace tabulon::test

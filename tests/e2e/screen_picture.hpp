#pragma once
// What the pseudo-terminal shows of TABULON's screen, kept to be compared
// with what it shows later or at another size.

#include <string>
#include <utility>
#include <vector>

#include "e2e/pty_terminal.hpp"

namespace tabulon::test {

struct Picture {
    std::vector<std::string> rows;             // 80 cells each, UTF-8
    std::vector<std::pair<int, int>> colours;  // foreground and background, row by row
    bool cursorVisible = false;
    int cursorRow = 0;
    int cursorCol = 0;
};

// Rows 1 to `rows` of the 80 columns from the terminal's first, and the cursor.
Picture TakePicture(const PtyTerminal& t, int rows);

// Where two pictures differ first, for a failure message; empty when they
// do not (the place of a hidden cursor is no difference).
std::string Difference(const Picture& a, const Picture& b);

}  // namespace tabulon::test

#pragma once
// Where the 80x25 screen goes on a terminal of a given size. A larger
// terminal shows it centred. One of 24 rows, the size most terminals open
// at, shows rows 1 to 24 from its top row and leaves out row 25, which only
// ever holds the shaded background and the bottom edge of BROWSE/EDIT's
// frame. A smaller terminal cannot show it.

#include <optional>

#include "console/screen.hpp"

namespace tabulon {

// The fewest rows and columns the screen is shown on.
inline constexpr int kFewestRows = kRows - 1;
inline constexpr int kFewestColumns = kColumns;

struct ScreenPlacement {
    int top;   // the terminal row of the screen's row 1, from 0
    int left;  // the terminal column of the screen's column 1, from 0
    int rows;  // the screen's rows shown: 1 to this one
};

// Where the screen goes on a terminal of `rows` by `columns`; nothing when
// the terminal is too small for it.
std::optional<ScreenPlacement> PlaceScreen(int rows, int columns);

}  // namespace tabulon

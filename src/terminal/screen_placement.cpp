/*
 * Centres the screen by halving the spare rows and columns: 30 by 100 gives top 2, left 10.
 */
#include "terminal/screen_placement.hpp"

#include <algorithm>

namespace tabulon {

std::optional<ScreenPlacement> PlaceScreen(int rows, int columns) {
    if (rows < kFewestRows || columns < kFewestColumns) return std::nullopt;
    const int shown = std::min(rows, kRows);
    return ScreenPlacement{(rows - shown) / 2, (columns - kColumns) / 2, shown};
}

}  // namespace tabulon

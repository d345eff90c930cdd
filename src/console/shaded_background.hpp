#pragma once
// The shaded background behind the main screen, the record view and FIND.

#include "console/console.hpp"

namespace tabulon {

// 177 in green on blue, row 25 first, up to row 1, 80 characters a row.
void PaintShadedBackground(Console& console);

}  // namespace tabulon

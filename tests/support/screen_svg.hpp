#pragma once
// A picture of the 25x80 screen model as SVG: every cell's character (code
// page 437 as Unicode) in its foreground colour on its background colour, in
// the PC palette, and the cursor where it is shown. Blinking is drawn as the
// colour alone. Runs of cells in one row that share their colours become one
// rectangle and one text element, so a screen stays a few kilobytes.

#include <string>

#include "console/screen.hpp"

namespace tabulon::test {

// title: the picture's <title>, what it shows.
std::string ScreenSvg(const Screen& screen, const std::string& title);

}  // namespace tabulon::test

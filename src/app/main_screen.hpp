#pragma once
// The MainScreen (shaded background, name plate, product box) and the
// MainMenu of the items in main_menu.hpp, the head of the program's main loop.

#include <string_view>

#include "app/main_menu.hpp"
#include "console/console.hpp"
#include "console/shaded_background.hpp"

namespace tabulon {

inline constexpr std::string_view kCreditLine = "Released under the MIT License";

void PaintMainScreen(Console& console);

// Paints the MainScreen and the menu, runs the key loop until Enter and
// returns the chosen item, leaving the colours at 11 on 6 and no highlight.
const MenuItem& ShowMainMenu(Console& console);

}  // namespace tabulon

#pragma once
// The MainScreen (shaded background, name plate, product box) and the
// eight-item MainMenu, the head of the program's main loop.

#include <array>
#include <string_view>

#include "console/console.hpp"
#include "console/shaded_background.hpp"

namespace tabulon {

enum class MenuItem { Find = 1, Add, Browse, Sort, Print, Setup, Help, Quit };
inline constexpr int kMenuItemCount = static_cast<int>(MenuItem::Quit);

inline constexpr std::array<std::string_view, kMenuItemCount> kMenuLabels{
    "   FIND RECORD  ", "   ADD RECORD   ", "   BROWSE/EDIT  ", "   SORT         ",
    "   PRINT        ", "   SETUP        ", "   HELP         ", "   QUIT         "};

inline constexpr std::string_view kCreditLine = "Released under the MIT License";

void PaintMainScreen(Console& console);

// Paints the MainScreen and the menu, runs the key loop until Enter and
// returns the chosen item, leaving the colours at 11 on 6 and no highlight.
MenuItem ShowMainMenu(Console& console);

}  // namespace tabulon

#pragma once
// The main menu's items, in the order shown: each one's label and the
// operation it runs. The menu's frame, its key loop and the main loop all
// follow this table, so an item is added here and nowhere else.

#include <algorithm>
#include <array>
#include <string_view>

#include "ops/operations.hpp"

namespace tabulon {

struct MenuItem {
    std::string_view label;  // as shown inside the frame, kMenuLabelWidth wide
    // nullptr for QUIT, which the main loop asks about and then ends on.
    void (*run)(Session&);
};

inline constexpr int kMenuLabelWidth = 16;

inline constexpr std::array kMainMenu{
    MenuItem{"   FIND RECORD  ", FindRecord},    MenuItem{"   ADD RECORD   ", AddRecord},
    MenuItem{"   BROWSE/EDIT  ", BrowseRecords}, MenuItem{"   SORT         ", SortRecords},
    MenuItem{"   PRINT        ", PrintRecords},  MenuItem{"   SETUP        ", SetupTitles},
    MenuItem{"   HELP         ", ShowHelp},      MenuItem{"   QUIT         ", nullptr},
};

inline constexpr int kMenuItemCount = static_cast<int>(kMainMenu.size());

static_assert(std::all_of(kMainMenu.begin(), kMainMenu.end(),
                          [](const MenuItem& i) { return i.label.size() == kMenuLabelWidth; }),
              "every label fills the menu's frame exactly");
static_assert(kMainMenu.back().run == nullptr, "QUIT is the last item, which Home and End choose");

}  // namespace tabulon

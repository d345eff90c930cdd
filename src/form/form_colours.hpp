#pragma once
// The two colour pairs of the form screens, fixed at start-up.

#include "console/colours.hpp"

namespace tabulon {

struct FormColours {
    // Labels and background of the form screens.
    int textFg = pc::kBlack;
    int textBg = pc::kLightGrey;
    // The fields under edit.
    int fieldFg = pc::kLightGrey;
    int fieldBg = pc::kBlue;
};

}  // namespace tabulon

#pragma once
// The two colour pairs of the form screens, fixed at start-up.

namespace tabulon {

struct FormColours {
    int textFg = 0;   // black
    int textBg = 7;   // on light grey: labels and background of the form screens
    int fieldFg = 7;  // light grey
    int fieldBg = 1;  // on blue: the fields under edit
};

}  // namespace tabulon

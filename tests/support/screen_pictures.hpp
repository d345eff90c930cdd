#pragma once
// The pictures of the screens in doc/screens: each is the real program on
// the headless console, over a small address card file, after the keys a
// user would press to get there.

#include <iosfwd>
#include <span>
#include <string_view>

#include "console/screen.hpp"

namespace tabulon::test {

struct Picture {
    std::string_view name;   // doc/screens/NAME.svg
    std::string_view title;  // what it shows, the SVG's title
    std::string_view keys;   // from start-up, in the ParseKeys form
};

// A picture by its name, in the messages of tests.
void PrintTo(const Picture& picture, std::ostream* out);

// Every picture, in the order of the main menu's items.
std::span<const Picture> Pictures();

// What the screen shows once the picture's keys are typed.
Screen DrawPicture(const Picture& picture);

}  // namespace tabulon::test

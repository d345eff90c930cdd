#pragma once
// The modal question box: button set 1 (OK 1 / Cancel 2) or 4 (Yes 6 / No 7).

#include <string_view>

#include "console/console.hpp"

namespace tabulon {

namespace answer {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace answer

inline constexpr int kOkCancel = 1;
inline constexpr int kYesNo = 4;

// firstFocus: the answer of the button that has the focus first, 0 for the
// first button; a question whose first answer is dangerous starts on No.
int MessageBox(Console& console, std::string_view prompt, int buttonSet, int firstFocus = 0);

}  // namespace tabulon

#pragma once
// The program-wide error trap: the message for an error code and the
// ProblemBox that shows it.

#include <string_view>

#include "console/console.hpp"

namespace tabulon {

// The message of every code that has none of its own.
inline constexpr std::string_view kGeneralMessage =
    "             ERROR HAS OCCURED                ";

// The 46-character message for a code; codes without one get the general message.
std::string_view MessageForCode(int code);

// Alert, the red box over rows 18 to 20, then one key, discarded.
void ProblemBox(Console& console, std::string_view message);

}  // namespace tabulon

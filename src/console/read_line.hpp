#pragma once
// One-line text input after a prompt, up to 255 characters.

#include <string>
#include <string_view>

#include "console/console.hpp"

namespace tabulon {

inline constexpr int kMaxLineLength = 255;

std::string ReadLine(Console& console, std::string_view prompt);

}  // namespace tabulon

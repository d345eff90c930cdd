#pragma once
// One-line text input after a prompt, up to kMaxLineLength characters.

#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/line_editor.hpp"

namespace tabulon {

std::string ReadLine(Console& console, std::string_view prompt);

}  // namespace tabulon

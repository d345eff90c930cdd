#pragma once
// The program's version, as project() in CMakeLists.txt gives it: the one
// number that --version, the main screen and the package show.

#include <string_view>

namespace tabulon {

std::string_view ProgramVersion();

}  // namespace tabulon

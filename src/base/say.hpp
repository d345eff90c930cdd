#pragma once
// The one way TABULON tells the user of a failure outside its screens: a
// line on standard error, "tabulon: " and the message. Every command, the
// program's start-up and the terminal's refusals speak through it.

#include <string_view>

namespace tabulon {

void Say(std::string_view message);

}  // namespace tabulon

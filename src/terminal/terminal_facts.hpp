#pragma once
// What the environment says about the terminal, before and apart from curses.

#include <chrono>
#include <string_view>

namespace tabulon {

// Whether TERM is set and begins with `prefix` ("linux", "xterm").
bool TermStartsWith(std::string_view prefix);

// Chooses the character set: UTF-8 when the locale says so, or when no locale
// is set at all (as in many containers), since nearly every terminal is.
// Sets the program's locale on the way.
bool UseUtf8Locale();

// The Esc delay: ESCDELAY in milliseconds (0..10000) when set, else the
// decoder's default.
std::chrono::milliseconds EscDelay();

}  // namespace tabulon

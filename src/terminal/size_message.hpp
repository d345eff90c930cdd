#pragma once
// The one line a terminal too small for the screen shows: the size needed,
// the size it has, and the way out (Ctrl+C), in the longest form that fits
// the terminal's width.

#include <string>

namespace tabulon {

// For a terminal of `columns` by `rows`; never longer than `columns`
// (at least 1).
std::string SizeMessage(int columns, int rows);

}  // namespace tabulon

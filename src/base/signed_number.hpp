#pragma once
// Numbers as the screen and the printer write them.

#include <string>

namespace tabulon {

// The signed-number form: sign place, digits, one trailing blank.
std::string SignedNumber(long value);

}  // namespace tabulon

#pragma once
// The counter file's text: the number of the last card added, as one line
// in the signed-number form, and the reading of it back, which takes the
// first number in the file and stops there, however long the file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tabulon {

// A blank or "-", the digits, a blank, CR LF.
std::string CounterLine(std::int16_t value);

// Up to n bytes of the file, from where the last call ended, into buf; 0 at
// the end. A failure is raised as a RunError.
using CounterInput = std::function<std::size_t(std::uint8_t* buf, std::size_t n)>;

// The first number, after any blanks and line ends. Raises 62 (input past
// end) for a file of blanks or none, 13 (type mismatch) when no number
// comes first, 6 (overflow) for one outside the 16-bit range.
std::int16_t ParseCounter(const CounterInput& input);
std::int16_t ParseCounter(std::string_view text);

}  // namespace tabulon

/*
 * Formats a number in a stack buffer, so that 42 becomes " 42 " and -7 becomes "-7 ".
 */
#include "base/signed_number.hpp"

#include <charconv>

namespace tabulon {

std::string SignedNumber(long value) {
    char buf[32];
    buf[0] = value < 0 ? '-' : ' ';
    // Negating as unsigned keeps the lowest long correct, since its magnitude does not fit in a
    // long.
    const unsigned long magnitude =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    char* end = std::to_chars(buf + 1, buf + sizeof buf - 1, magnitude).ptr;
    *end++ = ' ';
    return std::string(buf, end);
}

}  // namespace tabulon

#pragma once
// Helpers for the framed boxes every screen draws cell by cell.

#include <string>

namespace tabulon {

// A run of n copies of one code page 437 code.
inline std::string Run(int n, unsigned char code) {
    return std::string(n, static_cast<char>(code));
}
inline std::string Blanks(int n) {
    return std::string(n, ' ');
}
inline std::string Glyph(unsigned char code) {
    return std::string(1, static_cast<char>(code));
}

// A frame line: left corner, `inner` copies of the fill, right corner.
inline std::string FrameLine(unsigned char left, int inner, unsigned char fill,
                             unsigned char right) {
    return Glyph(left) + Run(inner, fill) + Glyph(right);
}

}  // namespace tabulon

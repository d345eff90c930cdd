#pragma once
// Code page 437 to Unicode and back, from a compiled-in table.

#include <cstdint>
#include <optional>

namespace tabulon::cp437 {

// The glyph of a code; 0 and 255 map to U+0020 so they draw as empty cells.
char32_t ToUnicode(std::uint8_t code);
// The code of a typed character, or nullopt when code page 437 has none.
std::optional<std::uint8_t> FromUnicode(char32_t ch);
// The character a code stands for in text taken out of the program: its
// glyph, and for 255 the no-break space, so FromUnicode gives the code back
// for every code but 0, which stands for no character and maps to U+0000.
char32_t TextCharacter(std::uint8_t code);

// The box and shade codes the screens use.
inline constexpr std::uint8_t kLightShade = 176;   // ░
inline constexpr std::uint8_t kMediumShade = 177;  // ▒
inline constexpr std::uint8_t kVert = 179;         // │
inline constexpr std::uint8_t kDoubleVert = 186;   // ║
inline constexpr std::uint8_t kDoubleTopRight = 187;
inline constexpr std::uint8_t kDoubleBottomRight = 188;
inline constexpr std::uint8_t kTopRight = 191;
inline constexpr std::uint8_t kBottomLeft = 192;
inline constexpr std::uint8_t kHoriz = 196;
inline constexpr std::uint8_t kDoubleBottomLeft = 200;
inline constexpr std::uint8_t kDoubleTopLeft = 201;
inline constexpr std::uint8_t kDoubleHoriz = 205;
inline constexpr std::uint8_t kBottomRight = 217;
inline constexpr std::uint8_t kTopLeft = 218;

}  // namespace tabulon::cp437

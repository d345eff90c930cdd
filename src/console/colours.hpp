#pragma once
// The sixteen colours of the PC text screen by number, as SetColours takes
// them. A foreground of 16 or more is the colour 16 below it, blinking.

namespace tabulon::pc {

inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;

// Colours 8 to 15 are the bright forms of 0 to 7, which they are with this
// bit cleared.
inline constexpr int kBrightBit = 8;
constexpr bool IsBright(int colour) {
    return (colour & kBrightBit) != 0;
}
constexpr int BaseColour(int colour) {
    return colour & (kBrightBit - 1);
}

// Added to a foreground, makes it blink.
inline constexpr int kBlinking = 16;

// A cleared PC screen's colours, light grey on black: what the program starts
// from, what PRINT clears to, and what the program leaves behind.
inline constexpr int kPlainFg = kLightGrey;
inline constexpr int kPlainBg = kBlack;

}  // namespace tabulon::pc

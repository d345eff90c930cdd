#pragma once
// How many colours the terminal is driven with, chosen from what terminfo
// and the environment say about it; and the escape sequences of the two
// modes that go beyond terminfo.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/colours.hpp"

namespace tabulon {

enum class ColourMode {
    Mono,        // bold and reverse only
    Bold8,       // the terminal's eight colours, bold for the bright foregrounds
    Bright16,    // the terminal's sixteen colours
    Palette256,  // the 256-colour entries nearest to the PC's colours
    Direct,      // the PC's colours exactly, as 24-bit colour
};

// What the choice depends on: TERM, the colours its terminfo entry
// declares, and the variables terminals set.
struct ColourEnvironment {
    std::string_view term{};
    int terminfoColours = 0;
    std::string_view colorTerm{};       // COLORTERM
    std::string_view xtermVersion{};    // XTERM_VERSION
    std::string_view vteVersion{};      // VTE_VERSION
    std::string_view konsoleVersion{};  // KONSOLE_VERSION
    std::string_view setting{};         // TABULON_COLOURS: 16, 256 or 24bit
};

ColourMode ChooseColourMode(const ColourEnvironment& env);

// The environment variables above, as they are now.
ColourEnvironment ReadColourEnvironment(std::string_view term, int terminfoColours);

// The standard VGA text colours, PC colour number to 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kVgaRgb{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The 256-colour entries nearest to them, so that brown is brown whatever the
// terminal's theme makes of its first sixteen.
inline constexpr std::array<int, 16> kVgaIn256{16,  19, 34, 37, 124, 127, 130, 248,
                                               240, 63, 83, 87, 203, 207, 227, 231};

// What a cell is drawn with: PC foreground 0..15, background 0..7, blink.
struct Pen {
    int fg = pc::kPlainFg;
    int bg = pc::kPlainBg;
    bool blink = false;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// What a terminal without colours draws a pen with.
struct MonoPen {
    bool bold = false;
    bool reverse = false;
    bool blink = false;
    friend bool operator==(const MonoPen&, const MonoPen&) = default;
};

// Without colours, what the screens set apart by colour stays apart by
// reverse video and bold: the highlights, the form fields, the focused button
// and the access letters are reversed, and so are the shaded background and
// PRINT's boxes, so that the boxes drawn on them stand out; the rest is plain.
// A bright foreground is bold, with the exceptions the table in the source
// gives for pens that meet on one screen.
MonoPen MonoPenFor(const Pen& pen);

// One SGR sequence taking the terminal from `from` (nullopt: not known) to
// `to` in the Palette256 or Direct mode: only what changes, foreground and
// background together. Empty when nothing changes.
std::string ExtendedSgr(ColourMode mode, const std::optional<Pen>& from, const Pen& to);

}  // namespace tabulon

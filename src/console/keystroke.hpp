#pragma once
// A keystroke as the program sees it: one character for an ordinary key
// (its code page 437 code), or code 0 followed by the PC scan code for an
// extended key. Its text form ("<c-f10>", "<up>", "a") round-trips, so tests
// and fuzz corpora can be written as key scripts.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

namespace scan {
inline constexpr int kShiftTab = 15;
inline constexpr int kF1 = 59;  // F1..F10 are 59..68
inline constexpr int kF11 = 133;
inline constexpr int kF12 = 134;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPgUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPgDn = 81;
inline constexpr int kIns = 82;
inline constexpr int kDel = 83;
inline constexpr int kCtrlF1 = 94;  // Ctrl+F1..F10 are 94..103
inline constexpr int kCtrlF3 = 96;
inline constexpr int kCtrlF4 = 97;
inline constexpr int kCtrlF5 = 98;
inline constexpr int kCtrlF6 = 99;
inline constexpr int kCtrlF10 = 103;
inline constexpr int kCtrlLeft = 115;
inline constexpr int kCtrlRight = 116;
inline constexpr int kCtrlEnd = 117;
inline constexpr int kCtrlHome = 119;
}  // namespace scan

namespace ch {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;

// The control code of Ctrl+letter ('a'..'z' or 'A'..'Z'): Ctrl('d') is 4.
constexpr int Ctrl(char letter) {
    return letter & 0x1F;
}
}  // namespace ch

struct Keystroke {
    std::string text;  // empty: no key

    static Keystroke Char(int code) { return {std::string(1, static_cast<char>(code))}; }
    static Keystroke Extended(int scan) { return {std::string{'\0', static_cast<char>(scan)}}; }
    // A character typed at the terminal that the program cannot store: one
    // with no code page 437 form (a euro sign, a CJK letter), or a symbol
    // whose glyph sits at a control code and would otherwise act as that
    // control key. It comes as an extended key of scan code 0, which no
    // screen acts on, so each screen treats it as it treats an unused key and
    // a form can sound the beep at it.
    static Keystroke Unstorable() { return Extended(0); }

    bool empty() const { return text.empty(); }
    bool extended() const { return text.size() == 2 && text[0] == '\0'; }
    bool unstorable() const { return *this == Unstorable(); }
    int first() const { return text.empty() ? -1 : static_cast<std::uint8_t>(text.front()); }
    int last() const { return text.empty() ? -1 : static_cast<std::uint8_t>(text.back()); }
    bool operator==(const Keystroke&) const = default;
};

// PC scan codes of the letter keys, a..z, as Alt+letter delivers them.
inline constexpr std::array<int, 26> kLetterScans{30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                  36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                  31, 20, 22, 47, 17, 45, 21, 44};

// The scan code of Alt+letter ('a'..'z', either case), or nullopt for any
// other character.
constexpr std::optional<int> AltScanCode(char letter) {
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    if (letter < 'a' || letter > 'z') return std::nullopt;
    return kLetterScans[static_cast<std::size_t>(letter - 'a')];
}

// Parses a key script: literal characters, and names in angle brackets:
// <enter> <esc> <tab> <bs> <lt> <up> <down> <left> <right> <home> <end>
// <pgup> <pgdn> <ins> <del> <f1>..<f12> <c-f1>..<c-f10> <c-home> <c-end>
// <c-left> <c-right> <c-a>..<c-z> <a-a>..<a-z> <x-NNN> (any extended scan
// code) <#NNN> (any character code), <unstorable> (a typed character the
// program cannot store) and <idle> (no key for one poll).
std::vector<Keystroke> ParseKeys(std::string_view script);

// The script text of one keystroke; ParseKeys(KeyName(k)) gives back k.
std::string KeyName(const Keystroke& key);

}  // namespace tabulon

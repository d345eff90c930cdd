/*
 * Translates between code page 437 bytes and Unicode. Going to Unicode is a direct index into
 * kGlyphs, with codes 0 and 255 treated apart where text rather than a picture is wanted. Going
 * back, printable ASCII maps to itself and everything from U+0080 up is looked up by binary search
 * in a reverse table. That table is derived from kGlyphs on first use, so a changed glyph is
 * followed in both directions.
 */
#include "base/cp437.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tabulon::cp437 {
namespace {

// The glyph of every code. Codes 1..31 and 127 are the PC's picture
// characters, not control codes; 0 and 255 (a no-break space) draw as blanks.
constexpr std::array<char32_t, 256> kGlyphs{
    // 0x00
    U' ',
    U'☺',
    U'☻',
    U'♥',
    U'♦',
    U'♣',
    U'♠',
    U'•',
    U'◘',
    U'○',
    U'◙',
    U'♂',
    U'♀',
    U'♪',
    U'♫',
    U'☼',
    // 0x10
    U'►',
    U'◄',
    U'↕',
    U'‼',
    U'¶',
    U'§',
    U'▬',
    U'↨',
    U'↑',
    U'↓',
    U'→',
    U'←',
    U'∟',
    U'↔',
    U'▲',
    U'▼',
    // 0x20
    U' ',
    U'!',
    U'"',
    U'#',
    U'$',
    U'%',
    U'&',
    U'\'',
    U'(',
    U')',
    U'*',
    U'+',
    U',',
    U'-',
    U'.',
    U'/',
    // 0x30
    U'0',
    U'1',
    U'2',
    U'3',
    U'4',
    U'5',
    U'6',
    U'7',
    U'8',
    U'9',
    U':',
    U';',
    U'<',
    U'=',
    U'>',
    U'?',
    // 0x40
    U'@',
    U'A',
    U'B',
    U'C',
    U'D',
    U'E',
    U'F',
    U'G',
    U'H',
    U'I',
    U'J',
    U'K',
    U'L',
    U'M',
    U'N',
    U'O',
    // 0x50
    U'P',
    U'Q',
    U'R',
    U'S',
    U'T',
    U'U',
    U'V',
    U'W',
    U'X',
    U'Y',
    U'Z',
    U'[',
    U'\\',
    U']',
    U'^',
    U'_',
    // 0x60
    U'`',
    U'a',
    U'b',
    U'c',
    U'd',
    U'e',
    U'f',
    U'g',
    U'h',
    U'i',
    U'j',
    U'k',
    U'l',
    U'm',
    U'n',
    U'o',
    // 0x70
    U'p',
    U'q',
    U'r',
    U's',
    U't',
    U'u',
    U'v',
    U'w',
    U'x',
    U'y',
    U'z',
    U'{',
    U'|',
    U'}',
    U'~',
    U'⌂',
    // 0x80
    U'Ç',
    U'ü',
    U'é',
    U'â',
    U'ä',
    U'à',
    U'å',
    U'ç',
    U'ê',
    U'ë',
    U'è',
    U'ï',
    U'î',
    U'ì',
    U'Ä',
    U'Å',
    // 0x90
    U'É',
    U'æ',
    U'Æ',
    U'ô',
    U'ö',
    U'ò',
    U'û',
    U'ù',
    U'ÿ',
    U'Ö',
    U'Ü',
    U'¢',
    U'£',
    U'¥',
    U'₧',
    U'ƒ',
    // 0xA0
    U'á',
    U'í',
    U'ó',
    U'ú',
    U'ñ',
    U'Ñ',
    U'ª',
    U'º',
    U'¿',
    U'⌐',
    U'¬',
    U'½',
    U'¼',
    U'¡',
    U'«',
    U'»',
    // 0xB0
    U'░',
    U'▒',
    U'▓',
    U'│',
    U'┤',
    U'╡',
    U'╢',
    U'╖',
    U'╕',
    U'╣',
    U'║',
    U'╗',
    U'╝',
    U'╜',
    U'╛',
    U'┐',
    // 0xC0
    U'└',
    U'┴',
    U'┬',
    U'├',
    U'─',
    U'┼',
    U'╞',
    U'╟',
    U'╚',
    U'╔',
    U'╩',
    U'╦',
    U'╠',
    U'═',
    U'╬',
    U'╧',
    // 0xD0
    U'╨',
    U'╤',
    U'╥',
    U'╙',
    U'╘',
    U'╒',
    U'╓',
    U'╫',
    U'╪',
    U'┘',
    U'┌',
    U'█',
    U'▄',
    U'▌',
    U'▐',
    U'▀',
    // 0xE0
    U'α',
    U'ß',
    U'Γ',
    U'π',
    U'Σ',
    U'σ',
    U'µ',
    U'τ',
    U'Φ',
    U'Θ',
    U'Ω',
    U'δ',
    U'∞',
    U'φ',
    U'ε',
    U'∩',
    // 0xF0
    U'≡',
    U'±',
    U'≥',
    U'≤',
    U'⌠',
    U'⌡',
    U'÷',
    U'≈',
    U'°',
    U'∙',
    U'·',
    U'√',
    U'ⁿ',
    U'²',
    U'■',
    U' ',
};

// A typed no-break space is code 255, though code 255 draws as a plain blank.
constexpr char32_t kNoBreakSpace = U'\u00A0';

using Entry = std::pair<char32_t, std::uint8_t>;

// Unicode to code, sorted by Unicode, for typed characters above ASCII.
const std::array<Entry, 160>& ReverseTable() {
    // A local static is built once, on the first call, and C++ makes other threads wait until it
    // is finished.
    static const std::array<Entry, 160> table = [] {
        // The size must match the steps below exactly: 31 picture codes, code 127, the 127 codes
        // from 128 to 254 and the no-break space make 160. A spare entry would stay as a false
        // mapping of U+0000, and one too few would be written past the end.
        std::array<Entry, 160> t{};
        std::size_t n = 0;
        for (int code = 1; code < 32; ++code)
            t[n++] = {kGlyphs[code], static_cast<std::uint8_t>(code)};
        t[n++] = {kGlyphs[127], 127};
        // Stops before 255, whose glyph is a plain space; the entry after the loop gives that code
        // its no-break space instead.
        for (int code = 128; code < 255; ++code)
            t[n++] = {kGlyphs[code], static_cast<std::uint8_t>(code)};
        t[n++] = {kNoBreakSpace, 255};
        // Pairs compare by character first and code second, the order that the binary search in
        // FromUnicode relies on.
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

}  // namespace

char32_t ToUnicode(std::uint8_t code) {
    // A byte cannot exceed 255, so the index needs no check.
    return kGlyphs[code];
}

char32_t TextCharacter(std::uint8_t code) {
    if (code == 0) return 0;
    // The glyph here would be U+0020, which FromUnicode turns into 32, not 255.
    if (code == 255) return kNoBreakSpace;
    return kGlyphs[code];
}

std::optional<std::uint8_t> FromUnicode(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
    if (ch < 0x80) return std::nullopt;  // control codes are keys, not characters
    const auto& table = ReverseTable();
    // Code 0 sorts before any real code, so the search lands on the entry for ch itself if there
    // is one. For U+00E9 it finds the pair with 0x82.
    auto it = std::lower_bound(table.begin(), table.end(), Entry{ch, 0});
    // Without a match the search gives the next higher character, or the end when ch lies above
    // them all, so both cases are tested.
    if (it == table.end() || it->first != ch) return std::nullopt;
    return it->second;
}

}  // namespace tabulon::cp437

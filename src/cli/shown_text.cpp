#include "cli/shown_text.hpp"

#include <unictype.h>

#include <cstdio>
#include <utility>

#include "base/utf8.hpp"

namespace tabulon::cli {
namespace {

// Format characters and separators beside the controls: soft hyphen, Arabic
// letter mark, Mongolian vowel separator, zero-width and direction marks,
// line and paragraph separators, invisible operators, direction isolates,
// the byte-order mark, interlinear annotation marks, language tags.
constexpr std::pair<char32_t, char32_t> kHiddenRanges[] = {
    {0x00AD, 0x00AD}, {0x061C, 0x061C},   {0x180E, 0x180E},   {0x200B, 0x200F},
    {0x2028, 0x202E}, {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

const char* NameOf(char32_t c) {
    switch (c) {
        case 0x09:
            return "tab";
        case 0x0A:
            return "line feed";
        case 0x0D:
            return "carriage return";
        case 0x1B:
            return "escape";
        case 0x7F:
            return "delete";
        case 0x202E:
            return "right-to-left override";
        case 0xFEFF:
            return "byte-order mark";
        default:
            return nullptr;
    }
}

std::string CodePoint(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

}  // namespace

bool IsHidden(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    for (const auto& [first, last] : kHiddenRanges)
        if (c >= first && c <= last) return true;
    return false;
}

std::string CodePointName(char32_t c) {
    const char* name = NameOf(c);
    return name ? CodePoint(c) + " (" + name + ")" : CodePoint(c);
}

std::string ShownCharacter(char32_t c) {
    if (IsHidden(c)) return CodePointName(c);
    // A mark alone would sit on the quote before it.
    if (uc_is_general_category(c, UC_CATEGORY_M)) return CodePoint(c) + " (a combining mark)";
    std::string out = "\"";
    AppendUtf8(out, c);
    return out + "\"";
}

std::string ShownText(std::string_view utf8) {
    std::string out = "\"";
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t len = DecodeUtf8(utf8, i, c);
        if (len == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "<0x%02X>", static_cast<unsigned char>(utf8[i]));
            out += byte;
            ++i;
            continue;
        }
        if (IsHidden(c))
            out += "<" + CodePoint(c) + ">";
        else
            out.append(utf8, i, len);
        i += len;
    }
    return out + "\"";
}

}  // namespace tabulon::cli

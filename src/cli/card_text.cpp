#include "cli/card_text.hpp"

#include <array>
#include <cstdint>

#include "base/cp437.hpp"

namespace tabulon::cli {
namespace {

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The UTF-8 form of every code, made once: export writes many cards.
const std::array<std::string, 256>& Utf8Forms() {
    static const std::array<std::string, 256> forms = [] {
        std::array<std::string, 256> f;
        for (int code = 1; code < 256; ++code)
            AppendUtf8(f[code], cp437::TextCharacter(static_cast<std::uint8_t>(code)));
        f[0] = " ";
        return f;
    }();
    return forms;
}

// Decodes one UTF-8 character at s[i]; returns its length, or 0 when the
// bytes there are not UTF-8 (overlong forms and surrogates included).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& c) {
    const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[i + k]); };
    const std::uint8_t lead = b(0);
    std::size_t len;
    char32_t min;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        len = 2, min = 0x80, c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, min = 0x800, c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, min = 0x10000, c = lead & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b(k) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

void AppendStoredAsText(std::string& out, std::string_view stored) {
    std::size_t end = stored.size();
    while (end > 0 && (stored[end - 1] == ' ' || stored[end - 1] == '\0')) --end;
    const auto& forms = Utf8Forms();
    for (std::size_t i = 0; i < end; ++i) out += forms[static_cast<std::uint8_t>(stored[i])];
}

CodedText TextToCodePage(std::string_view utf8) {
    CodedText out;
    out.bytes.reserve(utf8.size());
    std::size_t character = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        ++character;
        char32_t c = 0;
        const std::size_t len = DecodeUtf8(utf8, i, c);
        TextFault fault = TextFault::None;
        std::optional<std::uint8_t> code;
        if (len == 0) {
            fault = TextFault::InvalidUtf8;
        } else if (c == '\r' || c == '\n') {
            fault = TextFault::LineBreak;
        } else if (code = cp437::FromUnicode(c); !code) {
            fault = TextFault::NoCodePageForm;
        }
        if (fault != TextFault::None) {
            out.fault = fault;
            out.faultCharacter = character;
            if (len > 0) out.faultText = std::string(utf8.substr(i, len));
            return out;
        }
        out.bytes += static_cast<char>(*code);
        i += len;
    }
    return out;
}

}  // namespace tabulon::cli

#include "cli/card_text.hpp"

#include <array>
#include <cstdint>
#include <optional>

#include "base/cp437.hpp"
#include "base/utf8.hpp"

namespace tabulon::cli {
namespace {

struct Utf8Form {
    char bytes[4];
    std::uint8_t length;
};

// The UTF-8 form of every code, made once: export writes many cards.
const std::array<Utf8Form, 256>& Utf8Forms() {
    static const std::array<Utf8Form, 256> forms = [] {
        std::array<Utf8Form, 256> f{};
        for (int code = 0; code < 256; ++code) {
            std::string s;
            AppendUtf8(s, code == 0 ? U' ' : cp437::TextCharacter(static_cast<std::uint8_t>(code)));
            s.copy(f[code].bytes, s.size());
            f[code].length = static_cast<std::uint8_t>(s.size());
        }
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

std::string_view TrimStored(std::string_view stored) {
    std::size_t end = stored.size();
    while (end > 0 && (stored[end - 1] == ' ' || stored[end - 1] == '\0')) --end;
    return stored.substr(0, end);
}

bool AppendStoredAsText(std::string& out, std::string_view stored, char stopA, char stopB) {
    const std::string_view text = TrimStored(stored);
    const std::size_t mark = out.size();
    const auto& forms = Utf8Forms();
    // Runs of printable ASCII, which stand for themselves, go out whole.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto code = static_cast<std::uint8_t>(c);
        if (code >= 0x20 && code < 0x7F) {
            if (c != stopA && c != stopB) continue;
            out.resize(mark);
            return false;
        }
        out.append(text.data() + run, i - run);
        out.append(forms[code].bytes, forms[code].length);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
    return true;
}

Coding CodeText(std::string_view utf8, std::uint8_t* out, std::size_t room, bool joinLines) {
    Coding coding;
    std::size_t& n = coding.length;
    for (std::size_t i = 0; i < utf8.size(); ++n) {
        const auto byte = static_cast<std::uint8_t>(utf8[i]);
        if (byte >= 0x20 && byte < 0x7F) {  // printable ASCII: itself
            if (n < room) out[n] = byte;
            ++i;
            continue;
        }
        char32_t c = 0;
        const std::size_t len = DecodeUtf8(utf8, i, c);
        std::optional<std::uint8_t> code;
        if (len == 0) {
            coding.fault = TextFault::InvalidUtf8;
        } else if ((c == '\r' || c == '\n') && joinLines) {
            if (n < room) out[n] = ' ';
            i += c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n' ? 2 : 1;
            coding.joined = true;
            continue;
        } else if (c == '\r' || c == '\n') {
            coding.fault = TextFault::LineBreak;
        } else if (code = cp437::FromUnicode(c); !code) {
            coding.fault = TextFault::NoCodePageForm;
        }
        if (coding.fault != TextFault::None) {
            coding.faultCharacter = n + 1;
            if (len > 0) coding.faultText = std::string(utf8.substr(i, len));
            return coding;
        }
        if (n < room) out[n] = *code;
        i += len;
    }
    return coding;
}

}  // namespace tabulon::cli

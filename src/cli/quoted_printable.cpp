/*
 * Turns quoted-printable text back into bytes in one pass, with HexDigit telling a real pair of
 * digits from an "=" that is only itself. No input is refused: what does not decode is copied as
 * it stands.
 */
#include "cli/quoted_printable.hpp"

namespace tabulon::cli {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string DecodeQuotedPrintable(std::string_view encoded) {
    std::string out;
    out.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // Both digits must lie inside the text: in "=4" the "=" is copied and then the 4.
        if (encoded[i] == '=' && i + 2 < encoded.size()) {
            const int high = HexDigit(encoded[i + 1]);
            const int low = HexDigit(encoded[i + 2]);
            if (high >= 0 && low >= 0) {
                // "=C3" gives 12 * 16 + 3 = 195, one byte, which may be only part of a character.
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += encoded[i];
    }
    return out;
}

}  // namespace tabulon::cli

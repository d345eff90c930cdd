/*
 * Turns stored card bytes into UTF-8 text. AppendStoredAsText() trims the value with TrimStored(),
 * copies printable ASCII in runs and takes other codes from the table that Utf8Forms() builds on
 * its first call.
 */
#include "cli/card_text.hpp"

#include <array>
#include <cstdint>

#include "base/byte_words.hpp"
#include "base/cp437.hpp"
#include "base/utf8.hpp"

namespace tabulon::cli {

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

// Drops padding eight bytes at a time, then singly. The result is a view into `stored`, so it
// lives no longer than those bytes.
std::string_view TrimStored(std::string_view stored) {
    std::size_t end = stored.size();
    while (end >= 8 && byte_words::AllPadding(byte_words::Load(stored.data() + end - 8))) end -= 8;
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
        while (i + 8 <= text.size()) {  // eight plain bytes at a time
            const std::uint64_t word = byte_words::Load(text.data() + i);
            if (!byte_words::AllPrintableAscii(word) || byte_words::HasByte(word, stopA) ||
                byte_words::HasByte(word, stopB))
                break;
            i += 8;
        }
        if (i == text.size()) break;
        const char c = text[i];
        const auto code = static_cast<std::uint8_t>(c);
        if (byte_words::PrintableAscii(code)) {
            if (c != stopA && c != stopB) continue;
            // Earlier parts of the value may be in `out` already, so it is cut back to its length
            // on entry.
            out.resize(mark);
            return false;
        }
        if (code == 0 && (stopA == ' ' || stopB == ' ')) {  // it is written as a blank
            out.resize(mark);
            return false;
        }
        // For a, b, code 1, c: at i = 2 the run "ab" goes out, then the form of code 1; run
        // becomes 3, and the "c" follows after the loop.
        out.append(text.data() + run, i - run);
        out.append(forms[code].bytes, forms[code].length);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
    return true;
}

}  // namespace tabulon::cli

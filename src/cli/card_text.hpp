#pragma once
// Card bytes (code page 437) as UTF-8 text, by the program's own glyph
// table: codes 1 to 31 and 127 are their pictures, 255 the no-break space,
// so every code but 0 comes back as itself when read in (value_coder.hpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon::cli {

// A code's UTF-8 form: `length` bytes, the rest of the four code 0.
struct Utf8Form {
    char bytes[4];
    std::uint8_t length;
};
// The UTF-8 form of every code, made once (export writes many cards): a
// code 0 as a blank, since a value holds it only as a gap.
const std::array<Utf8Form, 256>& Utf8Forms();

// A stored value without its trailing fill blanks and code 0.
std::string_view TrimStored(std::string_view stored);
// A stored field or title as text: trailing fill blanks and code 0 left out,
// a code 0 inside the value written as a blank (as the screen shows it).
// When the text would hold stopA or stopB (printable ASCII characters, which
// only their own codes stand for, and a blank also for code 0), returns
// false with nothing appended.
bool AppendStoredAsText(std::string& out, std::string_view stored, char stopA = '\x7F',
                        char stopB = '\x7F');

}  // namespace tabulon::cli

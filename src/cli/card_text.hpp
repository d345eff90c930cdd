#pragma once
// Card bytes (code page 437) as UTF-8 text and back, by the program's own
// glyph table: codes 1 to 31 and 127 are their pictures, 255 the no-break
// space, so every code but 0 comes back as itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon::cli {

// A stored value without its trailing fill blanks and code 0.
std::string_view TrimStored(std::string_view stored);
// A stored field or title as text: trailing fill blanks and code 0 left out,
// a code 0 inside the value written as a blank (as the screen shows it).
// When the text would hold stopA or stopB (printable ASCII characters, which
// only their own codes stand for), returns false with nothing appended.
bool AppendStoredAsText(std::string& out, std::string_view stored, char stopA = '\x7F',
                        char stopB = '\x7F');

enum class TextFault { None, InvalidUtf8, LineBreak, NoCodePageForm };

struct Coding {
    std::size_t length = 0;             // characters in the text
    TextFault fault = TextFault::None;  // why the text has no code page 437 form
    std::size_t faultCharacter = 0;     // 1-based character where the fault lies
    char32_t faultCode = 0;             // the character there, when it is UTF-8
    bool joined = false;                // a line break became a blank
};

// UTF-8 text to code page 437: the first `room` codes go to out, the rest
// are only counted. Stops at the first character without a code page 437 form.
// With joinLines, each line break (CR LF, LF or CR) is one blank instead.
Coding CodeText(std::string_view utf8, std::uint8_t* out, std::size_t room, bool joinLines = false);

}  // namespace tabulon::cli

#pragma once
// Card bytes (code page 437) as UTF-8 text and back, by the program's own
// glyph table: codes 1 to 31 and 127 are their pictures, 255 the no-break
// space, so every code but 0 comes back as itself.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon::cli {

// A stored field or title as text: trailing fill blanks and code 0 left out,
// a code 0 inside the value written as a blank (as the screen shows it).
void AppendStoredAsText(std::string& out, std::string_view stored);

enum class TextFault { None, InvalidUtf8, LineBreak, NoCodePageForm };

struct CodedText {
    std::string bytes;                  // code page 437
    TextFault fault = TextFault::None;  // why the text has no code page 437 form
    std::size_t faultCharacter = 0;     // 1-based character where the fault lies
    std::string faultText;              // the character itself, as UTF-8
};

// UTF-8 text to code page 437, refusing what has no code page 437 form.
CodedText TextToCodePage(std::string_view utf8);

}  // namespace tabulon::cli

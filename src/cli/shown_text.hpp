#pragma once
// Input text as a message may quote it. A character that a terminal would
// act on or that would not be seen (the controls, a byte-order mark, marks
// of zero width or of writing direction) is named by its code point instead,
// so that no message carries it raw.

#include <string>
#include <string_view>

namespace tabulon::cli {

// Whether the character stays out of messages, named instead.
bool IsHidden(char32_t c);

// "U+0009 (tab)", "U+0000": the code point, with a name where one helps.
std::string CodePointName(char32_t c);

// A character of the input for a message: in quotes when it can be seen
// alone ("\"€\""), else by its code point name (a combining mark too).
std::string ShownCharacter(char32_t c);

// A text in quotes, with each hidden character as "<U+0009>" and each byte
// that is not UTF-8 as "<0xFF>".
std::string ShownText(std::string_view utf8);

}  // namespace tabulon::cli

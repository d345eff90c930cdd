#pragma once
// UTF-8 as the program writes it to terminals, printers and exported files,
// and reads it from imported ones.

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon {

// Appends the UTF-8 form of the code point c (below 0x110000) to out.
void AppendUtf8(std::string& out, char32_t c);

// Decodes one UTF-8 character at s[i] into c; returns its length, or 0 when
// the bytes there are not UTF-8 (overlong forms and surrogates included).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& c);

}  // namespace tabulon

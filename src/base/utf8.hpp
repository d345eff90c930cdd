#pragma once
// UTF-8 as the program writes it to terminals, printers and exported files.

#include <string>

namespace tabulon {

// Appends the UTF-8 form of the code point c (below 0x110000) to out.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace tabulon

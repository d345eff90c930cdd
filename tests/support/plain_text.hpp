#pragma once
// Screen rows as readable text for expectations.

#include <string>
#include <string_view>

namespace tabulon::test {

// A row of the screen as text with box and shade codes turned to ASCII-like
// stand-ins, for readable expectations: 201 187 200 188 218 191 192 217 -> '+',
// 205 196 -> '=' '-', 186 179 -> '|' '!', 177 -> '%', 176 -> '.', 0 -> '_'.
std::string Plain(std::string_view cp437Text);

}  // namespace tabulon::test

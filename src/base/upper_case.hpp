#pragma once
// Upper case as FIND sees it: a-z, and the lower/upper pairs of the national
// letters of code page 850. Byte for byte; the length never changes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

std::uint8_t UpperCase(std::uint8_t byte);
std::string UpperCase(std::string_view text);
// In place over a buffer, for scanning many records without allocating.
void UpperCaseInPlace(std::uint8_t* bytes, std::size_t n);
// The fold as a table, byte to upper form, for a scan that folds only the
// bytes it looks at.
const std::array<std::uint8_t, 256>& UpperCaseTable();

}  // namespace tabulon

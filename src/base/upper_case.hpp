#pragma once
// Upper case as FIND sees it: a-z, and the lower/upper pairs of the national
// letters of code page 850. Byte for byte; the length never changes.

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

std::uint8_t UpperCase(std::uint8_t byte);
std::string UpperCase(std::string_view text);
// In place over a buffer, for scanning many records without allocating.
void UpperCaseInPlace(std::uint8_t* bytes, std::size_t n);

}  // namespace tabulon

#pragma once
// Input in another character set than UTF-8, converted by iconv(3) before
// the CSV is read. A byte that is not valid in the character set becomes
// kNotValidMark, a byte that is never valid in UTF-8, so that the CSV reader
// refuses it at its line and column, as it refuses invalid UTF-8.

#include <string>
#include <string_view>

namespace tabulon::cli {

inline constexpr char kNotValidMark = '\xFF';

// Whether iconv knows the character set `name` (windows-1252, CP850, ...).
bool IsKnownCharacterSet(const std::string& name);

// The text in UTF-8. Throws CommandFailure when the character set is unknown.
std::string ConvertToUtf8(std::string_view text, const std::string& name);

}  // namespace tabulon::cli

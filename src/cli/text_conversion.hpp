#pragma once
// One value's bytes in a named character set as UTF-8, by iconv(3), for the
// values of a vCard that say their own CHARSET. A byte that is not valid in
// the character set becomes kNotValidMark, which no UTF-8 holds, so that the
// value is refused where it is used.

#include <optional>
#include <string>
#include <string_view>

namespace tabulon::cli {

// nullopt when iconv does not know `charset`. When `cut` (the value's end
// was not kept), a character cut short at the end is left out.
std::optional<std::string> ConvertedText(std::string_view bytes, const std::string& charset,
                                         bool cut);

// Whether the name is UTF-8's, which needs no conversion.
bool IsUtf8Name(std::string_view charset);

}  // namespace tabulon::cli

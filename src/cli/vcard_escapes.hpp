#pragma once
// The backslash escapes of vCard text: \\ \, \; and \n (or \N) for a line
// break. A structured value (N, ADR, ORG) is cut into its components at
// each semicolon that no backslash escapes.

#include <string>
#include <string_view>
#include <vector>

namespace tabulon::cli {

// The components of the value without their escapes: one when not
// structured. A backslash before any other character stays, with it, as
// the writers that never escape mean it.
std::vector<std::string> Unescaped(std::string_view value, bool structured);

// The text with its backslashes, commas, semicolons and line breaks escaped,
// as a value or one component.
void AppendEscaped(std::string& out, std::string_view text);

}  // namespace tabulon::cli

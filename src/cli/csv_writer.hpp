#pragma once
// RFC 4180 output: a value is quoted when it holds the delimiter, a quote or
// a line end, its quotes doubled; rows end with CR LF.

#include <string>
#include <string_view>

namespace tabulon::cli {

void AppendCsvValue(std::string& out, std::string_view value, char delimiter);
inline void EndCsvRow(std::string& out) {
    out += "\r\n";
}

}  // namespace tabulon::cli

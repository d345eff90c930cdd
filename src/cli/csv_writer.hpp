#pragma once
// RFC 4180 output: a value is quoted when it holds the delimiter, a quote or
// a line end, its quotes doubled; rows end with CR LF. A row of one empty
// value is written "", since readers skip an empty line.

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon::cli {

void AppendCsvValue(std::string& out, std::string_view value, char delimiter);
// Ends the row that began at rowStart in out.
inline void EndCsvRow(std::string& out, std::size_t rowStart) {
    if (out.size() == rowStart) out += "\"\"";
    out += "\r\n";
}

}  // namespace tabulon::cli

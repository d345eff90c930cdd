#pragma once
// RFC 4180 output: a value is quoted when it holds the delimiter, a quote or
// a line end (or always, when asked), its quotes doubled; rows end with
// CR LF. A row of only empty values starts with "", since readers skip an
// empty line and a row of only delimiters.

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon::cli {

void AppendCsvValue(std::string& out, std::string_view value, char delimiter,
                    bool quoteAll = false);
// Ends the row that began at rowStart in out.
void EndCsvRow(std::string& out, std::size_t rowStart, char delimiter);

}  // namespace tabulon::cli

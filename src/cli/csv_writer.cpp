#include "cli/csv_writer.hpp"

namespace tabulon::cli {
namespace {

// Whether the value must be quoted: one pass over it, as export writes
// every value of every card.
bool NeedsQuotes(std::string_view value, char delimiter) {
    for (const char c : value)
        if (c == delimiter || c == '"' || c == '\r' || c == '\n') return true;
    return false;
}

}  // namespace

void AppendCsvValue(std::string& out, std::string_view value, char delimiter, bool quoteAll) {
    if (!quoteAll && !NeedsQuotes(value, delimiter)) {
        out += value;
        return;
    }
    out += '"';
    for (std::size_t at = 0;;) {
        const std::size_t quote = value.find('"', at);
        if (quote == std::string_view::npos) {
            out.append(value.substr(at));
            break;
        }
        out.append(value.substr(at, quote + 1 - at));
        out += '"';  // doubled
        at = quote + 1;
    }
    out += '"';
}

void EndCsvRow(std::string& out, std::size_t rowStart, char delimiter) {
    // A row of delimiters alone would read back as no row: quote its first
    // value. Most rows end the scan at their first character.
    std::size_t i = rowStart;
    while (i < out.size() && out[i] == delimiter) ++i;
    if (i == out.size()) out.insert(rowStart, "\"\"");
    out += "\r\n";
}

}  // namespace tabulon::cli

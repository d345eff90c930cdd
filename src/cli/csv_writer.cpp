#include "cli/csv_writer.hpp"

namespace tabulon::cli {

void AppendCsvValue(std::string& out, std::string_view value, char delimiter, bool quoteAll) {
    const char special[] = {delimiter, '"', '\r', '\n', '\0'};
    if (!quoteAll && value.find_first_of(std::string_view(special, 4)) == std::string_view::npos) {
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
    if (out.find_first_not_of(delimiter, rowStart) == std::string::npos)
        out.insert(rowStart, "\"\"");
    out += "\r\n";
}

}  // namespace tabulon::cli

#include "cli/csv_writer.hpp"

namespace tabulon::cli {

void AppendCsvValue(std::string& out, std::string_view value, char delimiter) {
    const char special[] = {delimiter, '"', '\r', '\n', '\0'};
    if (value.find_first_of(std::string_view(special, 4)) == std::string_view::npos) {
        out += value;
        return;
    }
    out += '"';
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace tabulon::cli

/*
 * Builds CSV rows at the end of a caller's string, for the titles and for single cards. Both take
 * the field numbers in the order wanted, put the delimiter between values and leave the row's end
 * to EndCsvRow.
 */
#include "cli/card_csv.hpp"

#include "cli/card_text.hpp"
#include "cli/csv_writer.hpp"

namespace tabulon::cli {
namespace {

// A stored value as a CSV value, quoted when its text holds the delimiter
// or a quote (no code stands for a line end), or when all are.
void AppendStoredValue(std::string& out, std::string_view stored, char delimiter, bool quoteAll) {
    // The direct way, without a second string, for values that need no quotes. It relies on a
    // refused call leaving `out` as it was, since the value is then appended again as a whole.
    if (!quoteAll && AppendStoredAsText(out, stored, '"', delimiter)) return;
    std::string text;
    AppendStoredAsText(text, stored);
    AppendCsvValue(out, text, delimiter, quoteAll);
}

}  // namespace

std::string EmptyTitleName(int field) {
    return "Field " + std::to_string(field);
}

std::vector<std::string> HeaderNames(const FieldTitles& titles) {
    std::vector<std::string> names;
    for (int k = 1; k <= kFieldCount; ++k) {
        std::string text;
        AppendStoredAsText(text, titles.Title(k));
        // Tested after the conversion, so a title of blanks alone also gets its "Field N" name.
        names.push_back(text.empty() ? EmptyTitleName(k) : text);
    }
    return names;
}

void AppendHeaderRow(std::string& out, const FieldTitles& titles, char delimiter,
                     std::span<const int> fields, bool quoteAll) {
    const std::vector<std::string> names = HeaderNames(titles);
    const std::size_t start = out.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += delimiter;
        // Fields count from 1 and names from 0: field 3 is names[2]. A field number of 0 would
        // wrap round to a huge index.
        AppendCsvValue(out, names[static_cast<std::size_t>(fields[i]) - 1], delimiter, quoteAll);
    }
    // `start` was taken before the first value, which lets EndCsvRow tell this row from the text
    // already in `out`.
    EndCsvRow(out, start, delimiter);
}

void AppendCardRow(std::string& out, const CardRecord& card, char delimiter,
                   std::span<const int> fields, bool quoteAll) {
    // A view over the card's own bytes, from which each field is cut by offset and width without
    // copying.
    const std::string_view bytes(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
    const std::size_t start = out.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += delimiter;
        const int k = fields[i];
        AppendStoredValue(out,
                          bytes.substr(static_cast<std::size_t>(CardRecord::Offset(k)),
                                       static_cast<std::size_t>(CardRecord::Width(k))),
                          delimiter, quoteAll);
    }
    EndCsvRow(out, start, delimiter);  // a blank card, too, is a card
}

}  // namespace tabulon::cli

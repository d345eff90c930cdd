#pragma once
// Cards as CSV: the header row of titles and one row per card, and the
// reading of such a file back into cards, checked whole before anything is
// written. Pure: no file is touched here, the input comes from a byte source.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/byte_source.hpp"
#include "cli/column_list.hpp"
#include "cli/csv_reader.hpp"
#include "store/card_record.hpp"
#include "store/field_titles.hpp"

namespace tabulon::cli {

// Every field's number, 1 to kFieldCount, in order.
inline constexpr std::array<int, kFieldCount> kAllFields = [] {
    std::array<int, kFieldCount> fields{};
    for (int k = 1; k <= kFieldCount; ++k) fields[static_cast<std::size_t>(k - 1)] = k;
    return fields;
}();

// The titles as the header row names them: without their trailing blanks,
// "Field N" for an empty one.
std::vector<std::string> HeaderNames(const FieldTitles& titles);

// The header row and a card's row, of the given fields (numbers from 1) in
// their order.
void AppendHeaderRow(std::string& out, const FieldTitles& titles, char delimiter,
                     std::span<const int> fields = kAllFields);
void AppendCardRow(std::string& out, const CardRecord& card, char delimiter,
                   std::span<const int> fields = kAllFields);

struct CardCsvOptions {
    char delimiter = ',';
    bool header = true;       // the first row holds titles, not a card
    bool truncate = false;    // cut a value longer than its field instead of refusing it
    bool takeTitles = false;  // the header becomes the titles
    bool joinLines = false;   // a line break inside a value is a blank instead of an error
    // The source column of each field in turn; without it, the thirteen
    // columns in the fields' order and no more.
    const ColumnList* columns = nullptr;
    // The character set the text was converted from, for the message on a
    // byte that was not valid in it (kNotValidMark); empty for UTF-8.
    std::string_view characterSet;
    // The cards there already, which count towards the limit of 32767.
    int cardsBefore = 0;
};

struct CardCsv {
    int cards = 0;                      // the cards appended to the records
    int joined = 0;                     // values whose line breaks were joined
    std::optional<FieldTitles> titles;  // from the header, when taken
    std::vector<std::string> notes;     // titles cut to 14 characters, with line and column
};

// Appends every card of the input to `records` (283 bytes each, as in the
// record file). Throws CsvError naming the line and column of the first
// thing wrong (the first card past the limit among them), ColumnError for
// columns the input does not have, CommandFailure when the input cannot be
// read; `records` then holds part of the cards, and the input has been read
// no further than the row refused.
CardCsv ReadCardCsv(ByteSource& input, const CardCsvOptions& options, std::string& records);

}  // namespace tabulon::cli

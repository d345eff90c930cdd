#pragma once
// Cards as CSV: the header row of titles and one row per card, and the
// reading of such a file back into cards, checked whole before anything is
// written. Pure: no file is touched here.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv_reader.hpp"
#include "store/card_record.hpp"
#include "store/field_titles.hpp"

namespace tabulon::cli {

// The header row: titles without their trailing blanks, "Field N" for an empty one.
void AppendHeaderRow(std::string& out, const FieldTitles& titles, char delimiter);
void AppendCardRow(std::string& out, const CardRecord& card, char delimiter);

struct CardCsvOptions {
    char delimiter = ',';
    bool header = true;       // the first row holds titles, not a card
    bool truncate = false;    // cut a value longer than its field instead of refusing it
    bool takeTitles = false;  // the header becomes the titles (a directory without titles)
};

struct CardCsv {
    int cards = 0;                      // the cards appended to the records
    std::optional<FieldTitles> titles;  // from the header, when taken
    std::vector<std::string> notes;     // titles cut to 14 characters, with line and column
};

// Appends every card of the text to `records` (283 bytes each, as in the
// record file). Throws CsvError naming the line and column of the first
// thing wrong; `records` then holds part of the cards.
CardCsv ReadCardCsv(std::string_view text, const CardCsvOptions& options, std::string& records);

}  // namespace tabulon::cli

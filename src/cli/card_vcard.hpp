#pragma once
// Cards from vCards, one card per vCard, checked whole before anything is
// written, by the same rules as a CSV file's values: each line break in a
// value becomes one blank (as --join-lines makes it), a value longer than
// its field is refused unless --truncate, and a character that code page
// 437 cannot hold is refused. Pure: no file is touched here.

#include <string>

#include "cli/byte_source.hpp"
#include "cli/card_csv.hpp"

namespace tabulon::cli {

// Appends a card for every vCard of the input to `records`, by the
// address-card layout, or by options.columns named as vCard columns. Of
// the options, the header and the delimiter must be CSV's defaults, and
// line breaks are always joined; titles, when taken, are the layout's or
// the columns' names. The outcome is as for CSV. Throws CsvError for the
// line of the first thing wrong (column 0), ColumnError for the columns,
// CommandFailure for options that are CSV's only and for an input that
// cannot be read; `records` then holds part of the cards.
CardCsv ReadCardVcards(ByteSource& input, const CardCsvOptions& options, std::string& records);

}  // namespace tabulon::cli

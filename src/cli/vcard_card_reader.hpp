#pragma once
// import's reader of vCard: one card per vCard, by the address-card layout
// or by --columns named as vCard columns, each value coded by the same
// rules as a CSV file's (letters composed, --transliterate, every refused
// value said in one run), but for line breaks, which always become blanks,
// as vCard notes have them. Titles, where the directory has none or with
// --titles-from-header, are the layout's or the columns' names.

#include "cli/card_reader.hpp"

namespace tabulon::cli {

class VcardCardReader : public CardReader {
  public:
    using CardReader::CardReader;

    // Throws InputRefused with every refused value and the first thing
    // that is not vCard, ColumnError for the columns.
    CardsRead Read(CardSink& cards, const CardsThere& there) override;
};

}  // namespace tabulon::cli

#pragma once
// import's reader of vCard: one card per vCard, by the address-card layout
// or by --columns named as vCard columns, each value coded by the same
// rules as a CSV file's (letters composed, --transliterate, every refused
// value said in one run), but for line breaks, which always become blanks,
// as vCard notes have them. Titles, where the directory has none or with
// --titles-from-header, are the layout's or the columns' names.

#include "cli/byte_source.hpp"
#include "cli/card_reader.hpp"
#include "cli/transfer_options.hpp"

namespace tabulon::cli {

class VcardCardReader : public CardReader {
  public:
    VcardCardReader(ByteSource& bytes, const TransferOptions& options)
        : bytes_(bytes), options_(options) {}

    // Throws InputRefused with every refused value and the first thing
    // that is not vCard, ColumnError for the columns.
    CardsRead Read(CardSink& cards, const CardsThere& there) override;
    bool InputWasEmpty() const override { return bytes_.count() == 0; }

  private:
    ByteSource& bytes_;
    const TransferOptions& options_;
};

}  // namespace tabulon::cli

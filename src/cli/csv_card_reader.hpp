#pragma once
// import's reader of CSV: the byte source read by the CSV card reader with
// import's options (its character set, or UTF-16 by its byte-order mark,
// is the reader's own business).

#include "cli/byte_source.hpp"
#include "cli/card_reader.hpp"
#include "cli/transfer_options.hpp"

namespace tabulon::cli {

class CsvCardReader : public CardReader {
  public:
    CsvCardReader(ByteSource& bytes, const TransferOptions& options)
        : bytes_(bytes), options_(options) {}

    CardsRead Read(CardSink& cards, const CardsThere& there) override;
    bool InputWasEmpty() const override { return bytes_.count() == 0; }

  private:
    ByteSource& bytes_;
    const TransferOptions& options_;
};

}  // namespace tabulon::cli

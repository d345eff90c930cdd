#pragma once
// import's reader of CSV: the byte source read by the CSV card reader with
// import's options (its character set, or UTF-16 by its byte-order mark,
// is the reader's own business).

#include "cli/card_reader.hpp"

namespace tabulon::cli {

class CsvCardReader : public CardReader {
  public:
    using CardReader::CardReader;

    CardsRead Read(CardSink& cards, const CardsThere& there) override;
};

}  // namespace tabulon::cli

#pragma once
// import's reader of CSV: the byte source, converted from its character
// set when it is not UTF-8, read by the CSV card reader with import's
// options.

#include <optional>

#include "cli/byte_source.hpp"
#include "cli/card_reader.hpp"
#include "cli/character_set.hpp"
#include "cli/import_cards.hpp"

namespace tabulon::cli {

class CsvCardReader : public CardReader {
  public:
    // Throws CommandFailure for a character set iconv does not know.
    CsvCardReader(ByteSource& bytes, const ImportOptions& options);

    CardsRead Read(std::string& records, const CardsWanted& wanted) override;
    bool InputWasEmpty() const override { return bytes_.count() == 0; }

  private:
    ByteSource& bytes_;
    const ImportOptions& options_;
    std::optional<ConvertedSource> converted_;
};

}  // namespace tabulon::cli

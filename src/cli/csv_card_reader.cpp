/*
 * Passes the reader's bytes and options on to ReadCardCsv and returns its result.
 */
#include "cli/csv_card_reader.hpp"

#include "cli/card_csv_reader.hpp"

namespace tabulon::cli {

CardsRead CsvCardReader::Read(CardSink& cards, const CardsThere& there) {
    return ReadCardCsv(bytes(), options(), there, cards);
}

}  // namespace tabulon::cli

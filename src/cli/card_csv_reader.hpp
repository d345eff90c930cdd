#pragma once
// The reading of CSV into cards, checked whole before anything is written:
// every value coded into its field, every refused one gathered, and notes
// of what was made of the input on the way (the delimiter it chose, a header
// that differs from the titles, values cut or transliterated, rows passed
// over). Pure: no file is touched here, the input comes from a byte source.

#include <optional>
#include <string>
#include <vector>

#include "cli/byte_source.hpp"
#include "cli/card_reader.hpp"
#include "cli/refusals.hpp"
#include "cli/transfer_options.hpp"
#include "store/field_titles.hpp"

namespace tabulon::cli {

using CardCsv = CardsRead;

// Puts every card of the input into `cards`, reading it as `options` say: the header becomes the
// titles where none are set (or with --titles-from-header). Throws InputRefused with every refused
// value (a broken quote, or the first card past the limit of 32767, ends the reading there) and the
// notes of how the input was read (its delimiter, a header unlike the titles), ColumnError for
// columns the input does not have, CommandFailure when the input cannot be read; then `cards` has
// part of the cards, and the input has been read no further than the row refused last.
CardCsv ReadCardCsv(ByteSource& input, const TransferOptions& options, const CardsThere& there,
                    CardSink& cards);

}  // namespace tabulon::cli

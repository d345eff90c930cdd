#pragma once
// Export's rows as they go out: CSV (with --numbers, the card's number
// first), or the lines of an address-book query (--format mutt), in UTF-8
// or in the character set that --encoding names. There a card holding a
// character the set lacks is refused, naming its card and field (every one,
// the first 20 said), and nothing is written; with --transliterate the
// character becomes its nearest form instead, and standard error says how
// many did.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/csv_row_writer.hpp"
#include "cli/text_encoder.hpp"
#include "cli/transfer_options.hpp"
#include "store/card_record.hpp"
#include "store/field_titles.hpp"

namespace tabulon::cli {

class ExportRows {
  public:
    // Throws CommandFailure when the character set is unknown.
    ExportRows(const TransferOptions& options, std::span<const int> fields);

    // The CSV header row (none with --no-header), or the query's first line.
    void Header(std::string& out, const FieldTitles& titles);
    // The card numbered `number`; false when the format has no row for it
    // (a query line needs an e-mail address).
    bool Card(std::string& out, const CardRecord& card, int number);
    // After the last row.
    void Finish(std::string& out);

    // Whether the rows may be written as they are made: not where a card
    // may yet be refused, since then none is written.
    bool Streams() const { return !encoder_ || options_.transliterate; }
    // The writer that makes the cards' rows, the same bytes as Card, in one
    // pass, where the options allow it (plain CSV in UTF-8); else nullptr.
    const CsvRowWriter* OnePass() const { return onePass_ ? &*onePass_ : nullptr; }
    // The refused cards' lines, and "and N more"; none when all are written.
    std::vector<std::string> RefusedLines() const;
    // What standard error says when all are written; "" for nothing.
    std::string Note() const;

  private:
    // The rows as the format makes them, in UTF-8.
    void AppendHeader(std::string& to, const FieldTitles& titles) const;
    bool AppendCard(std::string& to, const CardRecord& card, int number) const;
    // row_ into out in the character set; false, with out as it was, when
    // it holds a character the set lacks.
    bool Encoded(std::string& out, const std::string& where);
    // Refuses the value when it holds a character the set lacks; true then.
    bool Lacks(const std::string& text, const std::string& where);
    void Refuse(std::string message);

    const TransferOptions& options_;
    std::span<const int> fields_;
    char delimiter_;
    std::optional<CsvRowWriter> onePass_;
    std::optional<TextEncoder> encoder_;
    std::optional<TextEncoder> probe_;  // each value alone, to find what the set lacks
    std::string row_;
    std::vector<std::string> refused_;  // the first few
    std::int64_t refusals_ = 0;
    std::string firstReplaced_;  // the row of the first character replaced
};

}  // namespace tabulon::cli

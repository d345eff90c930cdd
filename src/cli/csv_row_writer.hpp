#pragma once
// Cards' CSV rows written in one pass straight into a buffer, for export's
// common case: UTF-8, values quoted only where they must be. The bytes are
// those card_csv.hpp's rows hold. A card's bytes are sorted once, all
// together (card_byte_masks.hpp), so that most values are one copy; only a
// value that holds a code written as UTF-8 goes byte by byte, and one that
// holds the delimiter or a quote is written again in quotes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "cli/card_byte_masks.hpp"
#include "cli/card_text.hpp"
#include "cli/transfer_options.hpp"
#include "cli/wide_csv_values.hpp"
#include "store/card_record.hpp"

namespace tabulon::cli {

class CsvRowWriter {
  public:
    // Whether the options' rows are the writer's: CSV in UTF-8, no value
    // quoted unless it must be.
    static bool Fits(const TransferOptions& options);

    // Rows of the given fields (numbers from 1) in their order; with
    // `numbers` each card's number first.
    CsvRowWriter(char delimiter, std::span<const int> fields, bool numbers,
                 VectorWay way = VectorWay::Best);

    // The room one row needs at most, with the bytes past its end that a
    // write may touch.
    std::size_t RowRoom() const { return room_; }
    // Writes the row of the card numbered `number` at `to`, which has
    // RowRoom() bytes; returns where the row ends.
    char* Write(char* to, const CardRecord& card, int number) const;

  private:
    char* WriteValues(char* to, const CardRecord& card) const;
    // A value of `end` bytes at `value` that holds the `stops`; in quotes,
    // its quotes doubled, when it holds the delimiter or a quote.
    char* WriteStopped(char* to, const char* value, std::size_t end, std::size_t readable,
                       std::uint64_t stops) const;
    char* WriteQuoted(char* to, const char* value, std::size_t end, std::size_t readable,
                      std::uint64_t stops) const;
    char* WriteNumber(char* to, int number) const;

    char delimiter_;
    bool numbers_;
    bool wide_;
    bool everyField_;  // every field in its order
    std::vector<ValuePlace> places_;
    const Utf8Form* forms_;
    std::size_t room_ = 0;
};

}  // namespace tabulon::cli

#pragma once
// The numbered cards of a record file read ahead in order, a batch at a
// time, for the operations that go through every card: FIND, PRINT, SORT
// and export. Bytes past the end of the file read as code 0, so a partial
// last card of half a card or more comes with a zero tail; a shorter one is
// not a card. Only the first 32767 cards have numbers: count().tooMany()
// tells a reader that there were more, which it must not pass over in
// silence.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "store/card_record.hpp"
#include "store/card_store.hpp"
#include "store/read_only_file.hpp"
#include "store/record_count.hpp"

namespace tabulon {

class NumberedCards {
  public:
    // Fills n bytes at buf from the record file's byte `offset` on; n never
    // reaches past the end of the file. A failure raises a RunError.
    using ReadBytes = std::function<void(std::int64_t offset, void* buf, std::size_t n)>;

    // A record file of `length` bytes; `batch` cards are read at a time.
    NumberedCards(std::int64_t length, ReadBytes read, int batch);
    // The record file open in a slot of the store.
    NumberedCards(CardStore& store, Slot slot, int batch);
    // The record file opened read-only; a failure is also noted in its look.
    NumberedCards(ReadOnlyFile& file, int batch);

    const RecordCount& count() const { return count_; }

    // The next batch in order, the cards numbered from first() on; empty
    // after the last.
    std::span<const CardRecord> Next();
    // The same, read into `into` (room for a batch: the cards that come and
    // no more are written there) instead of the reader's own buffer;
    // returns how many cards came, 0 after the last.
    int NextInto(std::uint8_t* into);
    int first() const { return first_; }

  private:
    RecordCount count_;
    std::int64_t length_;
    ReadBytes read_;
    int batch_;
    int first_ = 0;
    int next_ = 1;
    std::vector<CardRecord> buffer_;
};

}  // namespace tabulon

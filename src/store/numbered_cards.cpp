/*
 * Walks a record file's numbered cards in batches. The constructors differ only in where the bytes
 * come from: NextInto asks the read callback for the bytes the file has and zeroes the rest. A
 * store or file passed in is held by reference and must outlive the reader.
 */
#include "store/numbered_cards.hpp"

#include <algorithm>
#include <cstring>

namespace tabulon {

NumberedCards::NumberedCards(std::int64_t length, ReadBytes read, int batch)
    : count_(CountRecords(length)), length_(length), read_(std::move(read)), batch_(batch) {}

NumberedCards::NumberedCards(CardStore& store, Slot slot, int batch)
    : NumberedCards(
          store.Length(slot),
          [&store, slot](std::int64_t offset, void* buf, std::size_t n) {
              store.ReadRaw(slot, static_cast<long>(offset), buf, n);
          },
          batch) {}

NumberedCards::NumberedCards(ReadOnlyFile& file, int batch)
    : NumberedCards(
          file.size(),
          [&file](std::int64_t offset, void* buf, std::size_t n) {
              // Whatever the file no longer holds reads as code 0 too.
              const std::size_t got = file.ReadAt(offset, buf, n);
              std::memset(static_cast<std::uint8_t*>(buf) + got, 0, n - got);
          },
          batch) {}

int NumberedCards::NextInto(std::uint8_t* into) {
    // With a batch of 100 and 250 readable cards the calls give 100, 100, 50 and then 0.
    const int n = std::min(batch_, count_.readable() - next_ + 1);
    if (n <= 0) return 0;
    const std::int64_t offset = static_cast<std::int64_t>(next_ - 1) * kRecordSize;
    const std::int64_t wanted = static_cast<std::int64_t>(n) * kRecordSize;
    const std::int64_t available = std::clamp<std::int64_t>(length_ - offset, 0, wanted);
    if (available > 0) read_(offset, into, static_cast<std::size_t>(available));
    // Only what lies past the end of the file needs its code 0.
    std::fill(into + available, into + wanted, std::uint8_t{0});
    first_ = next_;
    next_ += n;
    return n;
}

std::span<const CardRecord> NumberedCards::Next() {
    // The span returned points into this reused buffer, so the next call overwrites the cards it
    // showed.
    buffer_.resize(static_cast<std::size_t>(batch_));
    const int n = NextInto(reinterpret_cast<std::uint8_t*>(buffer_.data()));
    return {buffer_.data(), static_cast<std::size_t>(n)};
}

}  // namespace tabulon

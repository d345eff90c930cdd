#pragma once
// The ordering behind SORT, apart from its files so that it can be tested and
// measured on its own: records ascending by their second field, all 25 bytes
// compared as unsigned bytes, fill blanks included; records with equal keys
// keep their order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tabulon {

// Records are handed over in file order, a run of whole 283-byte records at
// a time, so that each key is taken while the run just read is still in the
// processor's cache; then Places gives the order.
class NameOrder {
  public:
    explicit NameOrder(std::size_t count);  // how many records will come

    void Add(std::span<const std::uint8_t> records);
    // The places (from 0, in the order added) of the records, sorted.
    std::vector<std::uint32_t> Places();

  private:
    // Each key as three big-endian words, then a word of its last byte above
    // the record's place: no two keys are equal, and ties go by place.
    std::vector<std::array<std::uint64_t, 4>> keys_;
    bool ascending_ = true;   // every key so far at or above the one before
    bool descending_ = true;  // every key so far strictly below the one before
};

// Puts the records (whole 283-byte records) into the order of `places`, in
// place: record i afterwards is the one that was at places[i].
void PutInOrder(std::span<std::uint8_t> records, std::vector<std::uint32_t> places);

}  // namespace tabulon

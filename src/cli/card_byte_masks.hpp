#pragma once
// Which bytes of a card a CSV row must look at, found for the whole card at
// once: bit i of each mask stands for byte i of the card (bits past the
// card are clear). A value ends after its last kept byte, and the bytes
// between stops are copied as they are.

#include <array>
#include <cstdint>

#include "store/card_record.hpp"

namespace tabulon::cli {

inline constexpr std::size_t kCardMaskWords = (kRecordSize + 63) / 64;

struct CardByteMasks {
    // Every byte but a blank and code 0, the fill of a stored value.
    std::array<std::uint64_t, kCardMaskWords> kept{};
    // Every byte that is not printable ASCII standing for itself alone: codes
    // below 0x20 and from 0x7F on, a quote and the delimiter.
    std::array<std::uint64_t, kCardMaskWords> stops{};
};

// With sixteen-byte compares where the processor has them.
CardByteMasks MasksOf(const CardRecord& card, char delimiter);
// The same, eight bytes at a time in plain integers, on any processor.
CardByteMasks MasksByWords(const CardRecord& card, char delimiter);

}  // namespace tabulon::cli

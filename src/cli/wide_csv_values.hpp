#pragma once
// A card's CSV values written with 64-byte vector compares, masked loads and
// bit instructions, where the processor has them (x86-64 with AVX-512BW and
// BMI2): the card is sorted in five compares, and each plain value is one
// masked load and one store. The bytes are those csv_row_writer.hpp's
// portable way writes.

#include <cstddef>
#include <cstdint>
#include <span>

#include "cli/card_text.hpp"
#include "cli/wide_vectors.hpp"
#include "store/card_record.hpp"

namespace tabulon::cli {

// Where a row's value lies in the card.
struct ValuePlace {
    std::size_t offset;    // in the card
    std::size_t readable;  // bytes from there to the card's end
    std::uint64_t width;   // its bits, from bit 0
};

#if defined(TABULON_WIDE_VECTORS)
// The card's values at `places`, the delimiter between them, at `to`;
// returns where they end. Only where HasWideVectors(). Each value may write
// up to 64 bytes past its end, which the next one writes over: `to` needs
// that much room past the row.
char* WriteWideValues(char* to, const CardRecord& card, std::span<const ValuePlace> places,
                      char delimiter, const Utf8Form* forms);
// The same for every field in its order, faster: the places are constants.
char* WriteWideCard(char* to, const CardRecord& card, char delimiter, const Utf8Form* forms);
#endif

}  // namespace tabulon::cli

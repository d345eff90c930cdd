#include "cli/card_byte_masks.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabulon::cli {
namespace {

constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
constexpr std::uint64_t kHighs = 0x8080808080808080u;
constexpr std::uint64_t kOnes = 0x0101010101010101u;

// The high bit of each byte of `low` (high bits clear) that is zero; exact
// for every byte, since no sum carries into the next.
std::uint64_t ZeroLows(std::uint64_t low) {
    return ~((low + kLows) | low) & kHighs;
}

// The high bits of a word's eight bytes gathered into eight bits, byte i as
// bit i: each product lands on a bit of its own.
std::uint64_t Gathered(std::uint64_t highs) {
    return ((highs >> 7) * 0x0102040810204080u) >> 56;
}

void Put(std::array<std::uint64_t, kCardMaskWords>& mask, std::size_t at, std::uint64_t bits) {
    mask[at / 64] |= bits << (at % 64);
}

// Bits at and past the card's end cleared, whatever was read there.
void ClearPastTheCard(CardByteMasks& m) {
    constexpr std::size_t kUsed = kRecordSize % 64;
    if constexpr (kUsed != 0) {
        m.kept.back() &= (std::uint64_t{1} << kUsed) - 1;
        m.stops.back() &= (std::uint64_t{1} << kUsed) - 1;
    }
}

}  // namespace

CardByteMasks MasksByWords(const CardRecord& card, char delimiter) {
    CardByteMasks m;
    const std::uint64_t quotes = kOnes * '"';
    const std::uint64_t deletes = kOnes * 0x7F;
    const std::uint64_t delimiters = kOnes * static_cast<std::uint8_t>(delimiter & 0x7F);
    for (std::size_t at = 0; at < kRecordSize; at += 8) {
        std::uint64_t word = 0;  // the last word's bytes past the card as code 0
        std::memcpy(&word, card.bytes.data() + at, std::min<std::size_t>(8, kRecordSize - at));
        const std::uint64_t high = word & kHighs;
        const std::uint64_t low = word & kLows;
        const std::uint64_t padding = ZeroLows(word & 0x5F5F5F5F5F5F5F5Fu) & ~high;
        const std::uint64_t stops = high | ZeroLows(low & 0x6060606060606060u) |
                                    ZeroLows(low ^ deletes) | ZeroLows(low ^ quotes) |
                                    ZeroLows(low ^ delimiters);
        Put(m.kept, at, Gathered(~padding & kHighs));
        Put(m.stops, at, Gathered(stops));
    }
    ClearPastTheCard(m);
    return m;
}

#if defined(__SSE2__)

CardByteMasks MasksOf(const CardRecord& card, char delimiter) {
    CardByteMasks m;
    const __m128i below = _mm_set1_epi8(0x20);  // signed: codes from 0x80 on are below too
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i delim = _mm_set1_epi8(delimiter);
    const __m128i fill = _mm_set1_epi8(static_cast<char>(0xDF));
    const __m128i zero = _mm_setzero_si128();
    const auto chunk = [&](std::size_t from, int drop, std::size_t at) {
        const __m128i v =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(card.bytes.data() + from));
        const __m128i stops =
            _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, quote)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, del), _mm_cmpeq_epi8(v, delim)));
        const __m128i padding = _mm_cmpeq_epi8(_mm_and_si128(v, fill), zero);
        const auto stopBits = static_cast<std::uint32_t>(_mm_movemask_epi8(stops));
        const auto keptBits = static_cast<std::uint32_t>(~_mm_movemask_epi8(padding)) & 0xFFFFu;
        Put(m.stops, at, stopBits >> drop);
        Put(m.kept, at, keptBits >> drop);
    };
    constexpr std::size_t kWhole = kRecordSize / 16 * 16;
    for (std::size_t at = 0; at < kWhole; at += 16) chunk(at, 0, at);
    // The last bytes from a chunk that ends with the card's end.
    if constexpr (kWhole != kRecordSize) chunk(kRecordSize - 16, kWhole + 16 - kRecordSize, kWhole);
    ClearPastTheCard(m);
    return m;
}

#else

CardByteMasks MasksOf(const CardRecord& card, char delimiter) {
    return MasksByWords(card, delimiter);
}

#endif

}  // namespace tabulon::cli

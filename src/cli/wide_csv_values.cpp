#include "cli/wide_csv_values.hpp"

#if defined(TABULON_WIDE_VECTORS)

#include <immintrin.h>

#include <cstring>
#include <utility>

#include "base/byte_words.hpp"

TABULON_WIDE_BEGIN

namespace tabulon::cli {
namespace {

constexpr std::size_t kWords = (kRecordSize + 63) / 64;
constexpr std::uint64_t kLastWord = (std::uint64_t{1} << (kRecordSize % 64)) - 1;
static_assert(kRecordSize % 64 != 0 && kFieldOffsets.back() / 64 + 1 < kWords);

// Bit i of each mask stands for byte i of the card.
struct Masks {
    std::uint64_t kept[kWords];    // not fill: neither a blank nor code 0
    std::uint64_t stops[kWords];   // not printable ASCII standing for itself
    std::uint64_t quotes[kWords];  // a value that holds one is written in quotes
};

Masks MasksOf(const CardRecord& card, char delimiter) {
    const __m512i fill = _mm512_set1_epi8(static_cast<char>(0xDF));  // clear in a blank and 0
    const __m512i blank = _mm512_set1_epi8(' ');
    const __m512i del = _mm512_set1_epi8(0x7F);
    const __m512i quote = _mm512_set1_epi8('"');
    const __m512i delim = _mm512_set1_epi8(delimiter);
    const auto code = static_cast<std::uint8_t>(delimiter);
    // The delimiter is quoted only where it would be read as itself; a code
    // 0 is written as a blank, which a blank delimiter would split.
    const bool quotesDelimiter = byte_words::PrintableAscii(code);
    const bool quotesZero = delimiter == ' ';
    Masks m;
    for (std::size_t w = 0; w < kWords; ++w) {
        const std::uint8_t* const at = card.bytes.data() + 64 * w;
        const __m512i v =
            w + 1 < kWords ? _mm512_loadu_si512(at) : _mm512_maskz_loadu_epi8(kLastWord, at);
        std::uint64_t quotes = _mm512_cmpeq_epi8_mask(v, quote);
        if (quotesDelimiter) quotes |= _mm512_cmpeq_epi8_mask(v, delim);
        if (quotesZero) quotes |= _mm512_testn_epi8_mask(v, v);
        m.kept[w] = _mm512_test_epi8_mask(v, fill);
        m.stops[w] = _mm512_cmplt_epu8_mask(v, blank) | _mm512_cmpge_epu8_mask(v, del) | quotes;
        m.quotes[w] = quotes;
    }
    m.kept[kWords - 1] &= kLastWord;
    m.stops[kWords - 1] &= kLastWord;
    m.quotes[kWords - 1] &= kLastWord;
    return m;
}

// A mask's bits from byte `offset` on, from bit 0.
std::uint64_t From(const std::uint64_t (&mask)[kWords], std::size_t offset) {
    const std::size_t word = offset / 64;
    const std::size_t shift = offset % 64;
    // The next word shifted in two steps, since a shift by 64 is undefined.
    return (mask[word] >> shift) | ((mask[word + 1] << 1) << (63 - shift));
}

// `n` bytes (at most 64) copied: a load that reads only those, and a whole
// store, whose bytes past `n` the next write covers.
char* CopyRun(char* to, const char* from, std::size_t n) {
    _mm512_storeu_si512(to, _mm512_maskz_loadu_epi8(_bzhi_u64(~std::uint64_t{0}, n), from));
    return to + n;
}

// Each stop of a value as its UTF-8 form, the bytes between copied whole; in
// quotes with its quotes doubled when `quoted`.
template <bool quoted>
char* WriteStopped(char* to, const char* value, std::size_t end, std::uint64_t stops,
                   const Utf8Form* forms) {
    if constexpr (quoted) *to++ = '"';
    std::size_t at = 0;
    for (std::uint64_t left = stops; left != 0; left &= left - 1) {
        const auto stop = static_cast<std::size_t>(__builtin_ctzll(left));
        to = CopyRun(to, value + at, stop - at);
        const auto code = static_cast<std::uint8_t>(value[stop]);
        if (quoted && code == '"') {
            *to++ = '"';  // doubled
            *to++ = '"';
        } else if (quoted && byte_words::PrintableAscii(code)) {
            *to++ = static_cast<char>(code);  // the delimiter, inside the quotes
        } else {
            std::memcpy(to, forms[code].bytes, 4);
            to += forms[code].length;
        }
        at = stop + 1;
    }
    to = CopyRun(to, value + at, end - at);
    if constexpr (quoted) *to++ = '"';
    return to;
}

// The value at `offset` of `width` bits: one copy, unless it holds stops.
[[gnu::always_inline]] inline char* WriteValue(char* to, const Masks& m, const CardRecord& card,
                                               std::size_t offset, std::uint64_t width,
                                               const Utf8Form* forms) {
    const char* const value = reinterpret_cast<const char*>(card.bytes.data()) + offset;
    const std::uint64_t kept = From(m.kept, offset) & width;
    const std::size_t end = kept == 0 ? 0 : 64 - static_cast<std::size_t>(__builtin_clzll(kept));
    const std::uint64_t length = _bzhi_u64(~std::uint64_t{0}, end);
    const std::uint64_t stops = From(m.stops, offset) & length;
    if (stops == 0) return CopyRun(to, value, end);
    if ((From(m.quotes, offset) & length) != 0)
        return WriteStopped<true>(to, value, end, stops, forms);
    return WriteStopped<false>(to, value, end, stops, forms);
}

// Every field in its order, each place a constant.
template <std::size_t... k>
char* WriteEveryField(char* to, const Masks& m, const CardRecord& card, char delimiter,
                      const Utf8Form* forms, std::index_sequence<k...>) {
    ((to = WriteValue(to, m, card, kFieldOffsets[k], (std::uint64_t{1} << kFieldWidths[k]) - 1,
                      forms),
      k + 1 < kFieldCount ? void(*to++ = delimiter) : void()),
     ...);
    return to;
}

}  // namespace

char* WriteWideValues(char* to, const CardRecord& card, std::span<const ValuePlace> places,
                      char delimiter, const Utf8Form* forms) {
    const Masks m = MasksOf(card, delimiter);
    bool first = true;
    for (const ValuePlace& p : places) {
        if (!first) *to++ = delimiter;
        first = false;
        to = WriteValue(to, m, card, p.offset, p.width, forms);
    }
    return to;
}

char* WriteWideCard(char* to, const CardRecord& card, char delimiter, const Utf8Form* forms) {
    return WriteEveryField(to, MasksOf(card, delimiter), card, delimiter, forms,
                           std::make_index_sequence<kFieldCount>());
}

}  // namespace tabulon::cli

TABULON_WIDE_END

#endif

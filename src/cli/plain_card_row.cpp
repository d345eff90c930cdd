/*
 * Reads a plain CSV row into a card's fields. ReadPlainCardRow picks the scan for the shared row
 * steps, which ask Next where a run of plain bytes stops, Copy the run into the field and Blank
 * what is left of it. Copy and Blank may write past their end, so the fields must be filled from
 * first to last.
 */
#include "cli/plain_card_row.hpp"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/byte_words.hpp"
#include "base/cp437.hpp"
#include "cli/plain_row_steps.hpp"

namespace tabulon::cli {

const LatinTable& LatinCodes() {
    static const LatinTable codes = [] {
        LatinTable c{};
        // U+00E9 stands at index 0x69 with its code 0x82; a character the code page lacks gets 0,
        // which Letter refuses.
        for (char32_t ch = 0x80; ch < 0x300; ++ch)
            c[ch - 0x80] = cp437::FromUnicode(ch).value_or(0);
        return c;
    }();
    return codes;
}

namespace {

// Sixteen bytes at a time, on any processor.
class PortableScan {
  public:
    static constexpr std::size_t kSlack = 16;

    PortableScan(const char* bytes, std::size_t size, char delimiter)
        : bytes_(bytes), size_(size), delimiter_(delimiter) {}

    std::size_t Next(std::size_t at, bool quoted) const {
        const char stop = quoted ? '"' : delimiter_;
        // Only whole pieces are loaded here, so nothing is read past the bytes: of 20, the first
        // 16 go in one step and the last 4 singly below.
        while (size_ - at >= kSlack) {
            const std::size_t plain = PlainBytes(bytes_ + at, stop);
            at += plain;
            if (plain < kSlack) return at;
        }
        while (at < size_ && byte_words::PrintableAscii(static_cast<std::uint8_t>(bytes_[at])) &&
               bytes_[at] != stop)
            ++at;
        return at;
    }
    // Whole pieces where the bytes hold them.
    void Copy(std::uint8_t* to, std::size_t at, std::size_t n) const {
        // A run of 20 bytes is copied as 32 when the source holds that many, two pieces of a fixed
        // size; near the source's end a piece is cut to what is left of the run.
        for (std::size_t i = 0; i < n; i += kSlack)
            std::memcpy(to + i, bytes_ + at + i, size_ - at - i >= kSlack ? kSlack : n - i);
    }
    static void Blank(std::uint8_t* to, std::size_t n) {
        static constexpr char kBlanks[kSlack + 1] = "                ";
        for (std::size_t i = 0; i < n; i += kSlack) std::memcpy(to + i, kBlanks, kSlack);
    }

  private:
    // How many of the 16 bytes at `at` are printable ASCII other than
    // `stop`, before the first that is not.
    static std::size_t PlainBytes(const char* at, char stop) {
#if defined(__SSE2__)
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // Bytes from 0x80 are negative as signed bytes: below 0x20 with the controls.
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(x, _mm_set1_epi8(0x20)),
                                                        _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F))),
                                           _mm_cmpeq_epi8(x, _mm_set1_epi8(stop)));
        const auto marks = static_cast<unsigned>(_mm_movemask_epi8(stops));
        // Bit 5 as the lowest one set means that byte 5 stops the run, so 5 bytes are plain. No
        // bit set is told apart, as countr_zero would give 32.
        return marks == 0 ? kSlack : static_cast<std::size_t>(std::countr_zero(marks));
#else
        for (std::size_t half = 0; half < kSlack; half += 8) {
            const std::uint64_t word = byte_words::LoadFirstLow(at + half);
            const std::uint64_t marks = byte_words::NotPrintableAscii(word) |
                                        byte_words::Zeros(word ^ byte_words::Spread(stop));
            if (marks != 0) return half + byte_words::BytesBefore(marks);
        }
        return kSlack;
#endif
    }

    const char* bytes_;
    std::size_t size_;
    char delimiter_;
};

}  // namespace

std::size_t ReadPlainCardRow(std::string_view ahead, char delimiter, std::uint8_t* card,
                             VectorWay way) {
#if defined(TABULON_WIDE_VECTORS)
    if (Wide(way)) return ReadWidePlainRow(ahead, delimiter, card);
#endif
    return ReadPlainRow<PortableScan>(ahead, delimiter, card);
}

}  // namespace tabulon::cli

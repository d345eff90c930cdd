// Import's plain rows read with the wide vectors: the row's bytes are sorted
// 64 at a time, as far as the reading has come, into bitmasks of where runs
// of plain bytes stop, so that a run is found with one bit scan and copied
// with one masked load and one store.

#include "cli/wide_vectors.hpp"

#if defined(TABULON_WIDE_VECTORS)

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cli/plain_card_row.hpp"
#include "store/card_record.hpp"
#include "store/card_sink.hpp"

// Every header the steps include comes before: what is made below is only
// this file's own.
TABULON_WIDE_BEGIN

#include "cli/plain_row_steps.hpp"

namespace tabulon::cli {
namespace {

class WideScan {
  public:
    // A value and its blanks are at most a field wide, under 64 bytes.
    static constexpr std::size_t kSlack = 64;
    static_assert(*std::max_element(kFieldWidths.begin(), kFieldWidths.end()) < int{kSlack});

    WideScan(const char* bytes, std::size_t size, char delimiter)
        : bytes_(bytes), size_(size), delimiter_(delimiter) {}

    std::size_t Next(std::size_t at, bool quoted) {
        for (std::size_t block = at / 64; block * 64 < size_; ++block) {
            if (block == sorted_ && !Sort()) break;
            const std::uint64_t stops = (quoted ? inQuotes_ : outside_)[block] >> (at % 64);
            if (stops != 0) return at + static_cast<std::size_t>(__builtin_ctzll(stops));
            at = (block + 1) * 64;
        }
        return size_;
    }
    void Copy(std::uint8_t* to, std::size_t at, std::size_t n) const {
        _mm512_storeu_si512(to,
                            _mm512_maskz_loadu_epi8(_bzhi_u64(~std::uint64_t{0}, n), bytes_ + at));
    }
    static void Blank(std::uint8_t* to, std::size_t) {
        _mm512_storeu_si512(to, _mm512_set1_epi8(' '));
    }

  private:
    static constexpr std::size_t kBlocks = 64;  // the most a plain row is read ahead for

    // The next block's stops; false past the blocks kept.
    bool Sort() {
        if (sorted_ == kBlocks) return false;
        const std::size_t from = sorted_ * 64;
        // (bzhi reads only the low byte of its count)
        const std::size_t left = size_ - from;
        const std::uint64_t here =
            left >= 64 ? ~std::uint64_t{0} : _bzhi_u64(~std::uint64_t{0}, left);
        const __m512i v = _mm512_maskz_loadu_epi8(here, bytes_ + from);
        // Below a blank, from 0x7F on, and every byte past the end.
        const std::uint64_t unplain = _mm512_cmplt_epu8_mask(v, _mm512_set1_epi8(' ')) |
                                      _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(0x7F)) | ~here;
        inQuotes_[sorted_] = unplain | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('"'));
        outside_[sorted_] = unplain | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(delimiter_));
        ++sorted_;
        return true;
    }

    const char* bytes_;
    std::size_t size_;
    char delimiter_;
    std::size_t sorted_ = 0;  // blocks sorted so far
    std::array<std::uint64_t, kBlocks> inQuotes_;
    std::array<std::uint64_t, kBlocks> outside_;
};

}  // namespace

std::size_t ReadWidePlainRow(std::string_view ahead, char delimiter, std::uint8_t* card) {
    return ReadPlainRow<WideScan>(ahead, delimiter, card);
}

}  // namespace tabulon::cli

TABULON_WIDE_END

#endif

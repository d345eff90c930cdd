#include "cli/plain_card_row.hpp"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/byte_words.hpp"
#include "base/cp437.hpp"
#include "store/card_record.hpp"

namespace tabulon::cli {
namespace {

// Below U+0300 a character needs no composing (see the value coder); from
// U+0080 its UTF-8 form is two bytes, the first 0xC2 to 0xCB.
constexpr char32_t kFirstLatin = 0x80;
constexpr char32_t kEndOfLatin = 0x300;
using LatinTable = std::array<std::uint8_t, kEndOfLatin - kFirstLatin>;

// The code page 437 code of each character from U+0080 to U+02FF; 0 for
// none (no character there has code 0).
const LatinTable& LatinCodes() {
    static const LatinTable codes = [] {
        LatinTable c{};
        for (char32_t ch = kFirstLatin; ch < kEndOfLatin; ++ch)
            c[ch - kFirstLatin] = cp437::FromUnicode(ch).value_or(0);
        return c;
    }();
    return codes;
}

// Values go in pieces of this many bytes, tested and copied at once.
constexpr std::size_t kPiece = 16;

// How many of the kPiece bytes at `at` are printable ASCII other than
// `stop`, before the first that is not.
std::size_t PlainBytes(const char* at, char stop) {
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Bytes from 0x80 are negative as signed bytes: below 0x20 with the controls.
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(x, _mm_set1_epi8(0x20)),
                                                    _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F))),
                                       _mm_cmpeq_epi8(x, _mm_set1_epi8(stop)));
    const auto marks = static_cast<unsigned>(_mm_movemask_epi8(stops));
    return marks == 0 ? kPiece : static_cast<std::size_t>(std::countr_zero(marks));
#else
    for (std::size_t half = 0; half < kPiece; half += 8) {
        const std::uint64_t word = byte_words::LoadFirstLow(at + half);
        const std::uint64_t marks = byte_words::NotPrintableAscii(word) |
                                    byte_words::Zeros(word ^ byte_words::Spread(stop));
        if (marks != 0) return half + byte_words::BytesBefore(marks);
    }
    return kPiece;
#endif
}

// One value's codes into its field: whole pieces while they are plain,
// then a character at a time. Each step is false when the value is not
// plain or does not fit its field.
class Value {
  public:
    Value(const char*& at, const char* end, std::uint8_t* out, std::size_t width)
        : at_(at), end_(end), out_(out), width_(width) {}

    // Pieces of printable ASCII other than `stop`, up to the first byte that
    // is not one, or to the last piece the bytes read hold.
    bool Pieces(char stop) {
        while (end_ - at_ >= static_cast<std::ptrdiff_t>(kPiece)) {
            const std::size_t plain = PlainBytes(at_, stop);
            std::memcpy(out_ + n_, at_, kPiece);
            n_ += plain;
            at_ += plain;
            if (n_ > width_) return false;
            if (plain < kPiece) break;
        }
        return true;
    }
    // One character: printable ASCII, or a letter below U+0300 that code
    // page 437 has, as its code.
    bool Character() {
        const auto first = static_cast<std::uint8_t>(*at_);
        if (static_cast<std::uint8_t>(first - 0x20) < 0x5F) {
            ++at_;
            return Put(first);
        }
        if (first < 0xC2 || first > 0xCB || end_ - at_ < 2) return false;
        const auto second = static_cast<std::uint8_t>(at_[1]);
        if ((second & 0xC0) != 0x80) return false;
        const auto ch = static_cast<char32_t>(((first & 0x1F) << 6) | (second & 0x3F));
        const std::uint8_t code = LatinCodes()[ch - kFirstLatin];
        if (code == 0) return false;
        at_ += 2;
        return Put(code);
    }
    bool Put(std::uint8_t code) {
        out_[n_++] = code;
        return n_ <= width_;
    }
    bool Empty() const { return n_ == 0; }
    // Blanks to the field's end, a piece at a time: what lies past the field
    // is written again after.
    void Blank() {
        static constexpr char kBlanks[kPiece + 1] = "                ";
        for (std::size_t i = n_; i < width_; i += kPiece) std::memcpy(out_ + i, kBlanks, kPiece);
    }

  private:
    const char*& at_;
    const char* end_;
    std::uint8_t* out_;
    std::size_t width_;
    std::size_t n_ = 0;
};

}  // namespace

std::size_t ReadPlainCardRow(std::string_view ahead, char delimiter, std::uint8_t* card) {
    const char* at = ahead.data();
    const char* const end = at + ahead.size();
    if (at == end || *at == '\r' || *at == '\n') return 0;  // empty lines are the reader's
    // The card is made here, with room past its end, so that a value and its
    // blanks go in whole pieces over what comes after them, which is
    // written later.
    std::uint8_t made[kRecordSize + kPiece];
    bool anyText = false;  // a row of only delimiters is passed over, not a card
    std::size_t field = 0;
    for (;; ++field) {
        if (field == kFieldCount) return 0;  // more values than fields
        Value value(at, end, made + kFieldOffsets[field],
                    static_cast<std::size_t>(kFieldWidths[field]));
        if (at < end && *at == '"') {
            anyText = true;
            ++at;
            for (;;) {
                if (!value.Pieces('"')) return 0;
                if (end - at < 2) return 0;  // a doubled quote is told only by what follows
                if (*at != '"') {
                    if (!value.Character()) return 0;
                } else if (at[1] == '"') {
                    at += 2;
                    if (!value.Put('"')) return 0;
                } else {
                    ++at;  // the closing quote
                    break;
                }
            }
        } else {
            for (;;) {
                if (!value.Pieces(delimiter)) return 0;
                if (at == end) return 0;
                if (*at == delimiter || *at == '\r' || *at == '\n') break;
                if (!value.Character()) return 0;
            }
            anyText = anyText || !value.Empty();
        }
        value.Blank();
        if (at == end) return 0;
        if (*at == delimiter) {
            ++at;
            continue;
        }
        if (*at == '\n') {
            ++at;
            break;
        }
        // After a lone CR, what comes next must be seen to be no LF.
        if (*at != '\r' || end - at < 2) return 0;  // or text after a closing quote
        at += at[1] == '\n' ? 2 : 1;
        break;
    }
    if (!anyText && field > 0) return 0;
    const auto filled = static_cast<std::size_t>(kFieldOffsets[field] + kFieldWidths[field]);
    std::memcpy(card, made, filled);
    std::memset(card + filled, ' ', kRecordSize - filled);
    return static_cast<std::size_t>(at - ahead.data());
}

}  // namespace tabulon::cli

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

// One character of a value that is not plain ASCII: a letter below U+0300
// that code page 437 has, as its code. False for any other.
bool PutLatin(const char*& at, const char* end, std::uint8_t* out, std::size_t& n) {
    const auto first = static_cast<std::uint8_t>(*at);
    if (first < 0xC2 || first > 0xCB || end - at < 2) return false;
    const auto second = static_cast<std::uint8_t>(at[1]);
    if ((second & 0xC0) != 0x80) return false;
    const auto ch = static_cast<char32_t>(((first & 0x1F) << 6) | (second & 0x3F));
    const std::uint8_t code = LatinCodes()[ch - kFirstLatin];
    if (code == 0) return false;
    out[n++] = code;
    at += 2;
    return true;
}

// Blanks from `from` to the field's end, a piece at a time: what lies past
// the field is written again after.
void BlankFrom(std::uint8_t* from, std::size_t count) {
    static constexpr char kBlanks[kPiece + 1] = "                ";
    for (std::size_t i = 0; i < count; i += kPiece) std::memcpy(from + i, kBlanks, kPiece);
}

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
        std::uint8_t* const out = made + kFieldOffsets[field];
        const auto width = static_cast<std::size_t>(kFieldWidths[field]);
        std::size_t n = 0;
        if (at < end && *at == '"') {
            anyText = true;
            ++at;
            for (;;) {
                if (end - at >= static_cast<std::ptrdiff_t>(kPiece)) {
                    const std::size_t plain = PlainBytes(at, '"');
                    std::memcpy(out + n, at, kPiece);
                    n += plain;
                    at += plain;
                    if (n > width) return 0;
                    if (plain == kPiece) continue;
                }
                if (end - at < 2) return 0;  // a doubled quote is told only by what follows
                if (*at == '"') {
                    if (at[1] != '"') {
                        ++at;  // the closing quote
                        break;
                    }
                    out[n++] = '"';
                    at += 2;
                } else if (static_cast<std::uint8_t>(*at - 0x20) < 0x5F) {
                    out[n++] = static_cast<std::uint8_t>(*at++);  // near the end of what is read
                } else if (!PutLatin(at, end, out, n)) {
                    return 0;
                }
                if (n > width) return 0;
            }
        } else {
            for (;;) {
                if (end - at >= static_cast<std::ptrdiff_t>(kPiece)) {
                    const std::size_t plain = PlainBytes(at, delimiter);
                    std::memcpy(out + n, at, kPiece);
                    n += plain;
                    at += plain;
                    if (n > width) return 0;
                    if (plain == kPiece) continue;
                }
                if (at == end) return 0;
                if (*at == delimiter || *at == '\r' || *at == '\n') break;
                if (static_cast<std::uint8_t>(*at - 0x20) < 0x5F) {
                    out[n++] = static_cast<std::uint8_t>(*at++);
                } else if (!PutLatin(at, end, out, n)) {
                    return 0;
                }
                if (n > width) return 0;
            }
            anyText = anyText || n > 0;
        }
        BlankFrom(out + n, width - n);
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

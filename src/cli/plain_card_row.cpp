#include "cli/plain_card_row.hpp"

#include <array>
#include <cstring>

#include "base/byte_words.hpp"
#include "base/cp437.hpp"
#include "store/card_record.hpp"

namespace tabulon::cli {
namespace {

// Below U+0300 a character needs no composing (see the value coder); from
// U+0080 its UTF-8 form is two bytes, the first 0xC2 to 0xCB.
constexpr char32_t kFirstLatin = 0x80;
constexpr char32_t kEndOfLatin = 0x300;

// The code page 437 code of each character from U+0080 to U+02FF; 0 for
// none (no character there has code 0).
const std::array<std::uint8_t, kEndOfLatin - kFirstLatin>& LatinCodes() {
    static const auto codes = [] {
        std::array<std::uint8_t, kEndOfLatin - kFirstLatin> c{};
        for (char32_t ch = kFirstLatin; ch < kEndOfLatin; ++ch)
            c[ch - kFirstLatin] = cp437::FromUnicode(ch).value_or(0);
        return c;
    }();
    return codes;
}

// One value's codes into its field, eight plain bytes at a time.
class FieldWriter {
  public:
    FieldWriter(const char*& at, const char* end, std::uint8_t* out, std::size_t width)
        : at_(at), end_(end), out_(out), width_(width) {}

    // Copies the run of printable ASCII that holds neither `a` nor `b`, as
    // far as the field has room; stops at the first other byte.
    void CopyPlain(char a, char b) {
        while (end_ - at_ >= 8) {
            const std::uint64_t word = byte_words::LoadFirstLow(at_);
            const std::uint64_t stops = byte_words::NotPrintableAscii(word) |
                                        byte_words::Zeros(word ^ byte_words::Spread(a)) |
                                        byte_words::Zeros(word ^ byte_words::Spread(b));
            const std::size_t plain = stops == 0 ? 8 : byte_words::BytesBefore(stops);
            if (n_ + plain > width_) return;  // the bytes one at a time find its end
            // Whole words where there is room: what lies past the run is
            // written over next, by a code or by the blanks.
            if (n_ + 8 <= width_)
                std::memcpy(out_ + n_, at_, 8);
            else
                std::memcpy(out_ + n_, at_, plain);
            n_ += plain;
            at_ += plain;
            if (plain < 8) return;
        }
    }
    // One character; false when it is not plain or the field is full.
    bool Put(const std::array<std::uint8_t, kEndOfLatin - kFirstLatin>& latin) {
        if (n_ == width_) return false;
        const auto first = static_cast<std::uint8_t>(*at_);
        if (first >= 0x20 && first < 0x7F) {
            out_[n_++] = first;
            ++at_;
            return true;
        }
        if (first < 0xC2 || first > 0xCB || end_ - at_ < 2) return false;
        const auto second = static_cast<std::uint8_t>(at_[1]);
        if ((second & 0xC0) != 0x80) return false;
        const char32_t ch = static_cast<char32_t>(((first & 0x1F) << 6) | (second & 0x3F));
        const std::uint8_t code = latin[ch - kFirstLatin];
        if (code == 0) return false;
        out_[n_++] = code;
        at_ += 2;
        return true;
    }
    void PutQuote() { out_[n_++] = '"'; }
    bool Full() const { return n_ == width_; }
    bool Empty() const { return n_ == 0; }
    void Blank() { std::memset(out_ + n_, ' ', width_ - n_); }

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
    const auto& latin = LatinCodes();
    bool anyText = false;  // a row of only delimiters is passed over, not a card
    std::size_t field = 0;
    for (;; ++field) {
        if (field == kFieldCount) return 0;  // more values than fields
        FieldWriter value(at, end, card + kFieldOffsets[field],
                          static_cast<std::size_t>(kFieldWidths[field]));
        if (at < end && *at == '"') {
            anyText = true;
            ++at;
            for (;;) {
                value.CopyPlain('"', '"');
                if (end - at < 2) return 0;  // a doubled quote is told only by what follows
                if (*at != '"') {
                    if (!value.Put(latin)) return 0;
                } else if (at[1] == '"') {
                    if (value.Full()) return 0;
                    value.PutQuote();
                    at += 2;
                } else {
                    ++at;  // the closing quote
                    break;
                }
            }
        } else {
            for (;;) {
                value.CopyPlain(delimiter, delimiter);
                if (at == end) return 0;
                if (*at == delimiter || *at == '\r' || *at == '\n') break;
                if (!value.Put(latin)) return 0;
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
    for (std::size_t k = field + 1; k < kFieldCount; ++k)
        std::memset(card + kFieldOffsets[k], ' ', static_cast<std::size_t>(kFieldWidths[k]));
    return static_cast<std::size_t>(at - ahead.data());
}

}  // namespace tabulon::cli

/*
 * Turns the counter into its line of text and reads it back. Parsing pulls bytes through a small
 * buffer, skips leading blanks, takes an optional sign and the digits, and looks one byte past
 * them to see that the number ends there. The string form feeds the same parser.
 */
#include "store/counter_text.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/run_error.hpp"
#include "store/card_store.hpp"

namespace tabulon {
namespace {

// The input a block at a time, a byte at a time.
class ByteReader {
  public:
    explicit ByteReader(const CounterInput& input) : input_(input) {}

    int Next() {  // -1 at end of file
        if (pos_ == len_) {
            len_ = input_(buf_, sizeof buf_);
            pos_ = 0;
            if (len_ == 0) return -1;
        }
        return buf_[pos_++];
    }

  private:
    // Only referred to: the input must outlive the reader.
    const CounterInput& input_;
    std::uint8_t buf_[512];
    std::size_t len_ = 0;
    std::size_t pos_ = 0;
};

bool IsBlankOrLineEnd(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool EndsItem(int c) {
    return c < 0 || c == ',' || IsBlankOrLineEnd(c);
}

}  // namespace

std::string CounterLine(std::int16_t value) {
    // Widened to int before negating, since 32768 does not fit in 16 bits.
    const int magnitude = value < 0 ? -static_cast<int>(value) : value;
    return std::string(1, value < 0 ? '-' : ' ') + std::to_string(magnitude) + " \r\n";
}

std::int16_t ParseCounter(const CounterInput& input) {
    ByteReader in(input);
    int c = in.Next();
    while (IsBlankOrLineEnd(c)) c = in.Next();
    if (c < 0) Raise(code::kInputPastEnd, kCounterFile, "empty, not a number");

    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = in.Next();
    }
    long value = 0;
    int digits = 0;
    for (; c >= '0' && c <= '9'; c = in.Next(), ++digits) {
        // The value stops at 327689 at most (32768 * 10 + 9); further digits are consumed but not
        // added.
        if (value <= 32768) value = value * 10 + (c - '0');  // enough to tell overflow
    }
    // So "12,5" gives 12, while "12.5" and a lone "-" are refused.
    if (digits == 0 || !EndsItem(c)) Raise(code::kTypeMismatch, kCounterFile, "not a number");
    if (negative) value = -value;
    if (value < INT16_MIN || value > INT16_MAX)
        Raise(code::kOverflow, kCounterFile, "a number past the card numbers' range");
    return static_cast<std::int16_t>(value);
}

std::int16_t ParseCounter(std::string_view text) {
    // Captured by reference so that each call goes on from the rest.
    return ParseCounter([&text](std::uint8_t* buf, std::size_t n) {
        const std::size_t got = std::min(n, text.size());
        std::memcpy(buf, text.data(), got);
        text.remove_prefix(got);
        return got;
    });
}

}  // namespace tabulon

#pragma once
// The steps that read a plain CSV row into a card (plain_card_row.hpp), over
// a Scan that finds where a run of plain bytes stops and copies it. The
// portable scan and the wide one (wide_vectors.hpp) each make their own copy
// of these steps, compiled for the processors they run on: everything here
// is local to the file that includes it (the wide one includes it where its
// code is made for the wide vectors, after every header it needs).
//
// A Scan is made on the row's bytes and its delimiter, and gives
//   Next(at, quoted): the first byte from `at` on that is not printable
//     ASCII, or is the quote (in a quoted value) or the delimiter (in
//     another); the size of the bytes when there is none;
//   Copy(to, at, n): n bytes from `at` on to `to`, writing at most kSlack
//     bytes past them;
//   Blank(to, n): n blanks at `to`, the same way.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cli/plain_card_row.hpp"
#include "store/card_record.hpp"
#include "store/card_sink.hpp"

namespace tabulon::cli {
namespace {

// One value's codes into its field, each step false when the value is not
// plain or does not fit.
template <class Scan>
class PlainValue {
  public:
    PlainValue(Scan& scan, std::uint8_t* out, std::size_t width)
        : scan_(scan), out_(out), width_(width) {}

    // The plain run from `at` to `stop`.
    bool Run(std::size_t at, std::size_t stop) {
        const std::size_t n = stop - at;
        if (n > width_ - n_) return false;
        scan_.Copy(out_ + n_, at, n);
        n_ += n;
        return true;
    }
    // The letter whose UTF-8 form starts at `at`, as its code; moves `at`
    // past it.
    bool Letter(const char* bytes, std::size_t size, std::size_t& at, const LatinTable& codes) {
        const auto first = static_cast<std::uint8_t>(bytes[at]);
        if (first < 0xC2 || first > 0xCB || size - at < 2) return false;
        const auto second = static_cast<std::uint8_t>(bytes[at + 1]);
        if ((second & 0xC0) != 0x80) return false;
        const std::uint8_t code = codes[(((first & 0x1Fu) << 6) | (second & 0x3Fu)) - 0x80];
        if (code == 0) return false;
        at += 2;
        return Put(code);
    }
    bool Put(std::uint8_t code) {
        if (n_ == width_) return false;
        out_[n_++] = code;
        return true;
    }
    bool Empty() const { return n_ == 0; }
    // Blanks to the field's end; what lies past it is written again after.
    void Blank() { scan_.Blank(out_ + n_, width_ - n_); }

  private:
    Scan& scan_;
    std::uint8_t* out_;
    std::size_t width_;
    std::size_t n_ = 0;
};

// Reads the row at the start of `bytes` into the card; returns the bytes it
// took, or 0 when the row is not plain.
template <class Scan>
std::size_t ReadPlainRow(std::string_view bytes, char delimiter, std::uint8_t* card) {
    const char* const row = bytes.data();
    const std::size_t size = bytes.size();
    if (size == 0 || row[0] == '\r' || row[0] == '\n') return 0;  // empty lines are the reader's
    Scan scan(row, size, delimiter);
    const LatinTable& codes = LatinCodes();
    // A value and its blanks go in whole, over what comes after them, which
    // is written later: the card has room past its end.
    static_assert(Scan::kSlack <= kCardSlack);
    bool anyText = false;  // a row of only delimiters is passed over, not a card
    std::size_t at = 0;
    std::size_t field = 0;
    for (;; ++field) {
        if (field == kFieldCount) return 0;  // more values than fields
        PlainValue<Scan> value(scan, card + kFieldOffsets[field],
                               static_cast<std::size_t>(kFieldWidths[field]));
        if (at < size && row[at] == '"') {
            anyText = true;
            ++at;
            for (;;) {
                const std::size_t stop = scan.Next(at, true);
                if (!value.Run(at, stop)) return 0;
                at = stop;
                if (size - at < 2) return 0;  // a doubled quote is told only by what follows
                if (row[at] != '"') {
                    if (!value.Letter(row, size, at, codes)) return 0;
                } else if (row[at + 1] == '"') {
                    at += 2;
                    if (!value.Put('"')) return 0;
                } else {
                    ++at;  // the closing quote
                    break;
                }
            }
        } else {
            for (;;) {
                const std::size_t stop = scan.Next(at, false);
                if (!value.Run(at, stop)) return 0;
                at = stop;
                if (at == size) return 0;
                if (row[at] == delimiter || row[at] == '\r' || row[at] == '\n') break;
                if (!value.Letter(row, size, at, codes)) return 0;
            }
            anyText = anyText || !value.Empty();
        }
        value.Blank();
        if (at == size) return 0;
        if (row[at] == delimiter) {
            ++at;
            continue;
        }
        if (row[at] == '\n') {
            ++at;
            break;
        }
        // After a lone CR, what comes next must be seen to be no LF.
        if (row[at] != '\r' || size - at < 2) return 0;  // or text after a closing quote
        at += row[at + 1] == '\n' ? 2 : 1;
        break;
    }
    if (!anyText && field > 0) return 0;
    while (++field < kFieldCount)  // the fields the row has no value for
        scan.Blank(card + kFieldOffsets[field], static_cast<std::size_t>(kFieldWidths[field]));
    return at;
}

}  // namespace
}  // namespace tabulon::cli

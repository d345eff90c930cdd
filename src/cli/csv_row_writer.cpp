#include "cli/csv_row_writer.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/byte_words.hpp"
#include "cli/card_csv.hpp"

namespace tabulon::cli {
namespace {

// The most digits a number has, and the bytes a write may touch past those
// it keeps: a run is copied in blocks.
constexpr std::size_t kNumberDigits = 10;
constexpr std::size_t kSlack = 64;

static_assert(kFieldOffsets.back() / 64 + 1 < kCardMaskWords, "every field's bits in two words");
static_assert(*std::max_element(kFieldWidths.begin(), kFieldWidths.end()) < 64);

// The mask's bits from byte `offset` of the card on, from bit 0.
std::uint64_t From(const std::array<std::uint64_t, kCardMaskWords>& mask, std::size_t offset) {
    const std::size_t word = offset / 64;
    const std::size_t shift = offset % 64;
    // The next word shifted in two steps, since a shift by 64 is undefined.
    return (mask[word] >> shift) | ((mask[word + 1] << 1) << (63 - shift));
}

// `n` bytes copied whole: where `readable` bytes allow it, thirty-two at
// once (most values are shorter), then sixteen at a time.
char* CopyRun(char* to, const char* from, std::size_t n, std::size_t readable) {
    if (n + 31 <= readable) {
        std::memcpy(to, from, 32);
        for (std::size_t i = 32; i < n; i += 16) std::memcpy(to + i, from + i, 16);
    } else {
        std::memcpy(to, from, n);
    }
    return to + n;
}

}  // namespace

bool CsvRowWriter::Fits(const TransferOptions& o) {
    return o.format != FileFormat::Vcard && o.format != FileFormat::Mutt && o.encoding.empty() &&
           !o.quoteAll && static_cast<unsigned char>(o.delimiter.value_or(',')) < 0x80;
}

CsvRowWriter::CsvRowWriter(char delimiter, std::span<const int> fields, bool numbers, VectorWay way)
    : delimiter_(delimiter), numbers_(numbers), wide_(Wide(way)), forms_(Utf8Forms().data()) {
    // Every code at most three bytes of UTF-8 (a quote is two), in quotes.
    room_ = kNumberDigits + 3 + fields.size() + 2 + 2 + kSlack;
    for (const int k : fields) {
        const auto offset = static_cast<std::size_t>(CardRecord::Offset(k));
        const auto width = static_cast<std::size_t>(CardRecord::Width(k));
        places_.push_back({offset, kRecordSize - offset, (std::uint64_t{1} << width) - 1});
        room_ += 3 * width + 2;
    }
    everyField_ = std::equal(fields.begin(), fields.end(), kAllFields.begin(), kAllFields.end());
}

char* CsvRowWriter::Write(char* to, const CardRecord& card, int number) const {
    if (numbers_) {
        to = WriteNumber(to, number);
        *to++ = delimiter_;
    }
    char* const start = to;
#if defined(TABULON_WIDE_VECTORS)
    if (wide_ && everyField_)
        to = WriteWideCard(to, card, delimiter_, forms_);
    else if (wide_)
        to = WriteWideValues(to, card, places_, delimiter_, forms_);
    else
#endif
        to = WriteValues(to, card);
    // Only delimiters would read back as no row: the first value is "".
    const std::size_t delimiters = places_.empty() ? 0 : places_.size() - 1;
    if (static_cast<std::size_t>(to - start) == delimiters) {
        start[0] = '"';
        start[1] = '"';
        std::memset(start + 2, delimiter_, delimiters);
        to = start + 2 + delimiters;
    }
    *to++ = '\r';
    *to++ = '\n';
    return to;
}

char* CsvRowWriter::WriteValues(char* to, const CardRecord& card) const {
    const CardByteMasks masks = MasksOf(card, delimiter_);
    const char* const bytes = reinterpret_cast<const char*>(card.bytes.data());
    for (const ValuePlace& p : places_) {
        if (&p != places_.data()) *to++ = delimiter_;
        const std::uint64_t kept = From(masks.kept, p.offset) & p.width;
        const std::size_t end =
            kept == 0 ? 0 : 64 - static_cast<std::size_t>(std::countl_zero(kept));
        const std::uint64_t stops = From(masks.stops, p.offset) & ((std::uint64_t{1} << end) - 1);
        if (stops == 0)
            to = CopyRun(to, bytes + p.offset, end, p.readable);
        else
            to = WriteStopped(to, bytes + p.offset, end, p.readable, stops);
    }
    return to;
}

char* CsvRowWriter::WriteStopped(char* to, const char* value, std::size_t end, std::size_t readable,
                                 std::uint64_t stops) const {
    char* const start = to;
    std::size_t at = 0;
    for (std::uint64_t left = stops; left != 0; left &= left - 1) {
        const auto stop = static_cast<std::size_t>(std::countr_zero(left));
        to = CopyRun(to, value + at, stop - at, readable - at);
        const auto code = static_cast<std::uint8_t>(value[stop]);
        // The delimiter or a quote; or code 0, written as a blank, which a
        // blank delimiter would split.
        if (byte_words::PrintableAscii(code) || (code == 0 && delimiter_ == ' '))
            return WriteQuoted(start, value, end, readable, stops);
        std::memcpy(to, forms_[code].bytes, 4);
        to += forms_[code].length;
        at = stop + 1;
    }
    return CopyRun(to, value + at, end - at, readable - at);
}

char* CsvRowWriter::WriteQuoted(char* to, const char* value, std::size_t end, std::size_t readable,
                                std::uint64_t stops) const {
    *to++ = '"';
    std::size_t at = 0;
    for (std::uint64_t left = stops; left != 0; left &= left - 1) {
        const auto stop = static_cast<std::size_t>(std::countr_zero(left));
        to = CopyRun(to, value + at, stop - at, readable - at);
        const auto code = static_cast<std::uint8_t>(value[stop]);
        if (code == '"') {
            *to++ = '"';  // doubled
            *to++ = '"';
        } else if (byte_words::PrintableAscii(code)) {
            *to++ = static_cast<char>(code);  // the delimiter, inside the quotes
        } else {
            std::memcpy(to, forms_[code].bytes, 4);
            to += forms_[code].length;
        }
        at = stop + 1;
    }
    to = CopyRun(to, value + at, end - at, readable - at);
    *to++ = '"';
    return to;
}

char* CsvRowWriter::WriteNumber(char* to, int number) const {
    char digits[kNumberDigits];
    std::size_t n = 0;
    for (auto v = static_cast<unsigned>(number); n == 0 || v != 0; v /= 10)
        digits[n++] = static_cast<char>('0' + v % 10);
    const bool quoted = std::memchr(digits, delimiter_, n) != nullptr;
    if (quoted) *to++ = '"';
    while (n > 0) *to++ = digits[--n];
    if (quoted) *to++ = '"';
    return to;
}

}  // namespace tabulon::cli

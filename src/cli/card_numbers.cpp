/*
 * Parses a card number or range from a word and expands ranges into a sorted list. CardNumber()
 * keeps both ends within the limit, and NumbersOf() relies on that when it uses them as indexes.
 */
#include "cli/card_numbers.hpp"

#include "store/card_record.hpp"

namespace tabulon::cli {
namespace {

std::optional<int> CardNumber(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    int n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
        // Checked after each digit, so that a long run of digits is refused before n can overflow.
        if (n > kMaxRecordNumber) return std::nullopt;
    }
    if (n == 0) return std::nullopt;
    return n;
}

}  // namespace

std::optional<CardRange> ParseCardRange(std::string_view word) {
    const std::size_t dash = word.find('-');
    // Without a dash this takes the whole word; for "5-" the second half is empty, which
    // CardNumber() refuses.
    const auto first = CardNumber(word.substr(0, dash));
    if (dash == std::string_view::npos) {
        if (!first) return std::nullopt;
        return CardRange{*first, *first};
    }
    const auto last = CardNumber(word.substr(dash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    return CardRange{*first, *last};
}

std::vector<int> NumbersOf(const std::vector<CardRange>& ranges) {
    // One mark per number, however many times the ranges cover it.
    std::vector<bool> marked(static_cast<std::size_t>(kMaxRecordNumber) + 1);
    for (const CardRange& r : ranges)
        for (int n = r.first; n <= r.last; ++n) marked[static_cast<std::size_t>(n)] = true;
    std::vector<int> numbers;
    for (int n = 1; n <= kMaxRecordNumber; ++n)
        if (marked[static_cast<std::size_t>(n)]) numbers.push_back(n);
    return numbers;
}

}  // namespace tabulon::cli

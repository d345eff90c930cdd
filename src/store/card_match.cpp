/*
 * Searches the leading 233 bytes of a record as one run of text, then drops matches that cross
 * from one field into the next. The constructor works out how far the key may move for each byte
 * value, and Matches walks the record by those steps, upper-casing bytes as it compares them.
 * RecordMatches builds a search for a single use.
 */
#include "store/card_match.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/upper_case.hpp"

namespace tabulon {
namespace {

// The searched fields are the leading bytes of a record.
constexpr int kSearchedBytes = CardRecord::Offset(kSearchedFields + 1);

// For each byte of the searched bytes, where its field ends.
constexpr std::array<std::uint8_t, kSearchedBytes> FieldEnds() {
    std::array<std::uint8_t, kSearchedBytes> ends{};
    for (int field = 1; field <= kSearchedFields; ++field) {
        const int end = CardRecord::Offset(field) + CardRecord::Width(field);
        // Field 2 covers bytes 25 to 49, so each of them gets 50; the largest end, 233, still fits
        // a byte.
        for (int i = CardRecord::Offset(field); i < end; ++i)
            ends[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(end);
    }
    return ends;
}

constexpr std::array<std::uint8_t, kSearchedBytes> kFieldEnds = FieldEnds();
constexpr int kWidestField =
    *std::max_element(kFieldWidths.begin(), kFieldWidths.begin() + kSearchedFields);

}  // namespace

CardSearch::CardSearch(std::string_view upperKey) : key_(upperKey) {
    // The steps stay 0 for these keys, which would hold the search in place forever, so Matches
    // must answer them before its loop.
    if (key_.empty() || key_.size() > static_cast<std::size_t>(kWidestField)) return;
    const auto& upper = UpperCaseTable();
    const std::size_t last = key_.size() - 1;
    for (int b = 0; b < 256; ++b) {
        std::size_t skip = key_.size();
        // The key's last byte is left out, as its step would be 0. For ANNA, N gives 1 (the later
        // N wins), A gives 3 and other bytes 4.
        for (std::size_t j = 0; j < last; ++j)
            if (static_cast<char>(upper[static_cast<std::size_t>(b)]) == key_[j]) skip = last - j;
        skip_[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(skip);
    }
}

bool CardSearch::Matches(const CardRecord& record) const {
    if (key_.empty()) return true;
    if (key_.size() > static_cast<std::size_t>(kWidestField)) return false;
    const auto& upper = UpperCaseTable();
    const std::uint8_t* text = record.bytes.data();
    const auto* key = reinterpret_cast<const std::uint8_t*>(key_.data());
    const std::size_t m = key_.size();
    for (std::size_t at = 0; at + m <= kSearchedBytes; at += skip_[text[at + m - 1]]) {
        std::size_t j = m;
        while (j > 0 && upper[text[at + j - 1]] == key[j - 1]) --j;
        // Only a match inside one field counts.
        if (j == 0 && at + m <= kFieldEnds[at]) return true;
    }
    return false;
}

bool RecordMatches(const CardRecord& record, std::string_view upperKey) {
    return CardSearch(upperKey).Matches(record);
}

}  // namespace tabulon

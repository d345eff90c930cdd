#pragma once
// Cards as CSV: the header row of titles and one row per card, as export
// writes them (card_csv_reader.hpp reads them back).

#include <array>
#include <span>
#include <string>
#include <vector>

#include "store/card_record.hpp"
#include "store/field_titles.hpp"

namespace tabulon::cli {

// Every field's number, 1 to kFieldCount, in order.
inline constexpr std::array<int, kFieldCount> kAllFields = [] {
    std::array<int, kFieldCount> fields{};
    for (int k = 1; k <= kFieldCount; ++k) fields[static_cast<std::size_t>(k - 1)] = k;
    return fields;
}();

// The titles as the header row names them: without their trailing blanks,
// "Field N" for an empty one.
std::vector<std::string> HeaderNames(const FieldTitles& titles);
// "Field N": a header row's name for field N without a title.
std::string EmptyTitleName(int field);

// The header row and a card's row, of the given fields (numbers from 1) in
// their order; with quoteAll every value in quotes.
void AppendHeaderRow(std::string& out, const FieldTitles& titles, char delimiter,
                     std::span<const int> fields = kAllFields, bool quoteAll = false);
void AppendCardRow(std::string& out, const CardRecord& card, char delimiter,
                   std::span<const int> fields = kAllFields, bool quoteAll = false);

}  // namespace tabulon::cli

/*
 * Copies single fields out of and into a card's bytes; field indexes the offset and width tables
 * directly, so it must be 1 to 13.
 */
#include "store/card_record.hpp"

#include <algorithm>

namespace tabulon {

std::string CardRecord::Field(int field) const {
    const auto* first = bytes.data() + Offset(field);
    return std::string(first, first + Width(field));
}

void CardRecord::SetField(int field, std::string_view value) {
    const std::string fitted = Fit(value, Width(field));
    std::copy(fitted.begin(), fitted.end(), bytes.begin() + Offset(field));
}

}  // namespace tabulon

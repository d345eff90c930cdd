/*
 * Reads and writes one fixed-width title inside the packed byte array; titles count from 1, so
 * title 3 occupies bytes 28 to 41.
 */
#include "store/field_titles.hpp"

#include <algorithm>

namespace tabulon {

std::string FieldTitles::Title(int i) const {
    const auto* first = bytes.data() + (i - 1) * kTitleWidth;
    return std::string(first, first + kTitleWidth);
}

void FieldTitles::SetTitle(int i, std::string_view value) {
    const std::string fitted = Fit(value, kTitleWidth);
    std::copy(fitted.begin(), fitted.end(), bytes.begin() + (i - 1) * kTitleWidth);
}

}  // namespace tabulon

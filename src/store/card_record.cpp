#include "store/card_record.hpp"

#include <algorithm>

namespace tabulon {

std::string Fit(std::string_view value, int width) {
    std::string out(value.substr(0, static_cast<std::size_t>(width)));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

int CardRecord::Offset(int field) {
    int offset = 0;
    for (int i = 1; i < field; ++i) offset += Width(i);
    return offset;
}

std::string CardRecord::Field(int field) const {
    const auto* first = bytes.data() + Offset(field);
    return std::string(first, first + Width(field));
}

void CardRecord::SetField(int field, std::string_view value) {
    const std::string fitted = Fit(value, Width(field));
    std::copy(fitted.begin(), fitted.end(), bytes.begin() + Offset(field));
}

}  // namespace tabulon

#include "store/card_match.hpp"

#include <cstdint>
#include <cstring>

#include "base/upper_case.hpp"

namespace tabulon {
namespace {

// The searched fields are the leading bytes of a record.
constexpr int kSearchedBytes = CardRecord::Offset(kSearchedFields + 1);

}  // namespace

bool RecordMatches(const CardRecord& record, std::string_view upperKey) {
    std::uint8_t upper[kSearchedBytes];
    std::memcpy(upper, record.bytes.data(), kSearchedBytes);
    UpperCaseInPlace(upper, kSearchedBytes);
    const std::string_view all(reinterpret_cast<const char*>(upper), kSearchedBytes);
    int offset = 0;
    for (int field = 1; field <= kSearchedFields; ++field) {
        const int width = CardRecord::Width(field);
        if (upperKey.size() <= static_cast<std::size_t>(width) &&
            all.substr(offset, width).find(upperKey) != std::string_view::npos)
            return true;
        offset += width;
    }
    return false;
}

}  // namespace tabulon

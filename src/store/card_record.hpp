#pragma once
// One card: 283 bytes, thirteen blank-filled text fields with no separators.
// The fit rule: a stored value is cut at its field's width or blank-filled to it.

#include <array>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>

#include "base/fit.hpp"

namespace tabulon {

inline constexpr int kFieldCount = 13;
inline constexpr int kRecordSize = 283;
inline constexpr std::array<int, kFieldCount> kFieldWidths{25, 25, 15, 25, 20, 20, 20,
                                                           25, 25, 3,  10, 20, 50};
inline constexpr int kMaxRecordNumber = 32767;
static_assert(std::accumulate(kFieldWidths.begin(), kFieldWidths.end(), 0) == kRecordSize);

// Where each field starts, summed once: import and export look it up for
// every value.
inline constexpr std::array<int, kFieldCount> kFieldOffsets = [] {
    std::array<int, kFieldCount> offsets{};
    for (int i = 1; i < kFieldCount; ++i) offsets[i] = offsets[i - 1] + kFieldWidths[i - 1];
    return offsets;
}();

struct CardRecord {
    std::array<std::uint8_t, kRecordSize> bytes{};  // code 0 where nothing was written

    // field 1..13
    static constexpr int Offset(int field) { return kFieldOffsets[field - 1]; }
    static constexpr int Width(int field) { return kFieldWidths[field - 1]; }

    // Field i at its full width, fill blanks and code 0 included.
    std::string Field(int field) const;
    void SetField(int field, std::string_view value);
    bool operator==(const CardRecord&) const = default;
};
static_assert(sizeof(CardRecord) == kRecordSize);

}  // namespace tabulon

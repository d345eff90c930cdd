#pragma once
// One card: 283 bytes, thirteen blank-filled text fields with no separators.
// The fit rule: a stored value is cut at its field's width or blank-filled to it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fit.hpp"

namespace tabulon {

inline constexpr int kFieldCount = 13;
inline constexpr int kRecordSize = 283;
inline constexpr std::array<int, kFieldCount> kFieldWidths{25, 25, 15, 25, 20, 20, 20,
                                                           25, 25, 3,  10, 20, 50};
inline constexpr int kMaxRecordNumber = 32767;

struct CardRecord {
    std::array<std::uint8_t, kRecordSize> bytes{};  // code 0 where nothing was written

    static int Offset(int field);  // field 1..13
    static int Width(int field) { return kFieldWidths[field - 1]; }

    // Field i at its full width, fill blanks and code 0 included.
    std::string Field(int field) const;
    void SetField(int field, std::string_view value);
    bool operator==(const CardRecord&) const = default;
};

}  // namespace tabulon

#pragma once
// The thirteen field titles: 14 characters each, one 182-byte record.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/card_record.hpp"

namespace tabulon {

inline constexpr int kTitleWidth = 14;
inline constexpr int kTitlesSize = kTitleWidth * kFieldCount;  // 182

struct FieldTitles {
    std::array<std::uint8_t, kTitlesSize> bytes{};

    std::string Title(int i) const;  // 1..13, all 14 characters
    void SetTitle(int i, std::string_view value);
    bool operator==(const FieldTitles&) const = default;
};

}  // namespace tabulon

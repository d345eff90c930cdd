#pragma once
// A number with its noun, as the command line's messages count things:
// "1 card", "2 cards".

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon::cli {

inline std::string Counted(std::int64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

inline std::string Cards(std::int64_t n) {
    return Counted(n, "card", "cards");
}

}  // namespace tabulon::cli

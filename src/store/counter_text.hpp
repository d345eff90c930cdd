#pragma once
// The whole content of the counter file for a value: a blank or "-", the
// digits, a blank, CR LF (" 12 \r\n" for 12).

#include <cstdint>
#include <string>

namespace tabulon {

inline std::string CounterFileText(std::int16_t value) {
    const int magnitude = value < 0 ? -static_cast<int>(value) : value;
    return std::string(1, value < 0 ? '-' : ' ') + std::to_string(magnitude) + " \r\n";
}

}  // namespace tabulon

/*
 * Folds bytes to upper case through one 256-entry table computed at compile time. The string form
 * copies its input and folds the copy in place, and the other forms read the same table, so they
 * agree on every byte.
 */
#include "base/upper_case.hpp"

#include <array>
#include <utility>

namespace tabulon {
namespace {

// Lower form -> upper form. 98, A6 and A7 have no upper letter of their own in
// code page 850 and map to the plain Y, A and O.
constexpr std::pair<std::uint8_t, std::uint8_t> kNationalPairs[] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
    {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
    {0x97, 0xEB}, {0x98, 0x59}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0},
    {0xA3, 0xE9}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xC6, 0xC7}, {0xE4, 0xE5},
    {0xE7, 0xE8}, {0xEC, 0xED},
};

constexpr std::array<std::uint8_t, 256> MakeTable() {
    std::array<std::uint8_t, 256> table{};
    // Each byte first maps to itself, so that digits, signs and letters without a pair pass
    // through unchanged; the two loops below then overwrite the lower-case entries, such as 0x71
    // to 0x51 and 0x81 to 0x9A.
    for (int b = 0; b < 256; ++b) table[b] = static_cast<std::uint8_t>(b);
    for (int b = 'a'; b <= 'z'; ++b) table[b] = static_cast<std::uint8_t>(b - 'a' + 'A');
    for (auto [lower, upper] : kNationalPairs) table[lower] = upper;
    return table;
}

constexpr std::array<std::uint8_t, 256> kUpper = MakeTable();

}  // namespace

std::uint8_t UpperCase(std::uint8_t byte) {
    return kUpper[byte];
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    // As unsigned bytes, values from 0x80 up index the table at 128 to 255 even where char is
    // signed.
    UpperCaseInPlace(reinterpret_cast<std::uint8_t*>(out.data()), out.size());
    return out;
}

const std::array<std::uint8_t, 256>& UpperCaseTable() {
    return kUpper;
}

void UpperCaseInPlace(std::uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) bytes[i] = kUpper[bytes[i]];
}

}  // namespace tabulon

#pragma once
// Eight bytes of text tested at once, for the loops that read or write
// every byte of every card (import and export): whether a word holds only
// printable ASCII, only padding, or a given byte.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tabulon::byte_words {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighs = 0x8080808080808080u;

inline std::uint64_t Load(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

inline bool HasZero(std::uint64_t word) {
    return ((word - kOnes) & ~word & kHighs) != 0;
}

inline bool HasByte(std::uint64_t word, char byte) {
    return HasZero(word ^ (kOnes * static_cast<std::uint8_t>(byte)));
}

inline constexpr std::uint64_t Spread(char byte) {
    return kOnes * static_cast<std::uint8_t>(byte);
}

// The high bit of each zero byte; above the first zero a byte may be marked
// falsely (the borrow runs on), so only the lowest mark is exact.
inline std::uint64_t Zeros(std::uint64_t word) {
    return (word - kOnes) & ~word & kHighs;
}

// One byte from 0x20 to 0x7E, which stands for itself in ASCII, code page
// 437 and UTF-8 alike.
inline constexpr bool PrintableAscii(std::uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F;
}

// The high bit of each byte below 0x20 or from 0x7F up, the lowest mark
// exact as with Zeros.
inline std::uint64_t NotPrintableAscii(std::uint64_t word) {
    return ((word - kOnes * 0x20) | word | (word + kOnes)) & kHighs;
}

// Eight bytes with the first in the lowest place whatever the machine's
// order, so that the lowest mark is that of the first byte to stop at.
inline std::uint64_t LoadFirstLow(const char* at) {
    const std::uint64_t word = Load(at);
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(word);
    return word;
}

// How many bytes of a word from LoadFirstLow come before its first mark.
inline std::size_t BytesBefore(std::uint64_t marks) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

// Every byte from 0x20 to 0x7E.
inline bool AllPrintableAscii(std::uint64_t word) {
    const bool control = ((word - kOnes * 0x20) & ~word & kHighs) != 0;
    return !control && (word & kHighs) == 0 && !HasByte(word, '\x7F');
}

// Every byte a space or a NUL, the only bytes that 0xDF clears.
inline bool AllPadding(std::uint64_t word) {
    return (word & 0xDFDFDFDFDFDFDFDFu) == 0;
}

}  // namespace tabulon::byte_words

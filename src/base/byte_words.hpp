#pragma once
// Eight bytes of text tested at once, for the loops that read or write
// every byte of every card (import and export): whether a word holds only
// printable ASCII, only padding, or a given byte.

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

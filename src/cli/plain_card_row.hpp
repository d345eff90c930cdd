#pragma once
// The common row of a CSV file read straight into a card, in one pass over
// its bytes: import's quick way through the rows most files are made of.
// A row is plain when it lies on one line, whole in the bytes given, and
// holds at most thirteen values, quoted or not, each short enough for its
// field and made of printable ASCII and letters below U+0300 that code page
// 437 has (no composing, no transliteration, nothing to refuse or cut).
// Any other row is left to the general reader, which gives the same card
// for a plain one: the quick way is only ever a shortcut.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tabulon::cli {

// Reads the row at the start of `ahead` into the 283 bytes at `card` (each
// field its codes, then blanks); returns the bytes it took, its line end
// included, or 0 when the row is not plain (then `card` holds nothing of
// use). delimiter: printable ASCII or a tab.
std::size_t ReadPlainCardRow(std::string_view ahead, char delimiter, std::uint8_t* card);

}  // namespace tabulon::cli

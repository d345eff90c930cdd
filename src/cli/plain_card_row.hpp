#pragma once
// The common row of a CSV file read straight into a card, in one pass over
// its bytes: import's quick way through the rows most files are made of.
// A row is plain when it lies on one line, whole in the bytes given, and
// holds at most thirteen values, quoted or not, each short enough for its
// field and made of printable ASCII and letters below U+0300 that code page
// 437 has (no composing, no transliteration, nothing to refuse or cut).
// Any other row is left to the general reader, which gives the same card
// for a plain one: the quick way is only ever a shortcut.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/wide_vectors.hpp"

namespace tabulon::cli {

// Reads the row at the start of `ahead` into the 283 bytes at `card` (each
// field its codes, then blanks), writing over as many as kCardSlack bytes
// past them (card_sink.hpp); returns the bytes it took, its line end
// included, or 0 when the row is not plain (then `card` holds nothing of
// use). delimiter: printable ASCII or a tab.
std::size_t ReadPlainCardRow(std::string_view ahead, char delimiter, std::uint8_t* card,
                             VectorWay way = VectorWay::Best);

// What the two ways share (plain_row_steps.hpp): the code page 437 code of
// each character from U+0080 to U+02FF, made once, 0 for none (no character
// there has code 0). Below U+0300 a character needs no composing (see the
// value coder); from U+0080 its UTF-8 form is two bytes, the first 0xC2 to
// 0xCB.
using LatinTable = std::array<std::uint8_t, 0x300 - 0x80>;
const LatinTable& LatinCodes();
// The wide way; only where HasWideVectors().
std::size_t ReadWidePlainRow(std::string_view ahead, char delimiter, std::uint8_t* card);

}  // namespace tabulon::cli

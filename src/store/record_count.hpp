#pragma once
// How many cards a record file of some length holds, by the program's two
// counts: the whole cards (rounded down), which the screens' numbers and
// the counter go by, and the numbered cards (rounded to the nearest), which
// FIND, PRINT, SORT and export go through, so that a partial last card of
// half a card or more counts, its missing bytes code 0. Card numbers are
// 16-bit: a card past 32767 has none and is never gone through.

#include <algorithm>
#include <cstdint>

#include "store/card_record.hpp"

namespace tabulon {

struct RecordCount {
    int whole = 0;
    int numbered = 0;               // may pass 32767 in a file not made by the program
    std::int64_t partialBytes = 0;  // of a partial last card, 0 when there is none

    // The cards that are gone through: the numbered ones up to 32767.
    int readable() const { return std::min(numbered, kMaxRecordNumber); }
    bool tooMany() const { return numbered > kMaxRecordNumber; }
    // The partial last card counts as a card of its own.
    bool partialNumbered() const { return numbered > whole; }
};

RecordCount CountRecords(std::int64_t length);

}  // namespace tabulon

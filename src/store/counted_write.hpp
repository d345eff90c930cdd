#pragma once
// Records stored together with the counter file that numbers them, for ADD
// RECORD and any other writer that appends cards.
//
// The order makes a failure that is reported store nothing, so that trying
// again stores the cards once, and makes a crash at any moment leave the
// counter at or behind the records, which ADD handles by appending after the
// last record:
//   1. the new counter is prepared beside the counter file and synced;
//   2. the records are written and synced (a failing write is taken back);
//   3. the new counter is renamed into place and the directory synced.
// When step 3 fails the records are taken back; when only its directory sync
// failed, the old counter is put back first, and the records are taken back
// only once it is. Whatever else fails then, the counter is never ahead of
// the records.

#include <cstdint>
#include <span>

#include "store/card_record.hpp"
#include "store/card_store.hpp"

namespace tabulon {

// Writes `records` into the record slot from record number `first` on, and
// moves the counter file from `oldCounter` (what it holds now) to `newCounter`.
void WriteCountedRecords(CardStore& store, Slot slot, int first,
                         std::span<const CardRecord> records, std::int16_t oldCounter,
                         std::int16_t newCounter);

}  // namespace tabulon

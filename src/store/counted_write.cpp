/*
 * Stores a run of cards and moves the counter to match, undoing the finished steps when a later
 * one fails. The undo helpers turn a RunError of their own into false, so the handlers rethrow the
 * failure that started it.
 */
#include "store/counted_write.hpp"

#include "base/run_error.hpp"

namespace tabulon {
namespace {

// The steps taken after a failure: each reports whether it was done, since
// the failure being handled is the one to raise.
bool TakeBack(CardStore& store, Slot slot, const Overwritten& written) {
    try {
        store.TakeBack(slot, written);
        return true;
    } catch (const RunError&) {
        return false;
    }
}

// Commits without a directory sync, so true means the old value is back under the counter's name,
// not that the rename is durable.
bool PutCounterBack(CardStore& store, std::int16_t value) {
    try {
        store.PrepareCounter(value);
        store.CommitCounter();
        return true;
    } catch (const RunError&) {
        return false;
    }
}

}  // namespace

void WriteCountedRecords(CardStore& store, Slot slot, int first,
                         std::span<const CardRecord> records, std::int16_t oldCounter,
                         std::int16_t newCounter) {
    // The last number is first - 1 + count: 3 records from 5 end at 7.
    if (first < 1 || records.empty() ||
        first - 1 + static_cast<long>(records.size()) > kMaxRecordNumber)
        Raise(code::kIllegalFunctionCall);
    store.PrepareCounter(newCounter);
    Overwritten written;
    try {
        written = store.WriteRaw(slot, static_cast<long>(first - 1) * kRecordSize, records.data(),
                                 records.size() * kRecordSize);
    } catch (...) {
        store.DiscardCounter();
        throw;
    }
    try {
        store.CommitCounter();
    } catch (...) {
        TakeBack(store, slot, written);
        throw;
    }
    try {
        store.SyncDirectory();
    } catch (...) {
        if (PutCounterBack(store, oldCounter)) TakeBack(store, slot, written);
        throw;
    }
}

}  // namespace tabulon

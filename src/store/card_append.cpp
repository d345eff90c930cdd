#include "store/card_append.hpp"

#include <vector>

#include "store/counted_write.hpp"
#include "store/leftovers.hpp"

namespace tabulon {
namespace {

// SORT's work file matters only beside a record file without cards.
std::int64_t SortWorkLength(CardStore& store, std::int64_t recordLength) {
    if (CountRecords(recordLength).numbered > 0 || !store.IsRegularFile(kWorkFile)) return 0;
    store.OpenRecords(Slot::Second, kWorkFile, kRecordSize, Access::Read);
    const std::int64_t length = store.Length(Slot::Second);
    store.Close(Slot::Second);
    return length;
}

}  // namespace

AppendPlan PrepareAppend(CardStore& store, int cards) {
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    AppendState state;
    state.recordLength = store.Length(Slot::Records);
    // Read beside any stored bytes even when it seems to be missing, so
    // that its absence raises 53, file not found.
    if (state.recordLength > 0 || store.Exists(kCounterFile)) {
        store.OpenTextForReading(Slot::Second, kCounterFile);
        state.counter = store.ReadCounter(Slot::Second);
        store.Close(Slot::Second);
    }
    state.sortWorkLength = SortWorkLength(store, state.recordLength);
    const AppendPlan plan = PlanAppend(state);
    RequireAppendable(plan, cards);
    if (!state.counter) store.ReplaceCounter(0);
    return plan;
}

void AppendCards(CardStore& store, const AppendPlan& plan, std::span<const CardRecord> cards) {
    std::vector<CardRecord> records;
    int from = plan.first;
    if (plan.completesPartial()) {
        // Read back with its missing bytes as code 0, as every reader shows it.
        from = plan.first - 1;
        records.push_back(store.ReadRecord(Slot::Records, from));
    }
    records.insert(records.end(), cards.begin(), cards.end());
    const int last = plan.first - 1 + static_cast<int>(cards.size());
    WriteCountedRecords(store, Slot::Records, from, records, plan.counter,
                        static_cast<std::int16_t>(last));
}

}  // namespace tabulon

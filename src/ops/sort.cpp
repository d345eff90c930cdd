// SORT: the record file reordered by the second field. The cards are sorted in
// memory and written once to the work file, which then replaces the record
// file by rename(2): at every moment one complete copy of the cards is called
// "zapis.dat".

#include <cstdint>
#include <utility>
#include <vector>

#include "base/cp437.hpp"
#include "base/large_block.hpp"
#include "base/run_error.hpp"
#include "console/boxes.hpp"
#include "ops/operations.hpp"
#include "ops/sort_order.hpp"
#include "store/leftovers.hpp"
#include "store/numbered_cards.hpp"

namespace tabulon {
namespace {

using namespace cp437;

// Drawn in the colours the menu leaves set.
void DrawSortBox(Console& c) {
    c.SetCursor(15, 18);
    c.WriteText(FrameLine(kDoubleTopLeft, 20, kDoubleHoriz, kDoubleTopRight));
    c.EndLine();
    c.SetCursor(16, 18);
    c.WriteText(Glyph(kDoubleVert) + Blanks(6) + "Sorting..." + Blanks(4) + Glyph(kDoubleVert));
    c.EndLine();
    c.SetCursor(17, 18);
    c.WriteText(Glyph(kDoubleVert) + Blanks(2) + "It may take time  " + Glyph(kDoubleVert));
    c.EndLine();
    c.SetCursor(18, 18);
    c.WriteText(FrameLine(kDoubleBottomLeft, 20, kDoubleHoriz, kDoubleBottomRight));
    c.EndLine();
}

std::int64_t LengthOf(CardStore& store, Slot slot, const char* name) {
    store.OpenRecords(slot, name, kRecordSize);
    const std::int64_t length = store.Length(slot);
    store.Close(slot);
    return length;
}

// Card numbers are 16-bit: a file of more cards was not made by the program,
// and sorting it would move cards to numbers no screen reaches.
void RefuseUnnumberable(std::int64_t length) {
    if (CountRecords(length).tooMany()) Raise(code::kOverflow);
}

// A work file left by an interrupted sort is stale, unless it is the only
// copy of the cards: then it takes the record file's place. Only a regular
// file can be that copy; anything else at the name (a link, a FIFO) is
// removed like a stale one.
void SettleLeftoverWorkFile(CardStore& store) {
    if (!store.Exists(kWorkFile)) return;
    const int records = store.Exists(kRecordFile)
                            ? CountRecords(LengthOf(store, Slot::Records, kRecordFile)).numbered
                            : 0;
    if (records == 0 && store.IsRegularFile(kWorkFile)) {
        const std::int64_t length = LengthOf(store, Slot::Second, kWorkFile);
        if (SortWorkFileIsOnlyCopy(records, length)) {
            RefuseUnnumberable(length);
            store.Rename(kWorkFile, kRecordFile);
            return;
        }
    }
    store.Delete(kWorkFile);
}

// The record file's cards in one block of memory, and their order by name.
struct SortedCards {
    explicit SortedCards(std::size_t n) : count(n), bytes(n * kRecordSize) {}
    std::size_t count;
    LargeBlock bytes;
    std::vector<std::uint32_t> places;
};

// Every numbered card (see numbered_cards.hpp), read a run at a time, and
// each run's keys taken while it is still in the processor's cache, so the
// 9 MB of a full file are gone over once. Reads from slot 1, open on the
// record file, and closes it.
SortedCards ReadAllRecords(CardStore& store) {
    constexpr int kRun = 512;  // 141 KiB
    NumberedCards records(store, Slot::Records, kRun);
    if (records.count().tooMany()) Raise(code::kOverflow);
    SortedCards cards(static_cast<std::size_t>(records.count().readable()));
    NameOrder order(cards.count);
    std::uint8_t* run = cards.bytes.data();
    while (const int n = records.NextInto(run)) {
        const std::size_t bytes = static_cast<std::size_t>(n) * kRecordSize;
        order.Add({run, bytes});
        run += bytes;
    }
    store.Close(Slot::Records);
    cards.places = order.Places();
    return cards;
}

// Best effort after a failure: the record file is still the old one.
void DiscardWorkFile(CardStore& store) {
    try {
        store.Close(Slot::Second);
    } catch (...) {
    }
    try {
        if (store.Exists(kWorkFile)) store.Delete(kWorkFile);
    } catch (...) {
    }
}

void ReplaceRecordFile(CardStore& store, const SortedCards& records) {
    try {
        store.CreateRecords(Slot::Second, kWorkFile, kRecordSize);
        // One write, synced once, for the whole file.
        if (records.count > 0)
            store.WriteRaw(Slot::Second, 0, records.bytes.data(), records.count * kRecordSize);
        store.Close(Slot::Second);
        store.Rename(kWorkFile, kRecordFile);
    } catch (...) {
        DiscardWorkFile(store);
        throw;
    }
}

}  // namespace

void SortRecords(Session& s) {
    s.store.Close(Slot::Records);
    s.store.Close(Slot::Second);
    if (s.store.Exists(kRecordFile))
        RefuseUnnumberable(LengthOf(s.store, Slot::Records, kRecordFile));
    SettleLeftoverWorkFile(s.store);
    // The box comes once the record file is open: one that cannot be opened
    // shows the ProblemBox on the main screen alone.
    s.store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    DrawSortBox(s.console);
    s.console.Present();
    SortedCards cards = ReadAllRecords(s.store);
    PutInOrder({cards.bytes.data(), cards.count * kRecordSize}, std::move(cards.places));
    // Written from scratch: no work file is left at this point.
    ReplaceRecordFile(s.store, cards);
}

}  // namespace tabulon

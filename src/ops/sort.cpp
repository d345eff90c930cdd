// SORT: the record file reordered by the second field. The cards are sorted in
// memory and written once to the work file, which then replaces the record
// file by rename(2): at every moment one complete copy of the cards is called
// "zapis.dat".

#include "ops/sort.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/cp437.hpp"
#include "base/run_error.hpp"
#include "console/boxes.hpp"
#include "ops/operations.hpp"

namespace tabulon {
namespace {

constexpr int kKeyOffset = CardRecord::Offset(2);
constexpr int kKeyWidth = CardRecord::Width(2);

using namespace cp437;

// Drawn in the colours the menu leaves set.
void DrawSortBox(Console& c) {
    c.SetCursor(15, 18);
    c.WriteText(FrameLine(kDoubleTopLeft, 20, kDoubleHoriz, kDoubleTopRight), true);
    c.SetCursor(16, 18);
    c.WriteText(Glyph(kDoubleVert) + Blanks(6) + "Sorting..." + Blanks(4) + Glyph(kDoubleVert),
                true);
    c.SetCursor(17, 18);
    c.WriteText(Glyph(kDoubleVert) + Blanks(2) + "It may take time  " + Glyph(kDoubleVert), true);
    c.SetCursor(18, 18);
    c.WriteText(FrameLine(kDoubleBottomLeft, 20, kDoubleHoriz, kDoubleBottomRight), true);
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
    if (CountRoundedToNearest(length) > kMaxRecordNumber) Raise(code::kOverflow);
}

// A work file left by an interrupted sort is stale, unless the record file is
// missing or empty beside it: then it is the only copy of the cards and takes
// the record file's place. Only a regular file can be that copy; anything
// else at the name (a link, a FIFO) is removed like a stale one.
void SettleLeftoverWorkFile(CardStore& store) {
    if (!store.Exists(kWorkFile)) return;
    const bool noRecords = !store.Exists(kRecordFile) ||
                           CountRoundedToNearest(LengthOf(store, Slot::Records, kRecordFile)) == 0;
    if (noRecords && store.IsRegularFile(kWorkFile)) {
        const std::int64_t length = LengthOf(store, Slot::Counter, kWorkFile);
        if (CountRoundedToNearest(length) > 0) {
            RefuseUnnumberable(length);
            store.Rename(kWorkFile, kRecordFile);
            return;
        }
    }
    store.Delete(kWorkFile);
}

// Every record the loops of the program count: a partial last record of 142
// bytes or more comes with its missing bytes 0, a shorter one is left out.
std::vector<CardRecord> ReadAllRecords(CardStore& store) {
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    const std::int64_t length = store.Length(Slot::Records);
    std::vector<CardRecord> records(CountRoundedToNearest(length));
    const std::int64_t bytes =
        std::min<std::int64_t>(length, static_cast<std::int64_t>(records.size()) * kRecordSize);
    if (bytes > 0) store.ReadRaw(Slot::Records, 0, records.data(), static_cast<std::size_t>(bytes));
    store.Close(Slot::Records);
    return records;
}

// Best effort after a failure: the record file is still the old one.
void DiscardWorkFile(CardStore& store) {
    try {
        store.Close(Slot::Counter);
    } catch (...) {
    }
    try {
        if (store.Exists(kWorkFile)) store.Delete(kWorkFile);
    } catch (...) {
    }
}

void ReplaceRecordFile(CardStore& store, const std::vector<CardRecord>& records) {
    try {
        store.CreateRecords(Slot::Counter, kWorkFile, kRecordSize);
        // One write, synced once, for the whole file.
        if (!records.empty())
            store.WriteRaw(Slot::Counter, 0, records.data(), records.size() * kRecordSize);
        store.Close(Slot::Counter);
        store.Rename(kWorkFile, kRecordFile);
    } catch (...) {
        DiscardWorkFile(store);
        throw;
    }
}

}  // namespace

void SortByName(std::vector<CardRecord>& records) {
    // The 25 key bytes as three big-endian words and a last byte, beside the
    // record's place: the sort then compares small values held together
    // instead of reaching into 283-byte records, and the place breaks ties,
    // which keeps records with equal keys in their order.
    struct Key {
        std::uint64_t word[3];
        std::uint32_t last;
        std::uint32_t place;
    };
    static_assert(kKeyWidth == 3 * 8 + 1, "the key is three words and one byte");
    const std::size_t count = records.size();
    std::vector<Key> keys(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* key = records[i].bytes.data() + kKeyOffset;
        for (int w = 0; w < 3; ++w) {
            std::uint64_t word;
            std::memcpy(&word, key + 8 * w, 8);
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap64(word);
            keys[i].word[w] = word;
        }
        keys[i].last = key[24];
        keys[i].place = static_cast<std::uint32_t>(i);
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        for (int w = 0; w < 3; ++w)
            if (a.word[w] != b.word[w]) return a.word[w] < b.word[w];
        if (a.last != b.last) return a.last < b.last;
        return a.place < b.place;
    });

    // Moved into place cycle by cycle, so no second copy of the file is made.
    // Slot i receives the record that was at keys[i].place.
    std::vector<bool> done(count, false);
    for (std::size_t start = 0; start < count; ++start) {
        if (done[start] || keys[start].place == start) continue;
        const CardRecord first = records[start];
        std::size_t to = start;
        for (;;) {
            done[to] = true;
            const std::size_t from = keys[to].place;
            if (from == start) break;
            records[to] = records[from];
            to = from;
        }
        records[to] = first;
    }
}

void SortRecords(Session& s) {
    s.store.Close(Slot::Records);
    s.store.Close(Slot::Counter);
    DrawSortBox(s.console);
    s.console.Present();

    if (s.store.Exists(kRecordFile))
        RefuseUnnumberable(LengthOf(s.store, Slot::Records, kRecordFile));
    SettleLeftoverWorkFile(s.store);
    std::vector<CardRecord> records = ReadAllRecords(s.store);
    SortByName(records);
    // Written from scratch: no work file is left at this point.
    ReplaceRecordFile(s.store, records);
}

}  // namespace tabulon

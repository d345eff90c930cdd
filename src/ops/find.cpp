// FIND RECORD: one line of search text, then every card holding it in one of
// its first twelve fields, regardless of case, shown one at a time.

#include "ops/find.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "base/run_error.hpp"
#include "base/upper_case.hpp"
#include "card_screens/card_view.hpp"
#include "console/boxes.hpp"
#include "console/colours.hpp"
#include "console/read_line.hpp"
#include "console/shaded_background.hpp"
#include "ops/operations.hpp"
#include "store/title_file.hpp"

namespace tabulon {
namespace {

constexpr int kBoxFg = pc::kBlack;  // the search box
constexpr int kBoxBg = pc::kLightGrey;
constexpr int kValueFg = pc::kRed;  // the question, the not-found line
constexpr int kCounterColumn = 60;

// The searched fields are the leading bytes of a record.
constexpr int kSearchedBytes = CardRecord::Offset(kSearchedFields + 1);

using namespace cp437;

// Reads the record file ahead in large batches. Bytes past the end of the
// file read as 0, so a partial last record comes with a zero tail.
class RecordBatches {
  public:
    RecordBatches(CardStore& store, std::int64_t length) : store_(store), length_(length) {}

    const CardRecord& Get(int n) {
        if (n < first_ || n >= first_ + static_cast<int>(batch_.size())) Load(n);
        return batch_[n - first_];
    }

  private:
    static constexpr int kBatch = 1024;

    void Load(int n) {
        first_ = n;
        batch_.assign(kBatch, CardRecord{});
        const std::int64_t offset = static_cast<std::int64_t>(n - 1) * kRecordSize;
        const std::int64_t wanted = static_cast<std::int64_t>(kBatch) * kRecordSize;
        const std::int64_t available = std::min(wanted, length_ - offset);
        if (available > 0)
            store_.ReadRaw(Slot::Records, static_cast<long>(offset), batch_.data(),
                           static_cast<std::size_t>(available));
    }

    CardStore& store_;
    std::int64_t length_;
    int first_ = 0;
    std::vector<CardRecord> batch_;
};

void DrawSearchBox(Console& c) {
    c.SetColours(kBoxFg, kBoxBg);
    c.WriteAt(2, 5, FrameLine(kDoubleTopLeft, 70, kDoubleHoriz, kDoubleTopRight));
    c.WriteAt(3, 5, Glyph(kDoubleVert) + Blanks(70) + Glyph(kDoubleVert));
    c.WriteAt(4, 5, FrameLine(kDoubleBottomLeft, 70, kDoubleHoriz, kDoubleBottomRight));
}

// "Find next match (Y/N)?" until Y or N; any other key gets the alert.
bool AskFindNext(Console& c) {
    for (;;) {
        c.SetCursor(22, 29);
        c.SetColours(kValueFg, kBoxBg);
        c.WriteText("Find next match (Y/N)?");
        c.EndLine();
        const int key = c.WaitKey();
        if (key == 'Y' || key == 'y') return true;
        if (key == 'N' || key == 'n') return false;
        c.Alert();
    }
}

}  // namespace

namespace {

// For each byte of the searched bytes, where its field ends.
constexpr std::array<std::uint8_t, kSearchedBytes> FieldEnds() {
    std::array<std::uint8_t, kSearchedBytes> ends{};
    for (int field = 1; field <= kSearchedFields; ++field) {
        const int end = CardRecord::Offset(field) + CardRecord::Width(field);
        for (int i = CardRecord::Offset(field); i < end; ++i)
            ends[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(end);
    }
    return ends;
}

constexpr std::array<std::uint8_t, kSearchedBytes> kFieldEnds = FieldEnds();
constexpr int kWidestField =
    *std::max_element(kFieldWidths.begin(), kFieldWidths.begin() + kSearchedFields);

}  // namespace

CardSearch::CardSearch(std::string_view upperKey) : key_(upperKey) {
    if (key_.empty() || key_.size() > static_cast<std::size_t>(kWidestField)) return;
    const auto& upper = UpperCaseTable();
    const std::size_t last = key_.size() - 1;
    for (int b = 0; b < 256; ++b) {
        std::size_t skip = key_.size();
        for (std::size_t j = 0; j < last; ++j)
            if (static_cast<char>(upper[static_cast<std::size_t>(b)]) == key_[j]) skip = last - j;
        skip_[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(skip);
    }
}

bool CardSearch::Matches(const CardRecord& record) const {
    if (key_.empty()) return true;
    if (key_.size() > static_cast<std::size_t>(kWidestField)) return false;
    const auto& upper = UpperCaseTable();
    const std::uint8_t* text = record.bytes.data();
    const auto* key = reinterpret_cast<const std::uint8_t*>(key_.data());
    const std::size_t m = key_.size();
    for (std::size_t at = 0; at + m <= kSearchedBytes; at += skip_[text[at + m - 1]]) {
        std::size_t j = m;
        while (j > 0 && upper[text[at + j - 1]] == key[j - 1]) --j;
        // Only a match inside one field counts.
        if (j == 0 && at + m <= kFieldEnds[at]) return true;
    }
    return false;
}

bool RecordMatches(const CardRecord& record, std::string_view upperKey) {
    return CardSearch(upperKey).Matches(record);
}

void FindRecord(Session& s) {
    Console& c = s.console;
    s.store.Close(Slot::Records);
    s.store.OpenRecords(Slot::Records, kRecordFile, kRecordSize, Access::Read);

    c.SetCursor(1, 1, CursorVisibility::Hidden);
    PaintShadedBackground(c);
    DrawSearchBox(c);
    c.SetCursor(3, 15);
    const std::string key = UpperCase(ReadLine(c, "Enter search string: "));
    c.SetCursor(10, 35);
    c.WriteText("Searching...");
    c.EndLine();
    c.Present();

    const std::int64_t length = s.store.Length(Slot::Records);
    const int total = CountRoundedToNearest(length);
    const int last = std::min(total, kMaxRecordNumber);
    const int countShown = CountRoundedDown(length);
    RecordBatches records(s.store, length);
    const CardSearch search(key);
    for (int n = 1; n <= last; ++n) {
        const CardRecord& record = records.Get(n);
        if (!search.Matches(record)) continue;
        DrawCardView(c, ReadFieldTitles(s.store), record, n, countShown, kCounterColumn);
        if (!AskFindNext(c)) {
            s.store.Close(Slot::Records);
            return;
        }
    }
    // Record numbers are 16-bit: a card past 32767 cannot be numbered, and
    // "not found" would hide that it was never searched.
    if (total > last) Raise(code::kOverflow);

    c.SetCursor(24, 25);
    c.SetColours(kValueFg, kBoxBg);
    c.Alert();
    c.WriteText("MATCH NOT FOUND. Press any key.");
    c.WaitKey();
    s.store.Close(Slot::Records);
}

}  // namespace tabulon

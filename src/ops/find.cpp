// FIND RECORD: one line of search text, then every card holding it in one of
// its first twelve fields, regardless of case, shown one at a time.

#include "ops/find.hpp"

#include <algorithm>
#include <cstring>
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

bool RecordMatches(const CardRecord& record, std::string_view upperKey) {
    std::uint8_t upper[kSearchedBytes];
    std::memcpy(upper, record.bytes.data(), kSearchedBytes);
    UpperCaseInPlace(upper, kSearchedBytes);
    const std::string_view all(reinterpret_cast<const char*>(upper), kSearchedBytes);
    int offset = 0;
    for (int field = 1; field <= kSearchedFields; ++field) {
        const int width = CardRecord::Width(field);
        if (upperKey.size() <= static_cast<std::size_t>(width) &&
            all.substr(offset, width).find(upperKey) != std::string_view::npos)
            return true;
        offset += width;
    }
    return false;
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
    for (int n = 1; n <= last; ++n) {
        const CardRecord& record = records.Get(n);
        if (!RecordMatches(record, key)) continue;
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

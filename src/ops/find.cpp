// FIND RECORD: one line of search text, then every card holding it in one of
// its first twelve fields, regardless of case, shown one at a time.

#include <string>

#include "base/cp437.hpp"
#include "base/run_error.hpp"
#include "base/upper_case.hpp"
#include "card_screens/card_view.hpp"
#include "console/boxes.hpp"
#include "console/colours.hpp"
#include "console/read_line.hpp"
#include "console/shaded_background.hpp"
#include "ops/operations.hpp"
#include "store/card_match.hpp"
#include "store/numbered_cards.hpp"
#include "store/title_file.hpp"

namespace tabulon {
namespace {

constexpr int kBoxFg = pc::kBlack;  // the search box
constexpr int kBoxBg = pc::kLightGrey;
constexpr int kValueFg = pc::kRed;  // the question, the not-found line
constexpr int kCounterColumn = 60;
constexpr int kBatch = 1024;  // cards read at a time

using namespace cp437;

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

    NumberedCards cards(s.store, Slot::Records, kBatch);
    const CardSearch search(key);
    for (auto batch = cards.Next(); !batch.empty(); batch = cards.Next()) {
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (!search.Matches(batch[i])) continue;
            const int n = cards.first() + static_cast<int>(i);
            DrawCardView(c, ReadFieldTitles(s.store), batch[i], n, cards.count().whole,
                         kCounterColumn);
            if (!AskFindNext(c)) {
                s.store.Close(Slot::Records);
                return;
            }
        }
    }
    // Record numbers are 16-bit: a card past 32767 cannot be numbered, and
    // "not found" would hide that it was never searched.
    if (cards.count().tooMany()) Raise(code::kOverflow);

    c.SetCursor(24, 25);
    c.SetColours(kValueFg, kBoxBg);
    c.Alert();
    c.WriteText("MATCH NOT FOUND. Press any key.");
    c.WaitKey();
    s.store.Close(Slot::Records);
}

}  // namespace tabulon

// BROWSE/EDIT: a window of thirteen card numbers with their names, paged
// through by number, and the record view of one card, from which E hands the
// card to the record edit and D deletes it.
//
// The list is a window on numbers, not on the cards that exist: it runs past
// the last card, showing numbers with empty names. Only E and D check the
// number against the record file.

#include <algorithm>

#include "base/cp437.hpp"
#include "card_screens/card_view.hpp"
#include "console/boxes.hpp"
#include "console/colours.hpp"
#include "console/message_box.hpp"
#include "console/shaded_background.hpp"
#include "ops/operations.hpp"
#include "store/card_removal.hpp"
#include "store/title_file.hpp"

namespace tabulon {
namespace {

using namespace cp437;

constexpr int kLines = 13;  // records per page; paging moves by as many
// Card numbers are 16-bit, so the page position stops where the last line
// shows 32767: Down there and PgDn there beep, and PgDn from closer than a
// page away stops at it.
constexpr int kLastPage = kMaxRecordNumber - kLines;

namespace list {
constexpr int kBackFg = pc::kBlue;  // the cleared area and the numbers
constexpr int kBackBg = pc::kCyan;
constexpr int kFrameFg = pc::kRed;
constexpr int kBoxFg = pc::kBlack;  // the list box and the key help
constexpr int kNameFg = pc::kBlack;
constexpr int kNameBg = pc::kBrown;
constexpr int kHighlightFg = pc::kRed;
constexpr int kHighlightBg = pc::kLightGrey;
constexpr int kNumberColumn = 25;
constexpr int kBoxColumn = 32;
constexpr int kNameColumn = 33;
constexpr int kNameWidth = 25;
constexpr int kBoxTop = 6;  // line k is on row kBoxTop + k
}  // namespace list

namespace view {
constexpr int kKeyHelpFg = pc::kRed;  // also END OF FILE
constexpr int kKeyHelpBg = pc::kLightGrey;
constexpr int kCounterColumn = 50;
constexpr int kKeyHelpRow = 23;
// "<D> DELETE" centred between "<ESC> BACK" (columns 10 to 19) and "<E>
// EDIT" (from column 64).
constexpr int kDeleteColumn = 20 + (64 - 20 - 10) / 2;
constexpr const char* kDeletePrompt = "Delete this card ?";
}  // namespace view

int RecordCount(CardStore& store) {
    return CountRoundedDown(store.Length(Slot::Records));
}

void DrawOuterFrame(Console& c) {
    c.SetColours(list::kFrameFg, list::kBackBg);
    constexpr int inner = kColumns - 2;
    c.WriteAt(1, 1, FrameLine(kDoubleTopLeft, inner, kDoubleHoriz, kDoubleTopRight));
    for (int row = 2; row < kRows; ++row) {
        c.WriteAt(row, 1, Glyph(kDoubleVert));
        c.WriteAt(row, kColumns, Glyph(kDoubleVert));
    }
    c.WriteAt(kRows, 1, FrameLine(kDoubleBottomLeft, inner, kDoubleHoriz, kDoubleBottomRight));
}

void DrawListBox(Console& c) {
    c.SetColours(list::kBoxFg, list::kBackBg);
    c.WriteAt(list::kBoxTop, list::kBoxColumn,
              FrameLine(kTopLeft, list::kNameWidth, kHoriz, kTopRight));
    for (int k = 1; k <= kLines; ++k) {
        c.WriteAt(list::kBoxTop + k, list::kBoxColumn, Glyph(kVert));
        c.WriteAt(list::kBoxTop + k, list::kNameColumn + list::kNameWidth, Glyph(kVert));
    }
    c.WriteAt(list::kBoxTop + kLines + 1, list::kBoxColumn,
              FrameLine(kBottomLeft, list::kNameWidth, kHoriz, kBottomRight));
}

// Each drawing reopens the record file, so it shows what the file holds now.
void DrawList(Session& s, int line) {
    Console& c = s.console;
    CardStore& store = s.store;
    const int page = s.browsePage;
    store.Close(Slot::Records);
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize, Access::Read);
    for (int k = 1; k <= kLines; ++k) {
        const CardRecord card = store.ReadRecord(Slot::Records, page + k);
        c.SetColours(list::kNameFg, list::kNameBg);
        c.WriteAt(list::kBoxTop + k, list::kNameColumn, card.Field(2));
        c.SetColours(list::kBackFg, list::kBackBg);
        c.SetCursor(list::kBoxTop + k, list::kNumberColumn);
        c.WriteNumber(page + k);
    }
    c.SetColours(list::kBoxFg, list::kBackBg);
    c.WriteAt(22, 26, "<ENTER> ACCEPT");
    c.WriteAt(23, 26, "<ESC> BACK TO THE MENU");
    DrawListBox(c);
    c.SetColours(list::kHighlightFg, list::kHighlightBg);
    c.WriteAt(list::kBoxTop + line, list::kNameColumn,
              store.ReadRecord(Slot::Records, page + line).Field(2));
    DrawOuterFrame(c);
}

void ShowEndOfFile(Console& c) {
    c.Alert();
    c.WriteAt(2, 25, FrameLine(kTopLeft, 30, kHoriz, kTopRight));
    c.WriteAt(3, 25, Glyph(kVert) + Blanks(10) + "END OF FILE" + Blanks(9) + Glyph(kVert));
    c.WriteAt(4, 25, FrameLine(kBottomLeft, 30, kHoriz, kBottomRight));
    c.NextKey();
}

void DrawRecordView(Session& s, int n, const CardRecord& card) {
    Console& c = s.console;
    CardStore& store = s.store;
    c.SetCursor(1, 1, CursorVisibility::Hidden);
    PaintShadedBackground(c);

    const FieldTitles titles = ReadFieldTitles(store);
    DrawCardView(c, titles, card, n, RecordCount(store), view::kCounterColumn);
    c.SetColours(view::kKeyHelpFg, view::kKeyHelpBg);
    c.WriteAt(view::kKeyHelpRow, 10, "<ESC> BACK");
    c.WriteAt(view::kKeyHelpRow, view::kDeleteColumn, "<D> DELETE");
    c.WriteAt(view::kKeyHelpRow, 64, "<E> EDIT");
}

// Card n removed, the cards after it moving up, once the user has said Yes
// (No is chosen first). The slots are closed first, as every operation
// closes a slot before using it; the list opens the record file again.
bool DeleteConfirmed(Session& s, int n) {
    if (MessageBox(s.console, view::kDeletePrompt, kYesNo, answer::kNo) != answer::kYes)
        return false;
    s.store.CloseAll();
    RemoveCards(s.store, {n});
    return true;
}

// The record view of card n. Returns true when the card went to the record
// edit, which ends the operation; false to go back to the list.
bool ShowRecordView(Session& s, int n) {
    Console& c = s.console;
    CardStore& store = s.store;
    const CardRecord card = store.ReadRecord(Slot::Records, n);
    DrawRecordView(s, n, card);

    for (;;) {
        const int key = c.WaitKey();
        if (key == ch::kEsc) return false;
        const bool edit = key == 'e' || key == 'E';
        if (!edit && key != 'd' && key != 'D') continue;
        // The one check against the record file: a number past its last whole
        // card is never edited or deleted.
        if (n > RecordCount(store)) {
            ShowEndOfFile(c);
            return false;
        }
        if (edit) {
            EditRecord(s, n, card);
            return true;
        }
        if (DeleteConfirmed(s, n)) return false;
        DrawRecordView(s, n, card);  // No: the card again
    }
}

}  // namespace

void BrowseRecords(Session& s) {
    Console& c = s.console;
    for (;;) {
        c.SetColours(list::kBackFg, list::kBackBg);
        c.ClearTextArea();
        int line = 1;
        DrawList(s, line);

        for (bool inList = true; inList;) {
            const Keystroke key = c.NextKey();
            if (key == Keystroke::Char(ch::kEnter)) {
                if (ShowRecordView(s, s.browsePage + line)) return;
                inList = false;
                continue;
            }
            if (key == Keystroke::Char(ch::kEsc)) return;
            if (!key.extended()) continue;

            int page = s.browsePage;
            switch (key.last()) {
                case scan::kUp:
                    if (line > 1)
                        --line;
                    else if (page > 0)
                        --page;
                    else
                        c.Beep();
                    break;
                case scan::kDown:
                    if (line < kLines)
                        ++line;
                    else if (page < kLastPage)
                        ++page;
                    else
                        c.Beep();
                    break;
                case scan::kPgUp:
                    page = std::max(page - kLines, 0);
                    break;
                case scan::kPgDn:
                    if (page >= kLastPage) c.Beep();
                    page = std::min(page + kLines, kLastPage);
                    break;
                default:
                    continue;
            }
            s.browsePage = static_cast<std::int16_t>(page);
            DrawList(s, line);
        }
    }
}

}  // namespace tabulon

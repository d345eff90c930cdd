// PRINT: after the printer question, every card as a blank line and thirteen
// title-and-value lines, with a chance to stop after each card.

#include "ops/print.hpp"

#include <algorithm>

#include "base/cp437.hpp"
#include "base/run_error.hpp"
#include "console/boxes.hpp"
#include "console/colours.hpp"
#include "console/message_box.hpp"
#include "ops/operations.hpp"
#include "ops/title_file.hpp"

namespace tabulon {
namespace {

constexpr int kScreenFg = pc::kLightGrey;  // the cleared screen
constexpr int kScreenBg = pc::kBlack;
constexpr int kBoxFg = pc::kBlue;  // the PRINTING box and the stop box
constexpr int kBoxBg = pc::kGreen;

constexpr int kTitleColumn = 6;
constexpr int kValueColumn = 22;

using namespace cp437;

void DrawPrintingBox(Console& c) {
    c.SetColours(kBoxFg, kBoxBg);
    c.WriteAt(5, 15, FrameLine(kTopLeft, 8, kHoriz, kTopRight));
    c.WriteAt(6, 15, Glyph(kVert) + "PRINTING" + Glyph(kVert));
    c.WriteAt(7, 15, FrameLine(kBottomLeft, 8, kHoriz, kBottomRight));
}

void DrawStopBox(Console& c) {
    c.SetColours(kBoxFg, kBoxBg);
    c.WriteAt(10, 12, FrameLine(kTopLeft, 42, kHoriz, kTopRight));
    c.WriteAt(11, 12, Glyph(kVert) + "PRESS ANY KEY IF YOU WANT TO STOP AND WAIT" + Glyph(kVert));
    c.WriteAt(12, 12, FrameLine(kBottomLeft, 42, kHoriz, kBottomRight));
}

// A blank line, then one line per field; the record number heads the first,
// or stands on a line of its own once it reaches the title column.
void PrintBlock(PrinterChannel& p, int n, const CardRecord& record, const FieldTitles& titles) {
    p.WriteText("", true);
    p.WriteNumber(n);
    for (int k = 1; k <= kFieldCount; ++k) {
        p.TabTo(kTitleColumn);
        p.WriteText(titles.Title(k));
        p.TabTo(kValueColumn);
        p.WriteText(record.Field(k), true);
    }
}

}  // namespace

int PrintCards(CardStore& store, PrinterChannel& printer,
               const std::function<bool()>& stopRequested) {
    int printed = 0;
    try {
        store.Close(Slot::Records);
        store.OpenRecords(Slot::Records, kRecordFile, kRecordSize, Access::Read);
        const int total = CountRoundedToNearest(store.Length(Slot::Records));
        const int last = std::min(total, kMaxRecordNumber);
        bool stopped = false;
        while (printed < last && !stopped) {
            const int n = printed + 1;
            const CardRecord record = store.ReadRecord(Slot::Records, n);
            PrintBlock(printer, n, record, ReadFieldTitles(store));
            ++printed;
            stopped = stopRequested();
        }
        // Record numbers are 16-bit: a card past 32767 cannot be numbered, and
        // ending as if all were printed would hide it.
        if (!stopped && total > last) Raise(code::kOverflow);
    } catch (...) {
        // What was sent stays printed: a print command still gets its job.
        // The failure that stopped the printing is the one to report.
        try {
            printer.EndJob();
        } catch (...) {
        }
        throw;
    }
    store.Close(Slot::Records);
    printer.EndJob();
    return printed;
}

void PrintRecords(Session& s) {
    Console& c = s.console;
    const int answer = MessageBox(c, " Is the printer ready ?", kOkCancel);
    c.SetColours(kScreenFg, kScreenBg);
    if (answer != answer::kOk) return;
    c.ClearTextArea();
    DrawPrintingBox(c);
    c.Present();

    bool stopped = false;
    PrintCards(s.store, s.printer, [&] {
        DrawStopBox(c);
        stopped = !c.PollKey().empty();
        return stopped;
    });
    if (stopped) {
        c.SetColours(kScreenFg, kScreenBg);
        c.ClearTextArea();
    }
}

}  // namespace tabulon

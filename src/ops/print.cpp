// PRINT: after the printer question, every card as a blank line and thirteen
// title-and-value lines, with a chance to stop after each card.

#include "base/cp437.hpp"
#include "console/boxes.hpp"
#include "console/colours.hpp"
#include "console/message_box.hpp"
#include "ops/operations.hpp"
#include "printing/print_cards.hpp"

namespace tabulon {
namespace {

constexpr int kBoxFg = pc::kBlue;  // the PRINTING box and the stop box
constexpr int kBoxBg = pc::kGreen;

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

}  // namespace

void PrintRecords(Session& s) {
    Console& c = s.console;
    const int answer = MessageBox(c, " Is the printer ready ?", kOkCancel);
    c.SetColours(pc::kPlainFg, pc::kPlainBg);
    if (answer != answer::kOk) return;
    c.ClearTextArea();
    DrawPrintingBox(c);
    c.Present();

    // The stop box shows from the first card on (drawn once: it never
    // changes); a key clears the screen at once, while a print command may
    // still be finishing its job.
    bool boxShown = false;
    PrintCards(s.store, s.printer, [&] {
        if (!boxShown) DrawStopBox(c);
        boxShown = true;
        if (c.PollKey().empty()) return false;
        c.SetColours(pc::kPlainFg, pc::kPlainBg);
        c.ClearTextArea();
        c.Present();
        return true;
    });
}

}  // namespace tabulon

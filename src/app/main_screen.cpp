/*
 * Paints the program's opening screen, then runs its menu as a key loop that hands back the chosen
 * entry of kMainMenu. The screen is laid down in layers, with the boxes drawn over the shaded
 * background. Inside the loop only single labels are repainted, so the frame is drawn once per
 * call. The selection is kept as a screen row, not an index, and labels and the result are found
 * by subtracting kFirstRow; the row must therefore lie from kFirstRow to kLastRow whenever it is
 * used.
 */
#include "app/main_screen.hpp"

#include "base/cp437.hpp"
#include "base/version.hpp"
#include "console/boxes.hpp"
#include "console/colours.hpp"

namespace tabulon {
namespace {

namespace menu {
constexpr int kFg = pc::kLightCyan;
constexpr int kBg = pc::kBrown;
constexpr int kHighlightFg = pc::kBrown;
// Shown as cyan: a background keeps only its low three bits.
constexpr int kHighlightBg = pc::kLightCyan;
// The top edge lies on row 9 and the left edge in column 60, so labels start at row 10, column 61;
// with n items the last one is on row 9 + n.
constexpr int kFrameRow = 9;
constexpr int kFrameColumn = 60;
constexpr int kFirstRow = kFrameRow + 1;
constexpr int kLastRow = kFirstRow + kMenuItemCount - 1;
// The frame's bottom edge stays above the bottom row, which is shading only.
static_assert(kLastRow + 1 < kRows, "the menu's frame fits on the screen");
}  // namespace menu

// The name plate and the product box.
constexpr int kBoxFg = pc::kBlack;
constexpr int kBoxBg = pc::kLightGrey;
constexpr int kNameFg = pc::kRed;

using namespace cp437;

void PaintNamePlate(Console& c) {
    c.SetColours(kBoxFg, kBoxBg);
    c.WriteAt(6, 18, FrameLine(kDoubleTopLeft, 20, kDoubleHoriz, kDoubleTopRight));
    // Two blanks and the 18 characters of the name text fill the 20 columns between the edges,
    // which puts the right edge under its corner.
    c.WriteAt(7, 18, Glyph(kDoubleVert) + Blanks(2));
    c.SetColours(kNameFg, kBoxBg);
    c.WriteText("    TABULON       ");
    c.SetColours(kBoxFg, kBoxBg);
    c.WriteText(Glyph(kDoubleVert));
    c.WriteAt(8, 18, FrameLine(kDoubleBottomLeft, 20, kDoubleHoriz, kDoubleBottomRight));
}

void PaintProductBox(Console& c) {
    auto line = [&](int row, int indent, std::string_view text) {
        std::string inner = Blanks(indent) + std::string(text);
        // Padding or cutting to 40 keeps the right edge in place whatever the text: after 14
        // blanks and "Version ", 18 columns remain for the number.
        inner.resize(40, ' ');
        c.WriteAt(row, 8, Glyph(kDoubleVert) + inner + Glyph(kDoubleVert));
    };
    c.SetColours(kBoxFg, kBoxBg);
    c.WriteAt(11, 8, FrameLine(kDoubleTopLeft, 40, kDoubleHoriz, kDoubleTopRight));
    line(12, 1, "      Database Management System       ");
    line(13, 14, "Version " + std::string(ProgramVersion()));
    line(14, 0, "");
    line(15, 4, kCreditLine);
    c.WriteAt(16, 8, FrameLine(kDoubleBottomLeft, 40, kDoubleHoriz, kDoubleBottomRight));
}

void PaintMenuFrame(Console& c) {
    c.SetColours(menu::kFg, menu::kBg);
    c.WriteAt(menu::kFrameRow, menu::kFrameColumn,
              FrameLine(kDoubleTopLeft, kMenuLabelWidth, kDoubleHoriz, kDoubleTopRight));
    // Labels are written without padding, so each must be kMenuLabelWidth characters long for the
    // right edge to line up.
    for (int i = 1; i <= kMenuItemCount; ++i)
        c.WriteAt(menu::kFrameRow + i, menu::kFrameColumn,
                  Glyph(kDoubleVert) +
                      std::string(kMainMenu[static_cast<std::size_t>(i - 1)].label) +
                      Glyph(kDoubleVert));
    c.WriteAt(menu::kFrameRow + kMenuItemCount + 1, menu::kFrameColumn,
              FrameLine(kDoubleBottomLeft, kMenuLabelWidth, kDoubleHoriz, kDoubleBottomRight));
}

void WriteLabel(Console& c, int row, int fg, int bg) {
    c.SetColours(fg, bg);
    c.WriteAt(row, menu::kFrameColumn + 1,
              kMainMenu[static_cast<std::size_t>(row - menu::kFirstRow)].label);
}

}  // namespace

void PaintMainScreen(Console& c) {
    c.SetCursor(1, 1, CursorVisibility::Hidden);
    PaintShadedBackground(c);
    PaintNamePlate(c);
    PaintProductBox(c);
    PaintMenuFrame(c);
}

const MenuItem& ShowMainMenu(Console& c) {
    PaintMainScreen(c);
    int selected = menu::kFirstRow;
    for (;;) {
        WriteLabel(c, selected, menu::kHighlightFg, menu::kHighlightBg);
        // Only the last character of a keystroke counts, so H, P, G and O
        // (whose codes are those scan codes) act as Up, Down, Home and End.
        int key = c.NextKey().last();
        // The old row must lose its highlight before the key moves the selection or ends the loop.
        WriteLabel(c, selected, menu::kFg, menu::kBg);
        switch (key) {
            case ch::kEnter:
                return kMainMenu[static_cast<std::size_t>(selected - menu::kFirstRow)];
            case scan::kUp:
                --selected;
                break;
            case scan::kDown:
                ++selected;
                break;
            case scan::kHome:
            case scan::kEnd:
                selected = menu::kLastRow;
                break;
            default:
                break;
        }
        // The selection wraps at both ends: Up on row 10 gives 9, which becomes the last row.
        if (selected < menu::kFirstRow) selected = menu::kLastRow;
        if (selected > menu::kLastRow) selected = menu::kFirstRow;
    }
}

}  // namespace tabulon

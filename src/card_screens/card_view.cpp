/*
 * Draws the view in layers, later writes landing on cells that earlier ones filled: first the
 * frame with its titles and blank inside, then the counter over the top border, then the values
 * over the blanks. The blanks also wipe what an earlier card left there, so the values have to
 * come last.
 */
#include "card_screens/card_view.hpp"

#include "base/cp437.hpp"
#include "console/boxes.hpp"
#include "console/colours.hpp"

namespace tabulon {
namespace {

constexpr int kFrameFg = pc::kBlack;  // frame, titles and counter
constexpr int kValueFg = pc::kRed;
constexpr int kBg = pc::kLightGrey;
constexpr int kFrameColumn = 6;
constexpr int kFrameInner = 68;
constexpr int kTop = 6;  // field i is on row kTop + i
constexpr int kValueColumn = 23;

}  // namespace

void DrawCardView(Console& c, const FieldTitles& titles, const CardRecord& card, int n, int count,
                  int counterColumn) {
    using namespace cp437;
    c.SetColours(kFrameFg, kBg);
    c.WriteAt(kTop, kFrameColumn,
              FrameLine(kDoubleTopLeft, kFrameInner, kDoubleHoriz, kDoubleTopRight));
    // Each row is rebuilt to the full width of the border: the 2 blanks, the title and the rest
    // add up to kFrameInner only while a title is exactly kTitleWidth long. A shorter one would
    // pull the right edge in.
    for (int i = 1; i <= kFieldCount; ++i)
        c.WriteAt(kTop + i, kFrameColumn,
                  Glyph(kDoubleVert) + Blanks(2) + titles.Title(i) +
                      Blanks(kFrameInner - 2 - kTitleWidth) + Glyph(kDoubleVert));
    c.WriteAt(kTop + kFieldCount + 1, kFrameColumn,
              FrameLine(kDoubleBottomLeft, kFrameInner, kDoubleHoriz, kDoubleBottomRight));

    // Only the bracket is positioned; the rest follows the cursor, so nothing may move it between
    // these writes.
    c.WriteAt(kTop, counterColumn, "[");
    c.WriteNumber(n);
    c.WriteText("/");
    c.WriteNumber(count);
    c.WriteText("]");

    c.SetColours(kValueFg, kBg);
    for (int i = 1; i <= kFieldCount; ++i) c.WriteAt(kTop + i, kValueColumn, card.Field(i));
}

}  // namespace tabulon

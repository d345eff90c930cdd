// HELP: one framed page over the main screen, in the colours the menu leaves
// set (light cyan on brown), closed by any key.

#include <array>
#include <string_view>

#include "base/cp437.hpp"
#include "console/boxes.hpp"
#include "ops/operations.hpp"

namespace tabulon {
namespace {

// Rows 4 to 21; rows 20 and 21 are blank.
constexpr std::array<std::string_view, 18> kHelpText{
    "FIND    Any record can be found by entering",
    "        search string. FIND option will search",
    "        all fields except the last field     ",
    "        (which is intended to be a Note).",
    "ADD     Allows unlimited number of entries. ",
    "        Built-in editor supports all commands.",
    "BROWSE/EDIT  Lists records forwards or       ",
    "        backwards. Records are sorted by the",
    "        second field. EDIT option allows ",
    "        to change any record, D to delete it.",
    "SORT    Sorts records by the second field.  ",
    "PRINT   Sends records to printer.            ",
    "SETUP   Give a title to each field (up to 14 ",
    "        characters each).                   ",
    "HELP    This screen.             ",
    "QUIT    Ends execution of the program.      ",
    "",
    "",
};

}  // namespace

// Sets no colours and clears nothing first, and returns on a key without restoring what the page
// covered; the main loop redraws the menu.
void ShowHelp(Session& s) {
    using namespace cp437;
    Console& c = s.console;
    // The left corner at column 6 and 48 line characters put the right corner at 6 + 48 + 1 = 55,
    // the column both TabTo calls below must match.
    c.WriteAt(3, 6, FrameLine(kDoubleTopLeft, 48, kDoubleHoriz, kDoubleTopRight));
    for (int i = 0; i < static_cast<int>(kHelpText.size()); ++i) {
        c.WriteAt(4 + i, 6, Glyph(kDoubleVert) + Blanks(2));
        // Text starts at column 9, leaving 46 characters before the border; the longest line,
        // ending in "will search", fills them exactly.
        c.WriteText(kHelpText[i]);
        c.TabTo(55);
        c.WriteText(Glyph(kDoubleVert));
    }
    // Rows 22 and 23 are fixed and follow the last text row, 4 + 17 = 21, so another line in
    // kHelpText means moving both.
    c.WriteAt(22, 6, Glyph(kDoubleVert) + Blanks(10) + "PRESS ANY KEY TO EXIT HELP");
    c.TabTo(55);
    c.WriteText(Glyph(kDoubleVert));
    c.WriteAt(23, 6, FrameLine(kDoubleBottomLeft, 48, kDoubleHoriz, kDoubleBottomRight));
    c.NextKey();
}

}  // namespace tabulon
